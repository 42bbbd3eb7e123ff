/*
 * Lays out and edits text for scene items, using a fixed-pitch model in which every code point has
 * the same advance and sizes come from counts. A change of text, font, padding or width ends in
 * relayout, which sets the content and implicit sizes, while textOrigin applies the alignment
 * later, when a position is asked for. The display item wraps or elides its lines on top of that.
 * The editable item keeps instead a table of line lengths, rebuilt when the text revision has
 * moved on and patched in place by replaceRange, through which inserting, removing and typing
 * pass. Positions there are code point indexes, translated to bytes through a cached place, and a
 * validator can refuse typed edits.
 */
#include "zvireotext.h"

#include <zglobal.h>
#include <zmlengine.h>

#include <algorithm>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------
// Metrics

namespace ZVireoTextMetrics {

double characterWidth(const ZFont &font)
{
    return 0.6 * font.pixelSize();
}

double lineHeight(const ZFont &font)
{
    return 1.2 * font.pixelSize();
}

namespace {
// Turns a count of code points into a byte offset, so that the substr calls in left and mid do not
// cut through a multi-byte character.
std::size_t offsetOf(const std::string &s, std::size_t n)
{
    return ZText::offset(s, n);
}
}  // namespace

std::size_t length(const std::string &text)
{
    return ZText::length(text);
}

double width(const std::string &text, const ZFont &font)
{
    return static_cast<double>(length(text)) * characterWidth(font);
}

std::string left(const std::string &text, std::size_t n)
{
    return text.substr(0, offsetOf(text, n));
}

// Both arguments count code points. The second offset is measured in the tail that starts at a, so
// it has to be added to a to become an offset into the whole text. With npos the rest of the text
// is returned.
std::string mid(const std::string &text, std::size_t from, std::size_t n)
{
    const std::size_t a = offsetOf(text, from);
    if (n == std::string::npos)
        return text.substr(a);
    const std::size_t b = a + offsetOf(text.substr(a), n);
    return text.substr(a, b - a);
}

}  // namespace ZVireoTextMetrics

namespace M = ZVireoTextMetrics;

namespace {
const char kEllipsis[] = "\xE2\x80\xA6";  // U+2026

// The result has at least one element: an empty text gives one empty line, and "a\n" gives "a" and
// an empty line. Line counts and heights therefore start at one line.
std::vector<std::string> splitLines(const std::string &t)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (true) {
        std::size_t j = t.find('\n', i);
        out.push_back(t.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos)
            break;
        i = j + 1;
    }
    return out;
}

// Breaks one line into lines of at most `maxChars` code points: at spaces where the
// mode allows, anywhere else.
void wrapLine(const std::string &line, std::size_t maxChars, ZVireoTextItem::WrapMode mode,
              std::vector<std::string> &out)
{
    // With no room at all a line still takes one character; otherwise the hard cut below would
    // remove nothing and the loop would not end.
    if (maxChars == 0)
        maxChars = 1;
    std::string rest = line;
    while (M::length(rest) > maxChars) {
        std::size_t cut = std::string::npos;
        // A space just past the limit is a valid cut because it is dropped and takes no room. With
        // maxChars 5, "hello world" has the head "hello " and the cut at 5, which gives "hello"
        // and then "world".
        if (mode != ZVireoTextItem::WrapAnywhere) {
            // The last space within the first maxChars + 1 code points.
            const std::string head = M::left(rest, maxChars + 1);
            const std::size_t sp = head.rfind(' ');
            // A space at index 0 is no use as a cut, since it would produce an empty line. The
            // space is one byte, and the head is a prefix of rest, so its index in the head is
            // also its byte index in rest.
            if (sp != std::string::npos && sp > 0)
                cut = sp;
        }
        if (cut == std::string::npos) {
            if (mode == ZVireoTextItem::WordWrap)
                break;  // a word longer than the line stays whole
            const std::string head = M::left(rest, maxChars);
            out.push_back(head);
            // The head's size in bytes is used here, not maxChars, because the head may hold
            // multi-byte characters.
            rest = rest.substr(head.size());
            continue;
        }
        // The space at the cut goes into neither line; further spaces after it stay at the start
        // of the next one.
        out.push_back(rest.substr(0, cut));
        rest = rest.substr(cut + 1);
    }
    // The remainder is pushed even when it is empty, so each input line yields at least one output
    // line.
    out.push_back(rest);
}
}  // namespace

// ---------------------------------------------------------------------------
// Shared text item

namespace {
using TI = ZVireoTextItem;
constexpr ZMetaMethodData kTextItemMethods[] = {
    zvSignal("textChanged()"),         zvSignal("fontChanged()"),
    zvSignal("colorChanged()"),        zvSignal("horizontalAlignmentChanged()"),
    zvSignal("verticalAlignmentChanged()"), zvSignal("paddingChanged()"),
    zvSignal("leftPaddingChanged()"),  zvSignal("rightPaddingChanged()"),
    zvSignal("topPaddingChanged()"),   zvSignal("bottomPaddingChanged()"),
    zvSignal("contentSizeChanged()"),  zvSignal("renderTypeChanged()"),
};
// Each row ties a getter, and a setter where there is one, to the signal that announces the
// change. The content width and height have no setter because relayout computes them, and they
// share one signal because setContentSize stores them together.
constexpr ZMetaPropertyData kTextItemProperties[] = {
    zvProperty<&TI::text, &TI::setText>("text", TI::TextChanged),
    zvProperty<&TI::font, &TI::setFont>("font", TI::FontChanged),
    zvProperty<&TI::color, &TI::setColor>("color", TI::ColorChanged),
    zvProperty<&TI::horizontalAlignment, &TI::setHorizontalAlignment>("horizontalAlignment",
                                                                      TI::HorizontalAlignmentChanged, "HAlignment"),
    zvProperty<&TI::verticalAlignment, &TI::setVerticalAlignment>("verticalAlignment", TI::VerticalAlignmentChanged,
                                                                  "VAlignment"),
    zvProperty<&TI::renderType, &TI::setRenderType>("renderType", TI::RenderTypeChanged, "RenderType"),
    zvProperty<&TI::padding, &TI::setPadding, &TI::resetPadding>("padding", TI::PaddingChanged),
    zvProperty<&TI::leftPadding, &TI::setLeftPadding, &TI::resetLeftPadding>("leftPadding", TI::LeftPaddingChanged),
    zvProperty<&TI::rightPadding, &TI::setRightPadding, &TI::resetRightPadding>("rightPadding",
                                                                                TI::RightPaddingChanged),
    zvProperty<&TI::topPadding, &TI::setTopPadding, &TI::resetTopPadding>("topPadding", TI::TopPaddingChanged),
    zvProperty<&TI::bottomPadding, &TI::setBottomPadding, &TI::resetBottomPadding>("bottomPadding",
                                                                                   TI::BottomPaddingChanged),
    zvProperty<&TI::contentWidth>("contentWidth", TI::ContentSizeChanged),
    zvProperty<&TI::contentHeight>("contentHeight", TI::ContentSizeChanged),
};
// Keys and values are paired by position in these arrays, so an entry has to be added or moved in
// both arrays of a pair at once.
const char *const kHKeys[] = {"AlignLeft", "AlignRight", "AlignHCenter", "AlignJustify"};
const int kHValues[] = {0x1, 0x2, 0x4, 0x8};
const char *const kVKeys[] = {"AlignTop", "AlignBottom", "AlignVCenter"};
const int kVValues[] = {0x20, 0x40, 0x80};
const char *const kElideKeys[] = {"ElideNone", "ElideLeft", "ElideMiddle", "ElideRight"};
const int kElideValues[] = {0, 1, 2, 3};
const char *const kWrapKeys[] = {"NoWrap", "WordWrap", "WrapAnywhere", "Wrap"};
const int kWrapValues[] = {0, 1, 2, 3};
const char *const kRenderKeys[] = {"DefaultRendering", "NativeRendering", "CurveRendering"};
const int kRenderValues[] = {0, 1, 2};
constexpr ZMetaEnumData kTextEnums[] = {
    zvEnum("HAlignment", kHKeys, kHValues),     zvEnum("VAlignment", kVKeys, kVValues),
    zvEnum("TextElideMode", kElideKeys, kElideValues), zvEnum("WrapMode", kWrapKeys, kWrapValues),
    zvEnum("RenderType", kRenderKeys, kRenderValues),
};
constexpr ZClassInfoData kTextItemInfo[] = {{"ZML.Element", "anonymous"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoTextItem, ZVireoItem, kTextItemInfo, kTextEnums, kTextItemMethods, kTextItemProperties)

ZVireoTextItem::ZVireoTextItem(ZVireoItem *parent) : ZVireoItem(parent)
{
    // Gives an empty item the height of one line from the start. In a constructor this call does
    // not reach an override in a derived class, which is why the text input lays itself out again
    // in its own constructor.
    relayout();
}

void ZVireoTextItem::setText(const std::string &t)
{
    if (t == m_text)
        return;
    m_text = t;
    // The revision has to grow before the signal goes out: a listener that asks the text input for
    // its length or line count then triggers a rebuild instead of reading the table of the
    // previous text.
    ++m_textRevision;
    zvNotify(this, TextChanged);
    relayout();
}

void ZVireoTextItem::setFont(const ZFont &f)
{
    // The new font is stored before the layout runs, and an equal font costs no layout.
    if (zvAssign(this, m_font, f, FontChanged))
        relayout();
}

void ZVireoTextItem::setColor(const ZColor &c)
{
    zvAssign(this, m_color, c, ColorChanged);
}

// Takes exactly one of the four values; a combination of flags or an unknown number is reported
// and leaves the old alignment in place. No relayout is needed, as textOrigin reads the alignment
// each time it is asked.
bool ZVireoTextItem::setHorizontalAlignment(HAlignment a)
{
    if (a != AlignLeft && a != AlignRight && a != AlignHCenter && a != AlignJustify) {
        zmlWarning(this, "horizontalAlignment: not a horizontal alignment: " + std::to_string(static_cast<int>(a)));
        return false;
    }
    zvAssign(this, m_hAlign, a, HorizontalAlignmentChanged);
    return true;
}

bool ZVireoTextItem::setVerticalAlignment(VAlignment a)
{
    if (a != AlignTop && a != AlignBottom && a != AlignVCenter) {
        zmlWarning(this, "verticalAlignment: not a vertical alignment: " + std::to_string(static_cast<int>(a)));
        return false;
    }
    zvAssign(this, m_vAlign, a, VerticalAlignmentChanged);
    return true;
}

void ZVireoTextItem::setRenderType(RenderType t)
{
    zvAssign(this, m_renderType, t, RenderTypeChanged);
}

// Takes the four paddings as they were before a change and compares them with what the getters
// return now, so a side whose value did not move sends no signal. The layout follows once, after
// the signals.
void ZVireoTextItem::paddingsChanged(double oldL, double oldR, double oldT, double oldB)
{
    if (!zvSame(oldL, leftPadding()))
        zvNotify(this, LeftPaddingChanged);
    if (!zvSame(oldR, rightPadding()))
        zvNotify(this, RightPaddingChanged);
    if (!zvSame(oldT, topPadding()))
        zvNotify(this, TopPaddingChanged);
    if (!zvSame(oldB, bottomPadding()))
        zvNotify(this, BottomPaddingChanged);
    relayout();
}

// Reads the four paddings, runs the given statement and hands the old values to paddingsChanged.
// The parameter is variadic because a statement such as m_left = {true, p} contains a comma that
// the preprocessor would take as an argument separator. It declares l, r, t and b, so it can
// appear once per scope, and the statement must not use those names.
#define ZVIREO_TEXT_PADDING_CHANGE(...)                                                            \
    const double l = leftPadding(), r = rightPadding(), t = topPadding(), b = bottomPadding();     \
    __VA_ARGS__;                                                                                   \
    paddingsChanged(l, r, t, b)

// The general padding may reach several sides at once, so the sides are compared one by one
// afterwards. PaddingChanged goes out before the signals of the sides.
void ZVireoTextItem::setPadding(double p)
{
    if (zvSame(m_padding, p))
        return;
    ZVIREO_TEXT_PADDING_CHANGE(m_padding = p; zvNotify(this, PaddingChanged));
}

void ZVireoTextItem::resetPadding()
{
    setPadding(0);
}

// There is no early return for an equal value: giving a side the padding it already shows still
// has to store the flag that marks it as set. In that case no side signal is sent. The other side
// setters work the same way.
void ZVireoTextItem::setLeftPadding(double p)
{
    ZVIREO_TEXT_PADDING_CHANGE(m_left = {true, p});
}
void ZVireoTextItem::resetLeftPadding()
{
    ZVIREO_TEXT_PADDING_CHANGE(m_left = {});
}
void ZVireoTextItem::setRightPadding(double p)
{
    ZVIREO_TEXT_PADDING_CHANGE(m_right = {true, p});
}
void ZVireoTextItem::resetRightPadding()
{
    ZVIREO_TEXT_PADDING_CHANGE(m_right = {});
}
void ZVireoTextItem::setTopPadding(double p)
{
    ZVIREO_TEXT_PADDING_CHANGE(m_top = {true, p});
}
void ZVireoTextItem::resetTopPadding()
{
    ZVIREO_TEXT_PADDING_CHANGE(m_top = {});
}
void ZVireoTextItem::setBottomPadding(double p)
{
    ZVIREO_TEXT_PADDING_CHANGE(m_bottom = {true, p});
}
void ZVireoTextItem::resetBottomPadding()
{
    ZVIREO_TEXT_PADDING_CHANGE(m_bottom = {});
}
#undef ZVIREO_TEXT_PADDING_CHANGE

// Both values are stored before the single signal, so a listener never sees a new width with an
// old height.
void ZVireoTextItem::setContentSize(double w, double h)
{
    if (zvSame(w, m_contentWidth) && zvSame(h, m_contentHeight))
        return;
    m_contentWidth = w;
    m_contentHeight = h;
    zvNotify(this, ContentSizeChanged);
}

// The plain layout ignores the width and breaks only at newlines. Here truncated may be null,
// which the override in the display item does not allow.
std::vector<std::string> ZVireoTextItem::layoutLines(double, bool *truncated) const
{
    if (truncated)
        *truncated = false;
    return splitLines(m_text);
}

// Sets two sizes from two layouts. At pixel size 10, without padding, "hello world" in a 36 wide
// item that wraps at words becomes two lines: the content is 30 by 24, while the implicit size is
// 66 by 24, since the natural width ignores the wrapping.
void ZVireoTextItem::relayout()
{
    // The implicit size is the text's natural size; the content size is the layout at
    // the item's width.
    const std::vector<std::string> natural = splitLines(m_text);
    double naturalWidth = 0;
    for (const std::string &l : natural)
        naturalWidth = std::max(naturalWidth, M::width(l, m_font));
    const double lh = M::lineHeight(m_font);
    // Without a valid width the room is unlimited, so an item sized by its own text is not wrapped
    // or elided against that size.
    const double avail = widthValid() ? width() - leftPadding() - rightPadding()
                                      : std::numeric_limits<double>::infinity();
    bool truncated = false;
    // The flag is dropped here; the display item's relayout asks for it again.
    m_lines = layoutLines(avail, &truncated);
    double w = 0;
    for (const std::string &l : m_lines)
        w = std::max(w, M::width(l, m_font));
    const double h = lh * static_cast<double>(m_lines.size());
    setContentSize(w, h);
    setImplicitSize(naturalWidth + leftPadding() + rightPadding(), h + topPadding() + bottomPadding());
}

// Gives the top left corner of the text block within the item. When the content is larger than the
// room the offset goes negative: 120 of content in 100 of room, aligned right, starts 20 left of
// the padding edge. AlignJustify is placed like AlignLeft, and AlignTop keeps the top padding.
ZVireoPoint ZVireoTextItem::textOrigin() const
{
    const double availW = width() - leftPadding() - rightPadding();
    const double availH = height() - topPadding() - bottomPadding();
    double x = leftPadding(), y = topPadding();
    if (m_hAlign == AlignRight)
        x += availW - m_contentWidth;
    else if (m_hAlign == AlignHCenter)
        x += (availW - m_contentWidth) / 2;
    if (m_vAlign == AlignBottom)
        y += availH - m_contentHeight;
    else if (m_vAlign == AlignVCenter)
        y += (availH - m_contentHeight) / 2;
    return {x, y};
}

void ZVireoTextItem::geometryChange(const ZVireoRect &n, const ZVireoRect &o)
{
    ZVireoItem::geometryChange(n, o);
    // Only the width decides where lines break. A new height merely shifts the origin, which
    // textOrigin works out on demand.
    if (!zvSame(n.width, o.width))
        relayout();
}

// ---------------------------------------------------------------------------
// Text

namespace {
using TX = ZVireoText;
constexpr ZMetaMethodData kTextMethods[] = {
    zvSignal("elideChanged()"),     zvSignal("wrapModeChanged()"), zvSignal("truncatedChanged()"),
    zvSignal("linkColorChanged()"), zvSignal("lineCountChanged()"),
};
// truncated and lineCount have no setter: relayout derives both and sends their signals.
constexpr ZMetaPropertyData kTextProperties[] = {
    zvProperty<&TX::elide, &TX::setElide>("elide", TX::ElideChanged, "TextElideMode"),
    zvProperty<&TX::wrapMode, &TX::setWrapMode>("wrapMode", TX::WrapModeChanged, "WrapMode"),
    zvProperty<&TX::truncated>("truncated", TX::TruncatedChanged),
    zvProperty<&TX::linkColor, &TX::setLinkColor>("linkColor", TX::LinkColorChanged),
    zvProperty<&TX::lineCount>("lineCount", TX::LineCountChanged),
};
constexpr ZClassInfoData kTextInfo[] = {{"ZML.Element", "Text"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoText, ZVireoTextItem, kTextInfo, zvNone, kTextMethods, kTextProperties)

ZVireoText::ZVireoText(ZVireoItem *parent) : ZVireoTextItem(parent) {}

bool ZVireoText::setElide(TextElideMode m)
{
    // The range test relies on the modes being consecutive, from ElideNone to ElideRight. A
    // refused value leaves the mode and the layout as they were.
    if (m < ElideNone || m > ElideRight) {
        zmlWarning(this, "elide: not an elide mode: " + std::to_string(static_cast<int>(m)));
        return false;
    }
    if (zvAssign(this, m_elide, m, ElideChanged))
        relayout();
    return true;
}

bool ZVireoText::setWrapMode(WrapMode m)
{
    // As with the elide mode, this depends on NoWrap being the lowest value and Wrap the highest.
    if (m < NoWrap || m > Wrap) {
        zmlWarning(this, "wrapMode: not a wrap mode: " + std::to_string(static_cast<int>(m)));
        return false;
    }
    if (zvAssign(this, m_wrap, m, WrapModeChanged))
        relayout();
    return true;
}

void ZVireoText::setLinkColor(const ZColor &c)
{
    zvAssign(this, m_linkColor, c, LinkColorChanged);
}

// Wrapping takes precedence over eliding: with any wrap mode other than NoWrap the elide mode is
// not looked at and truncated stays false. The pointer is written unconditionally, so it must not
// be null.
std::vector<std::string> ZVireoText::layoutLines(double avail, bool *truncated) const
{
    *truncated = false;
    std::vector<std::string> lines = splitLines(text());
    if (!std::isfinite(avail))
        return lines;
    const double cw = M::characterWidth(font());
    // The small addend keeps a width that fits exactly n characters from being rounded down to n -
    // 1, for example when the quotient comes out as 4.9999999999. Room that is zero or negative
    // counts as no characters, which also avoids converting a negative number to an unsigned one.
    const std::size_t maxChars = cw > 0 && avail > 0 ? static_cast<std::size_t>(std::floor(avail / cw + 1e-9)) : 0;
    if (m_wrap != NoWrap) {
        std::vector<std::string> wrapped;
        for (const std::string &l : lines)
            wrapLine(l, maxChars, m_wrap, wrapped);
        return wrapped;
    }
    if (m_elide == ElideNone)
        return lines;
    for (std::string &l : lines) {
        // With 8 characters in room for 5, keep is 4: "abcdefgh" becomes "abcd…", "…efgh" or
        // "ab…gh", depending on the mode. In the middle mode an odd keep gives the extra character
        // to the head: with keep 3 there are two before the ellipsis and one after it.
        const std::size_t n = M::length(l);
        if (n <= maxChars)
            continue;
        *truncated = true;
        // The ellipsis takes the room of one character.
        const std::size_t keep = maxChars > 0 ? maxChars - 1 : 0;
        if (m_elide == ElideRight)
            l = M::left(l, keep) + kEllipsis;
        else if (m_elide == ElideLeft)
            l = kEllipsis + M::mid(l, n - keep);
        else
            l = M::left(l, (keep + 1) / 2) + kEllipsis + M::mid(l, n - keep / 2);
        // Not even the ellipsis fits here. The line is emptied but stays in the list, so the line
        // count and the height do not change.
        if (maxChars == 0)
            l.clear();
    }
    return lines;
}

void ZVireoText::relayout()
{
    // The base part comes first because it stores the lines and the sizes; the two values below
    // are announced once the layout is done.
    ZVireoTextItem::relayout();
    bool t = false;
    if (widthValid()) {
        const double avail = width() - leftPadding() - rightPadding();
        // The layout is const and reports truncation only through the pointer, so it is run again
        // just for the flag. Without a valid width nothing can be cut and the flag stays false.
        layoutLines(avail, &t);
    }
    zvAssign(this, m_truncated, t, TruncatedChanged);
    zvAssign(this, m_lineCount, lineCount(), LineCountChanged);
}

// ---------------------------------------------------------------------------
// Validators

namespace {
using VA = ZVireoValidator;
constexpr ZMetaMethodData kValidatorMethods[] = {
    zvSignal("changed()"),
    zvMethod<&VA::validate>("validate(ZString)", "input", "int"),
};
const char *const kStateKeys[] = {"Invalid", "Intermediate", "Acceptable"};
const int kStateValues[] = {0, 1, 2};
constexpr ZMetaEnumData kValidatorEnums[] = {zvEnum("State", kStateKeys, kStateValues)};
constexpr ZClassInfoData kValidatorInfo[] = {{"ZML.Element", "anonymous"}};

using IV = ZVireoIntValidator;
constexpr ZMetaMethodData kIntMethods[] = {zvSignal("bottomChanged()"), zvSignal("topChanged()"),
                                           zvSignal("localeChanged()")};
constexpr ZMetaPropertyData kIntProperties[] = {
    zvProperty<&IV::bottom, &IV::setBottom>("bottom", IV::BottomChanged),
    zvProperty<&IV::top, &IV::setTop>("top", IV::TopChanged),
    zvProperty<&IV::locale, &IV::setLocale>("locale", IV::LocaleChanged),
};
constexpr ZClassInfoData kIntInfo[] = {{"ZML.Element", "IntValidator"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoValidator, ZObject, kValidatorInfo, kValidatorEnums, kValidatorMethods, zvNone)
ZVIREO_META_OBJECT(ZVireoIntValidator, ZVireoValidator, kIntInfo, zvNone, kIntMethods, kIntProperties)

ZVireoValidator::State ZVireoValidator::validate(const std::string &) const
{
    // The base class refuses nothing; derived classes narrow this.
    return Acceptable;
}

void ZVireoIntValidator::setBottom(int v)
{
    // Two signals go out: the one of the property, and the general one that a text input listens
    // to in order to judge its text again. A new setting that affects the verdict needs both.
    if (zvAssign(this, m_bottom, v, BottomChanged))
        zvNotify(this, ZVireoValidator::Changed);
}

void ZVireoIntValidator::setTop(int v)
{
    if (zvAssign(this, m_top, v, TopChanged))
        zvNotify(this, ZVireoValidator::Changed);
}

void ZVireoIntValidator::setLocale(const std::string &l)
{
    if (zvAssign(this, m_locale, l, LocaleChanged))
        zvNotify(this, ZVireoValidator::Changed);
}

// The verdict has to tell what can still become valid from what cannot, since a typed edit that
// yields Invalid is refused. With bounds 10 to 99, "5" is Intermediate because another digit may
// follow, "42" is Acceptable and "100" is Invalid.
ZVireoValidator::State ZVireoIntValidator::validate(const std::string &input) const
{
    // An empty field has to be allowed, or the last digit could not be deleted.
    if (input.empty())
        return Intermediate;
    std::size_t i = 0;
    bool negative = false;
    if (input[0] == '-' || input[0] == '+') {
        negative = input[0] == '-';
        i = 1;
        // A minus is refused at once when no negative number is in range, which rules out "-0" as
        // well.
        if (negative && m_bottom >= 0)
            return Invalid;
        // A lone sign is a number still being typed.
        if (input.size() == 1)
            return Intermediate;
    }
    const std::string digits = input.substr(i);
    for (char c : digits)
        if (c < '0' || c > '9')
            return Invalid;
    // Values beyond the int range have more digits than any bound.
    long double v = 0;
    for (char c : digits)
        v = v * 10 + (c - '0');
    if (negative)
        v = -v;
    if (v >= m_bottom && v <= m_top)
        return Acceptable;
    // Picks the bound whose digits limit the input. The type is wider than int so that the lowest
    // int can be negated: 2147483648 does not fit an int.
    const long long bound = negative || v < m_bottom ? m_bottom : m_top;
    std::string b = std::to_string(bound < 0 ? -bound : bound);
    // Leading zeros do not count as digits used, so "005" uses one, and a run of zeros counts as a
    // single digit.
    std::size_t sig = digits.find_first_not_of('0');
    const std::size_t used = sig == std::string::npos ? 1 : digits.size() - sig;
    if (used > b.size())
        return Invalid;
    // Typing more digits only moves a value away from zero: a value beyond the bound on
    // its own side can never come back.
    if ((!negative && v > m_top) || (negative && v < m_bottom))
        return Invalid;
    return Intermediate;
}

// ---------------------------------------------------------------------------
// TextInput

namespace {
using IN = ZVireoTextInput;
constexpr ZMetaMethodData kInputMethods[] = {
    zvSignal("selectionColorChanged()"),
    zvSignal("selectedTextColorChanged()"),
    zvSignal("readOnlyChanged()"),
    zvSignal("validatorChanged()"),
    zvSignal("inputMethodHintsChanged()"),
    zvSignal("cursorDelegateChanged()"),
    zvSignal("cursorVisibleChanged()"),
    zvSignal("cursorPositionChanged()"),
    zvSignal("selectionChanged()"),
    zvSignal("selectByMouseChanged()"),
    zvSignal("maximumLengthChanged()"),
    zvSignal("acceptableInputChanged()"),
    zvSignal("autoScrollChanged()"),
    zvSignal("activeFocusOnPressChanged()"),
    zvSignal("accepted()"),
    zvSignal("editingFinished()"),
    zvSignal("textEdited()"),
    zvMethod<&IN::selectAll>("selectAll()"),
    zvMethod<&IN::select>("select(int,int)", "start,end"),
    zvMethod<&IN::deselect>("deselect()"),
    zvMethod<&IN::insert>("insert(int,ZString)", "position,text"),
    zvMethod<&IN::remove>("remove(int,int)", "start,end"),
    zvMethod<&IN::clear>("clear()"),
};
// The start, end and text of the selection share one signal. length and displayText name the
// inherited textChanged instead of having signals of their own.
constexpr ZMetaPropertyData kInputProperties[] = {
    zvProperty<&IN::selectionColor, &IN::setSelectionColor>("selectionColor", IN::SelectionColorChanged),
    zvProperty<&IN::selectedTextColor, &IN::setSelectedTextColor>("selectedTextColor", IN::SelectedTextColorChanged),
    zvProperty<&IN::readOnly, &IN::setReadOnly>("readOnly", IN::ReadOnlyChanged),
    zvProperty<&IN::validator, &IN::setValidator>("validator", IN::ValidatorChanged, "ZVireoValidator*"),
    zvProperty<&IN::inputMethodHints, &IN::setInputMethodHints>("inputMethodHints", IN::InputMethodHintsChanged),
    zvProperty<&IN::cursorDelegate, &IN::setCursorDelegate>("cursorDelegate", IN::CursorDelegateChanged,
                                                            "ZZmlComponent*"),
    zvProperty<&IN::cursorVisible>("cursorVisible", IN::CursorVisibleChanged),
    zvProperty<&IN::cursorPosition, &IN::setCursorPosition>("cursorPosition", IN::CursorPositionChanged),
    zvProperty<&IN::selectionStart>("selectionStart", IN::SelectionChanged),
    zvProperty<&IN::selectionEnd>("selectionEnd", IN::SelectionChanged),
    zvProperty<&IN::selectedText>("selectedText", IN::SelectionChanged),
    zvProperty<&IN::selectByMouse, &IN::setSelectByMouse>("selectByMouse", IN::SelectByMouseChanged),
    zvProperty<&IN::maximumLength, &IN::setMaximumLength>("maximumLength", IN::MaximumLengthChanged),
    zvProperty<&IN::acceptableInput>("acceptableInput", IN::AcceptableInputChanged),
    zvProperty<&IN::autoScroll, &IN::setAutoScroll>("autoScroll", IN::AutoScrollChanged),
    zvProperty<&IN::activeFocusOnPress, &IN::setActiveFocusOnPress>("activeFocusOnPress",
                                                                    IN::ActiveFocusOnPressChanged),
    zvPropertyWithBaseSignal<&IN::length>("length", "textChanged"),
    zvPropertyWithBaseSignal<&IN::displayText>("displayText", "textChanged"),
};
constexpr ZClassInfoData kInputInfo[] = {{"ZML.Element", "TextInput"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoTextInput, ZVireoTextItem, kInputInfo, zvNone, kInputMethods, kInputProperties)

ZVireoTextInput::ZVireoTextInput(ZVireoItem *parent) : ZVireoTextItem(parent)
{
    // The base constructor ran its own layout, which knows nothing of the line table; this call
    // builds the table and takes the sizes from it.
    relayout();
    setAcceptedMouseButtons(ZVireo::LeftButton);
    // Acceptability follows every change of the text, whether it comes from typing or from
    // setText.
    zvConnect(this, ZVireoTextItem::TextChanged, this, [this](ZVariant **) { updateAcceptable(); });
}

ZVireoTextInput::~ZVireoTextInput()
{
    // The connected lambda holds this, so a validator that outlives the input must not be able to
    // call it.
    ZObject::disconnect(m_validatorConnection);
}

void ZVireoTextInput::setSelectionColor(const ZColor &c)
{
    zvAssign(this, m_selectionColor, c, SelectionColorChanged);
}

void ZVireoTextInput::setSelectedTextColor(const ZColor &c)
{
    zvAssign(this, m_selectedTextColor, c, SelectedTextColorChanged);
}

void ZVireoTextInput::setReadOnly(bool on)
{
    if (zvAssign(this, m_readOnly, on, ReadOnlyChanged))
        updateCursorVisible();
}

ZVireoValidator *ZVireoTextInput::validator() const
{
    return zobject_cast<ZVireoValidator>(m_validator.data());
}

// The old connection is cut before the new one is made, so a replaced validator no longer affects
// this input. The present text is not altered, even if the new validator finds it invalid; only
// the acceptable flag is worked out again.
void ZVireoTextInput::setValidator(ZVireoValidator *v)
{
    if (v == validator())
        return;
    ZObject::disconnect(m_validatorConnection);
    m_validator = v;
    if (v)
        m_validatorConnection =
            zvConnect(v, ZVireoValidator::Changed, this, [this](ZVariant **) { updateAcceptable(); });
    zvNotify(this, ValidatorChanged);
    updateAcceptable();
}

void ZVireoTextInput::setInputMethodHints(int h)
{
    zvAssign(this, m_hints, h, InputMethodHintsChanged);
}

ZZmlComponent *ZVireoTextInput::cursorDelegate() const
{
    return m_cursorDelegate.data();
}

// The item made from the previous delegate is deleted here, and updateCursorItem creates one from
// the new delegate if there is any. The pointer is cleared before the deletion so that nothing
// triggered by it finds the dying item.
void ZVireoTextInput::setCursorDelegate(ZZmlComponent *c)
{
    if (c == m_cursorDelegate.data())
        return;
    m_cursorDelegate = c;
    if (ZObject *o = m_cursorItem.data()) {
        m_cursorItem.clear();
        delete o;
    }
    zvNotify(this, CursorDelegateChanged);
    updateCursorItem();
}

void ZVireoTextInput::setSelectByMouse(bool on)
{
    zvAssign(this, m_selectByMouse, on, SelectByMouseChanged);
}

void ZVireoTextInput::setMaximumLength(int n)
{
    // A negative limit is treated as 0.
    if (n < 0)
        n = 0;
    if (!zvAssign(this, m_maxLength, n, MaximumLengthChanged))
        return;
    // Text beyond a lowered limit is cut by code points, without asking the validator. The
    // relayout that setText runs then brings the cursor back within the text.
    if (length() > n)
        setText(M::left(text(), static_cast<std::size_t>(n)));
}

void ZVireoTextInput::setAutoScroll(bool on)
{
    zvAssign(this, m_autoScroll, on, AutoScrollChanged);
}

void ZVireoTextInput::setActiveFocusOnPress(bool on)
{
    zvAssign(this, m_focusOnPress, on, ActiveFocusOnPressChanged);
}

// Counts code points, newlines included. Although const, it may rebuild the line table, so calling
// it is also a way to bring the table up to date.
int ZVireoTextInput::length() const
{
    ensureLines();
    return static_cast<int>(m_length);
}

int ZVireoTextInput::lineCount() const
{
    ensureLines();
    return static_cast<int>(m_lineTable.size());
}

int ZVireoTextInput::selectionStart() const
{
    return std::min(m_cursor, m_anchor);
}

int ZVireoTextInput::selectionEnd() const
{
    return std::max(m_cursor, m_anchor);
}

std::string ZVireoTextInput::selectedText() const
{
    const int a = selectionStart(), b = selectionEnd();
    return M::mid(text(), static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
}

// Every move of the cursor or the selection ends here. The anchor is the fixed end of the
// selection and may lie on either side of the cursor; when both are equal nothing is selected.
// Values out of range are clamped.
void ZVireoTextInput::setCursorAndAnchor(int cursor, int anchor)
{
    const int n = length();
    cursor = std::clamp(cursor, 0, n);
    anchor = std::clamp(anchor, 0, n);
    const bool cursorMoved = cursor != m_cursor;
    // Compares the ordered ends, so swapping cursor and anchor, from 5 and 2 to 2 and 5, sends the
    // cursor signal alone. It has to be worked out before the members are overwritten, as
    // selectionStart and selectionEnd read them.
    const bool selectionMoved = std::min(cursor, anchor) != selectionStart() || std::max(cursor, anchor) != selectionEnd();
    m_cursor = cursor;
    m_anchor = anchor;
    // Both members are already stored, so a listener of either signal sees a matching pair.
    if (cursorMoved)
        zvNotify(this, CursorPositionChanged);
    if (selectionMoved)
        zvNotify(this, SelectionChanged);
    updateCursorItem();
}

void ZVireoTextInput::setCursorPosition(int pos)
{
    setCursorAndAnchor(pos, pos);
}

void ZVireoTextInput::selectAll()
{
    setCursorAndAnchor(length(), 0);
}

void ZVireoTextInput::select(int start, int end)
{
    // The cursor lands on end, so a later move that keeps the anchor extends from start. A start
    // greater than end is allowed.
    setCursorAndAnchor(end, start);
}

void ZVireoTextInput::deselect()
{
    setCursorAndAnchor(m_cursor, m_cursor);
}

// An insertion by program skips the validator and sends no textEdited, but the maximum length
// still applies. If it takes effect, the cursor moves behind the new text.
void ZVireoTextInput::insert(int position, const std::string &s)
{
    position = std::clamp(position, 0, length());
    replaceRange(position, position, s, false);
}

void ZVireoTextInput::remove(int start, int end)
{
    start = std::clamp(start, 0, length());
    end = std::clamp(end, 0, length());
    if (start > end)
        std::swap(start, end);
    // An empty range changes nothing and makes replaceRange return false; the cursor still has to
    // move to start.
    if (!replaceRange(start, end, std::string(), false))
        setCursorPosition(start);
}

void ZVireoTextInput::clear()
{
    setText(std::string());
    setCursorPosition(0);
}

// ---- the line table

namespace {
// Whether every byte belongs to a well-formed character.
bool wellFormed(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = ZText::characterBytes(s, i);
        // A well-formed character of one byte is below 0x80, so a length of 1 at a high byte marks
        // a byte that belongs to no character.
        if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
        i += n;
    }
    return true;
}
}  // namespace

// Keeps, for each line length, the number of lines that have it, so the longest line is the last
// key and needs no scan after an edit. Only the sign of count matters: one line is added or taken
// away. An entry that falls to zero must be erased, or updateSizes would go on using a length that
// no line has.
void ZVireoTextInput::addLength(std::size_t chars, int count) const
{
    if (count > 0) {
        m_lineLengths[chars] += 1;
        return;
    }
    auto it = m_lineLengths.find(chars);
    if (it != m_lineLengths.end() && --it->second == 0)
        m_lineLengths.erase(it);
}

void ZVireoTextInput::ensureLines() const
{
    // Comparing revisions makes repeated calls cheap: the whole text is walked only after a change
    // that did not patch the table itself.
    if (m_builtRevision != textRevision())
        rebuildLines();
}

// Newlines count in the total length but in no line, which is why walks over the table add 1 per
// line. "ab\ncde" gives lines of 2 and 3 characters and a length of 6.
void ZVireoTextInput::rebuildLines() const
{
    const std::string &t = textRef();
    m_lineTable.clear();
    m_lineLengths.clear();
    m_length = 0;
    Line line;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] == '\n') {
            m_lineTable.push_back(line);
            addLength(line.chars, 1);
            m_length += line.chars + 1;
            line = {};
            ++i;
            continue;
        }
        const std::size_t n = ZText::characterBytes(t, i);
        line.bytes += n;
        ++line.chars;
        i += n;
    }
    // The last line is added even when it is empty, so the table always has a line and size() - 1
    // is a valid index.
    m_lineTable.push_back(line);
    addLength(line.chars, 1);
    m_length += line.chars;
    m_builtRevision = textRevision();
    // The cached place holds byte offsets into the previous text, so it goes back to the start.
    m_hint = {};
}

// Reads the table as it stands, so callers have to bring it up to date first. Content and implicit
// size differ only by the paddings, because lines are not wrapped here.
void ZVireoTextInput::updateSizes()
{
    const double cw = M::characterWidth(font());
    const double w = static_cast<double>(m_lineLengths.empty() ? 0 : m_lineLengths.rbegin()->first) * cw;
    const double h = M::lineHeight(font()) * static_cast<double>(m_lineTable.size());
    setContentSize(w, h);
    setImplicitSize(w + leftPadding() + rightPadding(), h + topPadding() + bottomPadding());
}

// Steps back over one character and must agree with the forward count of characterBytes, or
// walking back would number positions differently. byte must be greater than 0. For a two-byte
// character at bytes 0 and 1, a call with 2 skips the continuation byte, finds the lead at 0 with
// a matching length and returns 0.
std::size_t ZVireoTextInput::previousBoundary(std::size_t byte) const
{
    // A byte that continues no character is a character of its own; a lead byte whose
    // character ends right here starts it.
    const std::string &t = textRef();
    const std::size_t last = byte - 1;
    if ((static_cast<unsigned char>(t[last]) & 0xC0) != 0x80)
        return last;
    for (std::size_t back = 2; back <= 4 && back <= byte; ++back) {
        const std::size_t c = byte - back;
        if ((static_cast<unsigned char>(t[c]) & 0xC0) != 0x80)
            return ZText::characterBytes(t, c) == back ? c : last;
    }
    return last;
}

// Returns the place at the start of a line, clamped to the last one, by adding or subtracting
// whole lines from the cached place. The cache itself is not moved.
ZVireoTextInput::Place ZVireoTextInput::placeOfLine(std::size_t line) const
{
    ensureLines();
    line = std::min(line, m_lineTable.size() - 1);
    Place p = m_hint;
    if (p.line > line) {
        // Whole lines back, or from the start when that is nearer.
        if (line < p.line - line)
            p = {};
        while (p.line > line) {
            const Line &l = m_lineTable[--p.line];
            p.lineChar -= l.chars + 1;
            p.lineByte -= l.bytes + 1;
        }
    }
    while (p.line < line) {
        const Line &l = m_lineTable[p.line++];
        p.lineChar += l.chars + 1;
        p.lineByte += l.bytes + 1;
    }
    p.pos = static_cast<int>(p.lineChar);
    p.byte = p.lineByte;
    return p;
}

ZVireoTextInput::Place ZVireoTextInput::placeOf(int pos) const
{
    pos = std::clamp(pos, 0, length());  // brings the lines up to date
    const auto target = static_cast<std::size_t>(pos);
    Place p = m_hint;
    // Find the line by whole lines from the hint.
    if (target < p.lineChar || target > p.lineChar + m_lineTable[p.line].chars) {
        std::size_t line = p.line;
        std::size_t lineChar = p.lineChar;
        while (target < lineChar) {
            --line;
            lineChar -= m_lineTable[line].chars + 1;
        }
        while (target > lineChar + m_lineTable[line].chars) {
            lineChar += m_lineTable[line].chars + 1;
            ++line;
        }
        p = placeOfLine(line);
    }
    // Then the character within the line: from the hint's place, the line's start or
    // its end, whichever is nearest.
    const Line &l = m_lineTable[p.line];
    const std::size_t column = target - p.lineChar;
    const std::size_t fromHere = static_cast<std::size_t>(std::abs(pos - p.pos));
    const std::string &t = textRef();
    if (fromHere > column) {
        p.pos = static_cast<int>(p.lineChar);
        p.byte = p.lineByte;
    }
    // With the cache at column 10 of a line of 100 and a target at column 95, the end is 5 steps
    // away against 85, so the walk starts there.
    if (static_cast<std::size_t>(std::abs(pos - p.pos)) > l.chars - column) {
        p.pos = static_cast<int>(p.lineChar + l.chars);
        p.byte = p.lineByte + l.bytes;
    }
    while (p.pos < pos) {
        p.byte += ZText::characterBytes(t, p.byte);
        ++p.pos;
    }
    while (p.pos > pos) {
        p.byte = previousBoundary(p.byte);
        --p.pos;
    }
    // Later calls tend to ask for nearby positions, for example cursorX and cursorY for the same
    // cursor, and then need few steps or none.
    m_hint = p;
    return p;
}

// Replaces the characters from a to b and returns whether the text changed. The callers pass a not
// greater than b, both within the text. With typed set, the validator is asked and textEdited is
// sent.
bool ZVireoTextInput::replaceRange(int a, int b, const std::string &s, bool typed)
{
    const Place pa = placeOf(a);
    const Place pb = placeOf(b);
    const std::string &t = textRef();
    // Replacing a range by the same text counts as no change, which covers an empty range with
    // nothing to insert.
    if (t.compare(pa.byte, pb.byte - pa.byte, s) == 0)
        return false;
    const std::size_t inserted = ZText::length(s);
    const std::size_t newLength = m_length - static_cast<std::size_t>(b - a) + inserted;
    // Over the limit only what makes the text longer is refused.
    if (newLength > static_cast<std::size_t>(m_maxLength) && newLength > m_length)
        return false;
    // The validator judges the whole text as it would become, not just the inserted part.
    // Intermediate passes, so a number can be typed digit by digit.
    if (ZVireoValidator *v = validator(); typed && v) {
        std::string next = t;
        next.replace(pa.byte, pb.byte - pa.byte, s);
        if (v->validate(next) == ZVireoValidator::Invalid)
            return false;
    }
    // A malformed byte beside the edit may join with what is inserted: count afresh.
    const bool alone = wellFormed(s) &&
                       (pa.byte == 0 || wellFormed(std::string_view(t).substr(previousBoundary(pa.byte), pa.byte - previousBoundary(pa.byte)))) &&
                       (pb.byte >= t.size() || wellFormed(std::string_view(t).substr(pb.byte, ZText::characterBytes(t, pb.byte))));
    replaceText(pa.byte, pb.byte - pa.byte, s, [&] {
        if (!alone) {
            rebuildLines();
            return;
        }
        // The lines from a's to b's become: a's head, the inserted lines, b's tail.
        const Line &last = m_lineTable[pb.line];
        // For "ab\ncde" with positions 1 to 4 replaced by "X", the head is 1 character and the
        // tail 3 + 3 - 4 = 2, so two rows become a single one of 4, "aXde".
        const Line head{pa.byte - pa.lineByte, static_cast<std::size_t>(a) - pa.lineChar};
        const Line tail{pb.lineByte + last.bytes - pb.byte, pb.lineChar + last.chars - static_cast<std::size_t>(b)};
        std::vector<Line> lines;
        Line cur = head;
        for (std::size_t i = 0; i < s.size();) {
            if (s[i] == '\n') {
                lines.push_back(cur);
                cur = {};
                ++i;
                continue;
            }
            const std::size_t n = ZText::characterBytes(s, i);
            cur.bytes += n;
            ++cur.chars;
            i += n;
        }
        // The tail joins the last inserted line, or the head when s has no newline.
        cur.bytes += tail.bytes;
        cur.chars += tail.chars;
        lines.push_back(cur);
        // The old lengths are taken out while their rows are still in the table.
        for (std::size_t i = pa.line; i <= pb.line; ++i)
            addLength(m_lineTable[i].chars, -1);
        for (const Line &l : lines)
            addLength(l.chars, 1);
        const std::size_t removed = pb.line - pa.line + 1;
        const auto at = m_lineTable.begin() + static_cast<std::ptrdiff_t>(pa.line);
        // An edit that keeps the number of lines, such as typing within a line, overwrites its
        // rows and leaves the later ones where they are.
        if (removed == lines.size()) {
            std::copy(lines.begin(), lines.end(), at);
        } else {
            m_lineTable.erase(at, at + static_cast<std::ptrdiff_t>(removed));
            // The position is computed afresh because the erase has invalidated the iterator.
            m_lineTable.insert(m_lineTable.begin() + static_cast<std::ptrdiff_t>(pa.line), lines.begin(), lines.end());
        }
        m_length = newLength;
        // Marks the patched table as current, so that ensureLines does not walk the whole text
        // again.
        m_builtRevision = textRevision();
        // The place of a stays valid: nothing before it changed.
        m_hint = pa;
    });
    updateSizes();
    // Puts the cursor behind the inserted text and drops the selection. This comes after the table
    // is updated, since the position is clamped to the new length.
    setCursorPosition(a + static_cast<int>(inserted));
    // Sent last, so that a listener finds the new text, sizes and cursor in place.
    if (typed)
        zvNotify(this, TextEdited);
    return true;
}

void ZVireoTextInput::relayout()
{
    // The layout does not depend on the width: no wrapping, no elision.
    ensureLines();
    updateSizes();
    // A shorter text may leave the cursor or the anchor beyond its end; both then go to the end
    // and the selection is dropped.
    if (m_cursor > length() || m_anchor > length())
        setCursorAndAnchor(length(), length());
    updateCursorItem();
}

void ZVireoTextInput::geometryChange(const ZVireoRect &n, const ZVireoRect &o)
{
    // Skips the shared item's relayout on a width change: only the origin moves.
    ZVireoItem::geometryChange(n, o);
    // The cursor item is placed relative to textOrigin, which depends on width and height.
    updateCursorItem();
}

// Makes one typed edit. A selection is replaced as a whole, and the two counts apply only when
// there is none. Backspace at position 0 gives the range -1 to 0, which is clamped to an empty
// one, so nothing changes.
bool ZVireoTextInput::edit(const std::string &replacement, int removeBefore, int removeAfter)
{
    int a = selectionStart(), b = selectionEnd();
    if (a == b) {
        a -= removeBefore;
        b += removeAfter;
    }
    a = std::clamp(a, 0, length());
    b = std::clamp(b, 0, length());
    return replaceRange(a, b, replacement, true);
}

void ZVireoTextInput::updateAcceptable()
{
    ZVireoValidator *v = validator();
    // Without a validator any text is acceptable. An Intermediate text may stand in the field but
    // does not count as acceptable.
    const bool ok = !v || v->validate(text()) == ZVireoValidator::Acceptable;
    zvAssign(this, m_acceptable, ok, AcceptableInputChanged);
}

void ZVireoTextInput::updateCursorVisible()
{
    const bool v = hasActiveFocus() && !m_readOnly;
    zvAssign(this, m_cursorVisible, v, CursorVisibleChanged);
}

double ZVireoTextInput::cursorX() const
{
    const Place p = placeOf(m_cursor);
    return textOrigin().x + static_cast<double>(static_cast<std::size_t>(p.pos) - p.lineChar) * M::characterWidth(font());
}

double ZVireoTextInput::cursorY() const
{
    return textOrigin().y + static_cast<double>(placeOf(m_cursor).line) * M::lineHeight(font());
}

// The line is rounded down and the column to the nearest boundary, so a point on the right half of
// a character lands behind it: with a width of 6, x = 10 gives column 2 and x = 8 gives column 1.
// Points outside the text are clamped to the nearest line and column.
int ZVireoTextInput::positionAt(double x, double y) const
{
    ensureLines();
    const double cw = M::characterWidth(font()), lh = M::lineHeight(font());
    const ZVireoPoint origin = textOrigin();
    const double l = lh > 0 ? std::floor((y - origin.y) / lh) : 0;
    const double c = cw > 0 ? std::round((x - origin.x) / cw) : 0;
    const auto last = static_cast<double>(m_lineTable.size() - 1);
    const Place p = placeOfLine(static_cast<std::size_t>(std::isfinite(l) ? std::clamp(l, 0.0, last) : 0));
    const auto chars = static_cast<double>(m_lineTable[p.line].chars);
    const double column = std::isfinite(c) ? std::clamp(c, 0.0, chars) : 0;
    return static_cast<int>(p.lineChar) + static_cast<int>(column);
}

// Moves by one line, reading only the sign of delta. Up from the first line goes to the start of
// the text and down from the last line to its end.
void ZVireoTextInput::moveLine(int delta, bool keepAnchor)
{
    const Place p = placeOf(m_cursor);
    int to = 0;
    if (delta < 0 && p.line == 0) {
        to = 0;
    } else if (delta > 0 && p.line + 1 >= m_lineTable.size()) {
        to = length();
    } else {
        const Place q = placeOfLine(delta < 0 ? p.line - 1 : p.line + 1);
        // The column is limited to the length of the target line and not remembered: from column 8
        // through a line of 3 characters, the next line is entered at column 3.
        const std::size_t column = std::min(static_cast<std::size_t>(p.pos) - p.lineChar, m_lineTable[q.line].chars);
        to = static_cast<int>(q.lineChar + column);
    }
    setCursorAndAnchor(to, keepAnchor ? m_anchor : to);
}

// Creates the cursor item when first needed and otherwise only moves it, so it can be called after
// any change that affects the cursor. When the component is not ready or creation fails, nothing
// is stored and the next call tries again.
void ZVireoTextInput::updateCursorItem()
{
    if (!isComponentComplete())
        return;
    ZZmlComponent *c = m_cursorDelegate.data();
    if (c && !m_cursorItem.data()) {
        if (!c->isReady())
            return;
        ZVariantMap initial;
        initial["parent"] = ZVariant(static_cast<ZObject *>(this));
        ZObject *o = c->create(this, initial);
        if (!o)
            return;
        m_cursorItem = o;
        if (auto *item = zobject_cast<ZVireoItem>(o))
            item->setParentItem(this);
    }
    if (auto *item = zobject_cast<ZVireoItem>(m_cursorItem.data())) {
        item->setX(cursorX());
        item->setY(cursorY());
        item->setHeight(M::lineHeight(font()));
    }
}

void ZVireoTextInput::componentComplete()
{
    ZVireoTextItem::componentComplete();
    // Updates of the cursor item are skipped until the component is complete, so it is created and
    // placed here for the first time.
    updateAcceptable();
    updateCursorItem();
}

void ZVireoTextInput::itemChange(ItemChange change, ZVireoItem *item)
{
    ZVireoTextItem::itemChange(change, item);
    if (change == ItemActiveFocusHasChanged)
        updateCursorVisible();
}

void ZVireoTextInput::focusOutEvent(ZVireoFocusEvent *event)
{
    ZVireoTextItem::focusOutEvent(event);
    // Leaving the field ends the editing whether or not the text is acceptable.
    zvNotify(this, EditingFinished);
}

void ZVireoTextInput::keyPressEvent(ZVireoKeyEvent *e)
{
    const bool shift = e->modifiers & ZVireo::ShiftModifier;
    // With Shift the anchor stays and the selection grows or shrinks; otherwise it follows the
    // cursor and the selection is dropped.
    auto move = [&](int to) { setCursorAndAnchor(to, shift ? m_anchor : to); };
    switch (e->key) {
    case ZVireo::Key_Left:
        // Without Shift an existing selection collapses to its start instead of moving by one:
        // with 2 to 5 selected the cursor goes to 2. At position 0 it stays there.
        move(m_cursor > 0 && (shift || m_cursor == m_anchor) ? m_cursor - 1 : (shift ? m_cursor : selectionStart()));
        return;
    case ZVireo::Key_Right:
        // The step past the end of the text is clamped by setCursorAndAnchor.
        move(shift || m_cursor == m_anchor ? m_cursor + 1 : selectionEnd());
        return;
    case ZVireo::Key_Home:
    case ZVireo::Key_End: {
        // The start or end of the line; with Control of the text.
        const bool home = e->key == ZVireo::Key_Home;
        if (e->modifiers & ZVireo::ControlModifier) {
            move(home ? 0 : length());
            return;
        }
        const Place line = placeOfLine(placeOf(m_cursor).line);
        move(static_cast<int>(line.lineChar + (home ? 0 : m_lineTable[line.line].chars)));
        return;
    }
    case ZVireo::Key_Return:
    case ZVireo::Key_Enter:
        // Accepted needs an acceptable text, while EditingFinished is sent either way.
        if (m_acceptable)
            zvNotify(this, Accepted);
        zvNotify(this, EditingFinished);
        return;
    default:
        break;
    }
    if (e->key == ZVireo::Key_A && (e->modifiers & ZVireo::ControlModifier)) {
        selectAll();
        return;
    }
    // The keys handled above work in a read-only field too, so its text can be walked through and
    // selected. The rest is marked as not handled.
    if (m_readOnly) {
        e->accepted = false;
        return;
    }
    if (e->key == ZVireo::Key_Backspace) {
        edit(std::string(), 1, 0);
        return;
    }
    if (e->key == ZVireo::Key_Delete) {
        edit(std::string(), 0, 1);
        return;
    }
    // The whole text of the key must be free of control characters, so a tab or a newline is not
    // typed. The cast matters: bytes of multi-byte characters are above 0x7F and would be negative
    // where char is signed, failing the test.
    bool printable = !e->text.empty() && !(e->modifiers & (ZVireo::ControlModifier | ZVireo::MetaModifier));
    for (char c : e->text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            printable = false;
    if (!printable) {
        e->accepted = false;
        return;
    }
    edit(e->text, 0, 0);  // a refused character is still consumed
}

// A press puts cursor and anchor at the same place, ready for a drag. With Shift it extends the
// selection from the old anchor, provided selection by mouse is on.
void ZVireoTextInput::mousePressEvent(ZVireoPointerEvent *e)
{
    if (m_focusOnPress && !hasActiveFocus())
        forceActiveFocus(ZVireo::MouseFocusReason);
    const int p = positionAt(e->position.x, e->position.y);
    setCursorAndAnchor(p, (e->modifiers & ZVireo::ShiftModifier) && m_selectByMouse ? m_anchor : p);
}

void ZVireoTextInput::mouseMoveEvent(ZVireoPointerEvent *e)
{
    // The anchor set by the press stays while the cursor follows the pointer, so dragging back
    // over the anchor selects to its other side.
    if (m_selectByMouse)
        setCursorAndAnchor(positionAt(e->position.x, e->position.y), m_anchor);
}

// Nothing is left to do on release: the press and the moves have already set the cursor and the
// selection.
void ZVireoTextInput::mouseReleaseEvent(ZVireoPointerEvent *) {}
