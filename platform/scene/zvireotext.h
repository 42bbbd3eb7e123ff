// Text items: `Text` (a label) and `TextInput` (a one-line editor), with the
// validators `IntValidator`, and the scene's text metrics.
//
// Text metrics are deterministic, so that sizes can be predicted: every character (a
// Unicode code point) is 0.6 × the font's pixel size wide and a line is 1.2 × the
// pixel size high, whatever the family, weight or style.
#pragma once

#include "zvireoitem.h"

#include <zcolor.h>
#include <zfont.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

class ZZmlComponent;

namespace ZVireoTextMetrics {
double characterWidth(const ZFont &font);
double lineHeight(const ZFont &font);
// The number of code points of a UTF-8 text (a malformed byte counts as one).
std::size_t length(const std::string &text);
double width(const std::string &text, const ZFont &font);
// The first `n` code points / the code points from `from` on.
std::string left(const std::string &text, std::size_t n);
std::string mid(const std::string &text, std::size_t from, std::size_t n = std::string::npos);
}  // namespace ZVireoTextMetrics

// What Text and TextInput share: text, font, colour, alignment and paddings, and the
// content size of the laid-out text.
class ZVireoTextItem : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int {
        TextChanged,
        FontChanged,
        ColorChanged,
        HorizontalAlignmentChanged,
        VerticalAlignmentChanged,
        PaddingChanged,
        LeftPaddingChanged,
        RightPaddingChanged,
        TopPaddingChanged,
        BottomPaddingChanged,
        ContentSizeChanged,
        RenderTypeChanged,
    };
    ZVIREO_SIGNALS
    enum HAlignment : int { AlignLeft = 0x1, AlignRight = 0x2, AlignHCenter = 0x4, AlignJustify = 0x8 };
    enum VAlignment : int { AlignTop = 0x20, AlignBottom = 0x40, AlignVCenter = 0x80 };
    enum TextElideMode : int { ElideNone, ElideLeft, ElideMiddle, ElideRight };
    enum WrapMode : int { NoWrap, WordWrap, WrapAnywhere, Wrap };
    enum RenderType : int { DefaultRendering, NativeRendering, CurveRendering };

    explicit ZVireoTextItem(ZVireoItem *parent = nullptr);

    std::string text() const { return m_text; }
    void setText(const std::string &t);
    ZFont font() const { return m_font; }
    void setFont(const ZFont &f);
    ZColor color() const { return m_color; }
    void setColor(const ZColor &c);
    HAlignment horizontalAlignment() const { return m_hAlign; }
    bool setHorizontalAlignment(HAlignment a);
    VAlignment verticalAlignment() const { return m_vAlign; }
    bool setVerticalAlignment(VAlignment a);
    RenderType renderType() const { return m_renderType; }
    void setRenderType(RenderType t);

    // Side paddings follow `padding` until they are set.
    double padding() const { return m_padding; }
    void setPadding(double p);
    void resetPadding();
    double leftPadding() const { return m_left.set ? m_left.value : m_padding; }
    void setLeftPadding(double p);
    void resetLeftPadding();
    double rightPadding() const { return m_right.set ? m_right.value : m_padding; }
    void setRightPadding(double p);
    void resetRightPadding();
    double topPadding() const { return m_top.set ? m_top.value : m_padding; }
    void setTopPadding(double p);
    void resetTopPadding();
    double bottomPadding() const { return m_bottom.set ? m_bottom.value : m_padding; }
    void setBottomPadding(double p);
    void resetBottomPadding();

    double contentWidth() const { return m_contentWidth; }
    double contentHeight() const { return m_contentHeight; }
    // The lines as laid out (wrapped and elided).
    const std::vector<std::string> &lines() const { return m_lines; }
    // Where the laid-out text starts in the item (alignment inside the paddings).
    ZVireoPoint textOrigin() const;

protected:
    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;
    // Lays the text out again; subclasses add their own rules (elision, wrapping).
    virtual void relayout();
    // The lines of the text for a given available width (infinite: no limit).
    virtual std::vector<std::string> layoutLines(double availableWidth, bool *truncated) const;
    void setContentSize(double w, double h);
    // The text without a copy, and a count that moves on with every change of it.
    const std::string &textRef() const { return m_text; }
    unsigned long textRevision() const { return m_textRevision; }
    // Replaces `count` bytes at byte `start` in place and emits textChanged; the caller
    // brings the layout up to date (before the emission, through `beforeNotify`).
    template <class F>
    void replaceText(std::size_t start, std::size_t count, std::string_view with, F beforeNotify)
    {
        m_text.replace(start, count, with);
        ++m_textRevision;
        beforeNotify();
        zvNotify(this, TextChanged);
    }

private:
    struct Side {
        bool set = false;
        double value = 0;
    };
    void paddingsChanged(double oldL, double oldR, double oldT, double oldB);
    std::string m_text;
    unsigned long m_textRevision = 0;
    ZFont m_font;
    ZColor m_color = ZColor::fromRgba(0xFF000000);
    HAlignment m_hAlign = AlignLeft;
    VAlignment m_vAlign = AlignTop;
    RenderType m_renderType = DefaultRendering;
    double m_padding = 0;
    Side m_left, m_right, m_top, m_bottom;
    double m_contentWidth = 0, m_contentHeight = 0;
    std::vector<std::string> m_lines;
};

// `Text`: shows its text, wrapped at the available width by `wrapMode`, or elided
// by `elide` when it does not fit on one line.
class ZVireoText : public ZVireoTextItem {
    Z_OBJECT
public:
    enum Signal : int { ElideChanged, WrapModeChanged, TruncatedChanged, LinkColorChanged, LineCountChanged };
    ZVIREO_SIGNALS
    explicit ZVireoText(ZVireoItem *parent = nullptr);
    TextElideMode elide() const { return m_elide; }
    bool setElide(TextElideMode m);
    WrapMode wrapMode() const { return m_wrap; }
    bool setWrapMode(WrapMode m);
    bool truncated() const { return m_truncated; }
    int lineCount() const { return static_cast<int>(lines().size()); }
    ZColor linkColor() const { return m_linkColor; }
    void setLinkColor(const ZColor &c);

protected:
    void relayout() override;
    std::vector<std::string> layoutLines(double availableWidth, bool *truncated) const override;

private:
    TextElideMode m_elide = ElideNone;
    WrapMode m_wrap = NoWrap;
    bool m_truncated = false;
    ZColor m_linkColor = ZColor::fromRgba(0xFF0000FF);
    int m_lineCount = 1;
};

// Validators of text input.
class ZVireoValidator : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { Changed };
    ZVIREO_SIGNALS
    enum State : int { Invalid, Intermediate, Acceptable };
    ZVireoValidator() = default;
    virtual State validate(const std::string &text) const;
};

// `IntValidator { bottom; top; locale }`: whole numbers in [bottom, top], an optional
// leading sign, ASCII digits. A number out of range is Intermediate while more typing
// could still bring it in range (it has no more digits than the bound on its side),
// else Invalid; the empty text and a lone sign are Intermediate.
class ZVireoIntValidator : public ZVireoValidator {
    Z_OBJECT
public:
    enum Signal : int { BottomChanged, TopChanged, LocaleChanged };
    ZVIREO_SIGNALS
    ZVireoIntValidator() = default;
    int bottom() const { return m_bottom; }
    void setBottom(int v);
    int top() const { return m_top; }
    void setTop(int v);
    std::string locale() const { return m_locale; }
    void setLocale(const std::string &l);
    State validate(const std::string &text) const override;

private:
    int m_bottom = -2147483647 - 1;
    int m_top = 2147483647;
    std::string m_locale;
};

// `TextInput`: an editor of one line (or of several, for text areas). Typing goes
// through its key handling: characters are inserted at the cursor (replacing a
// selection) unless the input is read-only, the text would exceed `maximumLength` or
// the validator finds the result Invalid.
//
// Positions count characters. The input keeps a table of its lines (bytes and
// characters of each) and a count of the line lengths, so that an edit costs what it
// changes: the lines it touches, not a layout of the whole text. Positions are found
// by walking from the last place looked up (usually the cursor), by whole lines where
// they can be skipped. `lines()` of the shared text item is not kept for inputs.
class ZVireoTextInput : public ZVireoTextItem {
    Z_OBJECT
public:
    enum Signal : int {
        SelectionColorChanged,
        SelectedTextColorChanged,
        ReadOnlyChanged,
        ValidatorChanged,
        InputMethodHintsChanged,
        CursorDelegateChanged,
        CursorVisibleChanged,
        CursorPositionChanged,
        SelectionChanged,
        SelectByMouseChanged,
        MaximumLengthChanged,
        AcceptableInputChanged,
        AutoScrollChanged,
        ActiveFocusOnPressChanged,
        Accepted,
        EditingFinished,
        TextEdited,
    };
    ZVIREO_SIGNALS
    explicit ZVireoTextInput(ZVireoItem *parent = nullptr);
    ~ZVireoTextInput() override;

    ZColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const ZColor &c);
    ZColor selectedTextColor() const { return m_selectedTextColor; }
    void setSelectedTextColor(const ZColor &c);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    ZVireoValidator *validator() const;
    void setValidator(ZVireoValidator *v);
    int inputMethodHints() const { return m_hints; }
    void setInputMethodHints(int h);
    ZZmlComponent *cursorDelegate() const;
    void setCursorDelegate(ZZmlComponent *c);
    ZObject *cursorItem() const { return m_cursorItem.data(); }
    bool cursorVisible() const { return m_cursorVisible; }
    int cursorPosition() const { return m_cursor; }
    void setCursorPosition(int pos);
    int selectionStart() const;
    int selectionEnd() const;
    std::string selectedText() const;
    bool selectByMouse() const { return m_selectByMouse; }
    void setSelectByMouse(bool on);
    int maximumLength() const { return m_maxLength; }
    void setMaximumLength(int n);
    bool acceptableInput() const { return m_acceptable; }
    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool on);
    bool activeFocusOnPress() const { return m_focusOnPress; }
    void setActiveFocusOnPress(bool on);
    int length() const;
    std::string displayText() const { return text(); }
    // The cursor's x and y (the top of its line) in the item's coordinates.
    double cursorX() const;
    double cursorY() const;
    int lineCount() const;

    void selectAll();
    void select(int start, int end);
    void deselect();
    void insert(int position, const std::string &text);
    void remove(int start, int end);
    void clear();

    void componentComplete() override;

protected:
    void relayout() override;
    void keyPressEvent(ZVireoKeyEvent *event) override;
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void itemChange(ItemChange change, ZVireoItem *item) override;
    void focusOutEvent(ZVireoFocusEvent *event) override;
    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;

    // Replaces the selection (without one: `removeBefore` characters before the
    // cursor and `removeAfter` after it) with `replacement` as typing does; false when
    // refused or when nothing would change.
    bool edit(const std::string &replacement, int removeBefore, int removeAfter);
    // Moves the cursor (and the anchor unless `keepAnchor`) one line up or down, to
    // the same column or the end of the shorter line; at the first (last) line to the
    // start (end) of the text.
    void moveLine(int delta, bool keepAnchor);

private:
    struct Line {
        std::size_t bytes = 0, chars = 0;  // without the line break
    };
    // A character position with the line it is on.
    struct Place {
        int pos = 0;
        std::size_t byte = 0, line = 0, lineChar = 0, lineByte = 0;
    };
    // Replaces the characters [a, b) with `s`, the cursor after it; false when refused.
    bool replaceRange(int a, int b, const std::string &s, bool typed);
    Place placeOf(int pos) const;
    Place placeOfLine(std::size_t line) const;
    std::size_t previousBoundary(std::size_t byte) const;
    // Counts the lines afresh when the text changed by other means than an edit
    // (a new text, before its relayout has run).
    void ensureLines() const;
    void rebuildLines() const;
    void addLength(std::size_t chars, int count) const;
    void updateSizes();
    void setCursorAndAnchor(int cursor, int anchor);
    void updateAcceptable();
    void updateCursorVisible();
    void updateCursorItem();
    int positionAt(double x, double y) const;

    ZColor m_selectionColor = ZColor::fromRgba(0xFF2A7AB8);
    ZColor m_selectedTextColor = ZColor::fromRgba(0xFFFFFFFF);
    bool m_readOnly = false;
    ZPointer<ZObject> m_validator;
    ZConnection m_validatorConnection;
    int m_hints = 0;
    ZPointer<ZZmlComponent> m_cursorDelegate;
    ZPointer<ZObject> m_cursorItem;
    bool m_cursorVisible = false;
    int m_cursor = 0, m_anchor = 0;
    bool m_selectByMouse = true;
    int m_maxLength = 32767;
    mutable std::vector<Line> m_lineTable;
    mutable std::size_t m_length = 0;
    mutable unsigned long m_builtRevision = ~0ul;
    // How many lines have each length (in characters): the longest is the content width.
    mutable std::map<std::size_t, std::size_t> m_lineLengths;
    mutable Place m_hint;
    bool m_acceptable = true;
    bool m_autoScroll = true;
    bool m_focusOnPress = true;
};
