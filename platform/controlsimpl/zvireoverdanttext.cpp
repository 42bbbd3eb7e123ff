/*
 * Keeps three text-field decorations in step with the items around them: a cursor, a background
 * with a gap in its outline, and a placeholder label that floats. The cursor and the label find
 * their source through the parent item, so a change of parent makes them look again, and they
 * follow it through watches whose callbacks recompute the result. The background is driven by its
 * property setters and its own size. The label takes its vertical place from a background found
 * among its siblings, and each change it reacts to ends in one function that either jumps or
 * animates.
 */
#include "zvireoverdanttext.h"

#include "zvireoverdantimpl.h"

#include <zglobal.h>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Cursor

namespace {
using CD = ZVireoVerdantCursorDelegate;
constexpr ZMetaMethodData kCursorMethods[] = {zvSignal("colorChanged()")};
constexpr ZMetaPropertyData kCursorProperties[] = {
    zvProperty<&CD::color>("color", CD::ColorChanged),
};
constexpr ZClassInfoData kCursorInfo[] = {{"ZML.Element", "CursorDelegate"}};
}  // namespace

// The colour has a getter but no setter in the property table, so it can only follow the style.
ZVIREO_META_OBJECT(ZVireoVerdantCursorDelegate, ZVireoItem, kCursorInfo, zvNone, kCursorMethods, kCursorProperties)

ZVireoVerdantCursorDelegate::ZVireoVerdantCursorDelegate(ZVireoItem *parent)
    : ZVireoItem(parent), m_inputWatch([this] { update(); }), m_styleWatch([this] { update(); })
{
    setImplicitSize(2, 0);
    // The parent may already have been set by the base constructor, whose virtual calls cannot
    // reach this class's itemChange(), so the first lookup has to be made here.
    followInput();
}

ZVireoVerdantCursorDelegate::~ZVireoVerdantCursorDelegate()
{
    // Both watches hold callbacks that capture this, and update() reads both, so they are cleared
    // while both members still exist.
    m_inputWatch.clear();
    m_styleWatch.clear();
}

void ZVireoVerdantCursorDelegate::itemChange(ItemChange change, ZVireoItem *item)
{
    ZVireoItem::itemChange(change, item);
    if (change == ItemParentHasChanged)
        followInput();
}

// Points both watches at the current parent, then updates at once so that the cursor does not wait
// for the parent's next change. Without a parent both watches follow null.
void ZVireoVerdantCursorDelegate::followInput()
{
    ZVireoItem *input = parentItem();
    m_inputWatch.follow(input, {"cursorVisible"});
    m_styleWatch.follow(input ? ZVireoVerdantImpl::styleOf(input, this) : nullptr, {"accentColor"});
    update();
}

void ZVireoVerdantCursorDelegate::update()
{
    // A parent without a cursorVisible property leaves the visibility as it was, rather than
    // hiding the cursor.
    if (m_inputWatch.has("cursorVisible"))
        setVisible(m_inputWatch.read("cursorVisible").toBool());
    const ZColor accent = m_styleWatch.read("accentColor").toColor();
    zvAssign(this, m_color, accent, ColorChanged);
}

// ---------------------------------------------------------------------------
// Container

namespace {
using TC = ZVireoVerdantTextContainer;
// The entries stand in the same order as the enumerators of Signal; a new signal belongs at the
// same position in both.
constexpr ZMetaMethodData kContainerMethods[] = {
    zvSignal("filledChanged()"),
    zvSignal("fillColorChanged()"),
    zvSignal("outlineColorChanged()"),
    zvSignal("focusedOutlineColorChanged()"),
    zvSignal("controlHasActiveFocusChanged()"),
    zvSignal("controlHasTextChanged()"),
    zvSignal("placeholderHasTextChanged()"),
    zvSignal("placeholderTextWidthChanged()"),
    zvSignal("placeholderTextHAlignChanged()"),
    zvSignal("horizontalPaddingChanged()"),
    zvSignal("currentOutlineColorChanged()"),
    zvSignal("gapChanged()"),
};
// currentOutlineColor, gapX and gapWidth are derived from the other properties and so have no
// setter. The two gap values share one signal because updateGap() changes them together.
constexpr ZMetaPropertyData kContainerProperties[] = {
    zvProperty<&TC::filled, &TC::setFilled>("filled", TC::FilledChanged),
    zvProperty<&TC::fillColor, &TC::setFillColor>("fillColor", TC::FillColorChanged),
    zvProperty<&TC::outlineColor, &TC::setOutlineColor>("outlineColor", TC::OutlineColorChanged),
    zvProperty<&TC::focusedOutlineColor, &TC::setFocusedOutlineColor>("focusedOutlineColor",
                                                                      TC::FocusedOutlineColorChanged),
    zvProperty<&TC::controlHasActiveFocus, &TC::setControlHasActiveFocus>("controlHasActiveFocus",
                                                                          TC::ControlHasActiveFocusChanged),
    zvProperty<&TC::controlHasText, &TC::setControlHasText>("controlHasText", TC::ControlHasTextChanged),
    zvProperty<&TC::placeholderHasText, &TC::setPlaceholderHasText>("placeholderHasText",
                                                                    TC::PlaceholderHasTextChanged),
    zvProperty<&TC::placeholderTextWidth, &TC::setPlaceholderTextWidth>("placeholderTextWidth",
                                                                        TC::PlaceholderTextWidthChanged),
    zvProperty<&TC::placeholderTextHAlign, &TC::setPlaceholderTextHAlign>("placeholderTextHAlign",
                                                                          TC::PlaceholderTextHAlignChanged),
    zvProperty<&TC::horizontalPadding, &TC::setHorizontalPadding>("horizontalPadding", TC::HorizontalPaddingChanged),
    zvProperty<&TC::currentOutlineColor>("currentOutlineColor", TC::CurrentOutlineColorChanged),
    zvProperty<&TC::gapX>("gapX", TC::GapChanged),
    zvProperty<&TC::gapWidth>("gapWidth", TC::GapChanged),
};
constexpr ZClassInfoData kContainerInfo[] = {{"ZML.Element", "VerdantTextContainer"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoVerdantTextContainer, ZVireoItem, kContainerInfo, zvNone, kContainerMethods,
                   kContainerProperties)

template <class T>
void ZVireoVerdantTextContainer::assign(T &field, const T &value, Signal signal)
{
    // The effective outline colour has to be read before the field changes, since it is computed
    // from the fields. Comparing it afterwards keeps the derived signal exact: a new outlineColor
    // set while the control has focus does not announce a change of currentOutlineColor.
    const ZColor outline = currentOutlineColor();
    if (!zvAssign(this, field, value, signal))
        return;
    if (!(outline == currentOutlineColor()))
        zvNotify(this, CurrentOutlineColorChanged);
    // Runs for the colours too, where it finds the same gap and returns without a signal.
    updateGap();
}

void ZVireoVerdantTextContainer::setFilled(bool on)
{
    assign(m_filled, on, FilledChanged);
}

void ZVireoVerdantTextContainer::setFillColor(const ZColor &c)
{
    assign(m_fillColor, c, FillColorChanged);
}

void ZVireoVerdantTextContainer::setOutlineColor(const ZColor &c)
{
    assign(m_outlineColor, c, OutlineColorChanged);
}

void ZVireoVerdantTextContainer::setFocusedOutlineColor(const ZColor &c)
{
    assign(m_focusedOutlineColor, c, FocusedOutlineColorChanged);
}

// Focus is the one input that can change both the outline colour and the gap.
void ZVireoVerdantTextContainer::setControlHasActiveFocus(bool on)
{
    assign(m_focus, on, ControlHasActiveFocusChanged);
}

void ZVireoVerdantTextContainer::setControlHasText(bool on)
{
    assign(m_hasText, on, ControlHasTextChanged);
}

void ZVireoVerdantTextContainer::setPlaceholderHasText(bool on)
{
    assign(m_placeholderHasText, on, PlaceholderHasTextChanged);
}

void ZVireoVerdantTextContainer::setPlaceholderTextWidth(double w)
{
    assign(m_placeholderTextWidth, w, PlaceholderTextWidthChanged);
}

void ZVireoVerdantTextContainer::setPlaceholderTextHAlign(int a)
{
    assign(m_hAlign, a, PlaceholderTextHAlignChanged);
}

void ZVireoVerdantTextContainer::setHorizontalPadding(double p)
{
    assign(m_horizontalPadding, p, HorizontalPaddingChanged);
}

void ZVireoVerdantTextContainer::geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry)
{
    ZVireoItem::geometryChange(newGeometry, oldGeometry);
    // A right-aligned or centred gap depends on the width, so it moves when the container is
    // resized.
    updateGap();
}

// Computes the gap from the current state and signals only a real change. With width 200, padding
// 16 and a placeholder 80 wide, the gap starts at 16 when left-aligned, at 200 - 16 - 80 = 104
// when right-aligned and at (200 - 80) / 2 = 60 when centred. A filled container, an empty
// placeholder or a resting one gives 0 for both values.
void ZVireoVerdantTextContainer::updateGap()
{
    double x = 0, w = 0;
    if (!m_filled && m_placeholderHasText && (m_focus || m_hasText)) {
        // A negative, infinite or NaN width counts as no gap, so it cannot spread into gapX.
        w = std::isfinite(m_placeholderTextWidth) ? std::max(0.0, m_placeholderTextWidth) : 0;
        // Only the low four bits choose the case; higher bits in the value are ignored.
        switch (m_hAlign & 0xF) {
        case 0x2:  // right
            x = width() - m_horizontalPadding - w;
            break;
        case 0x4:  // centred
            x = (width() - w) / 2;
            break;
        default:  // left, justified
            x = m_horizontalPadding;
            break;
        }
    }
    if (zvSame(x, m_gapX) && zvSame(w, m_gapWidth))
        return;
    m_gapX = x;
    m_gapWidth = w;
    zvNotify(this, GapChanged);
}

// ---------------------------------------------------------------------------
// Floating placeholder

namespace {
using PT = ZVireoVerdantPlaceholderText;
constexpr ZMetaMethodData kPlaceholderMethods[] = {
    zvSignal("filledChanged()"),
    zvSignal("verticalPaddingChanged()"),
    zvSignal("controlHasActiveFocusChanged()"),
    zvSignal("controlHasTextChanged()"),
    zvSignal("controlImplicitBackgroundHeightChanged()"),
    zvSignal("controlHeightChanged()"),
    zvSignal("largestHeightChanged()"),
    zvSignal("floatingChanged()"),
};
constexpr ZMetaPropertyData kPlaceholderProperties[] = {
    zvProperty<&PT::filled, &PT::setFilled>("filled", PT::FilledChanged),
    zvProperty<&PT::verticalPadding, &PT::setVerticalPadding>("verticalPadding", PT::VerticalPaddingChanged),
    zvProperty<&PT::controlHasActiveFocus, &PT::setControlHasActiveFocus>("controlHasActiveFocus",
                                                                          PT::ControlHasActiveFocusChanged),
    zvProperty<&PT::controlHasText, &PT::setControlHasText>("controlHasText", PT::ControlHasTextChanged),
    zvProperty<&PT::controlImplicitBackgroundHeight, &PT::setControlImplicitBackgroundHeight>(
        "controlImplicitBackgroundHeight", PT::ControlImplicitBackgroundHeightChanged),
    zvProperty<&PT::controlHeight, &PT::setControlHeight>("controlHeight", PT::ControlHeightChanged),
    zvProperty<&PT::largestHeight>("largestHeight", PT::LargestHeightChanged),
    zvProperty<&PT::floating>("floating", PT::FloatingChanged),
};
constexpr ZClassInfoData kPlaceholderInfo[] = {{"ZML.Element", "FloatingPlaceholderText"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoVerdantPlaceholderText, ZVireoText, kPlaceholderInfo, zvNone, kPlaceholderMethods,
                   kPlaceholderProperties)

ZVireoVerdantPlaceholderText::ZVireoVerdantPlaceholderText(ZVireoItem *parent)
    : ZVireoText(parent), m_parentWatch([this] { findContainer(); }), m_containerWatch([this] { place(false); })
{
    // targetY() takes y as the top edge of the text at either scale, which holds only while
    // scaling leaves the top left corner in place.
    setTransformOrigin(TopLeft);
    // A relayout made by the base constructor could not reach this override, so the full-size
    // height is first computed here.
    relayout();
    findContainer();
}

ZVireoVerdantPlaceholderText::~ZVireoVerdantPlaceholderText()
{
    m_parentWatch.clear();
    m_containerWatch.clear();
    // The running animation's step captures this and moves the item, so it must be stopped before
    // the item goes away.
    if (m_run)
        m_run->stop();
    m_run.reset();
}

// The height comes from the font and paddings, not from the laid-out text, so an empty placeholder
// has the same resting place as one with text.
void ZVireoVerdantPlaceholderText::relayout()
{
    ZVireoText::relayout();
    const double h = ZVireoTextMetrics::lineHeight(font()) + topPadding() + bottomPadding();
    if (zvAssign(this, m_largestHeight, h, LargestHeightChanged))
        place(false);
}

void ZVireoVerdantPlaceholderText::setFilled(bool on)
{
    if (zvAssign(this, m_filled, on, FilledChanged))
        place(false);
}

void ZVireoVerdantPlaceholderText::setVerticalPadding(double p)
{
    if (zvAssign(this, m_verticalPadding, p, VerticalPaddingChanged))
        place(false);
}

void ZVireoVerdantPlaceholderText::setControlHasActiveFocus(bool on)
{
    // Focus and text pass true because they can switch between resting and floating; the size and
    // padding setters pass false and jump, unless an animation is already running.
    if (zvAssign(this, m_focus, on, ControlHasActiveFocusChanged))
        place(true);
}

void ZVireoVerdantPlaceholderText::setControlHasText(bool on)
{
    if (zvAssign(this, m_hasText, on, ControlHasTextChanged))
        place(true);
}

void ZVireoVerdantPlaceholderText::setControlImplicitBackgroundHeight(double h)
{
    if (zvAssign(this, m_backgroundHeight, h, ControlImplicitBackgroundHeightChanged))
        place(false);
}

void ZVireoVerdantPlaceholderText::setControlHeight(double h)
{
    if (zvAssign(this, m_controlHeight, h, ControlHeightChanged))
        place(false);
}

void ZVireoVerdantPlaceholderText::componentComplete()
{
    ZVireoText::componentComplete();
    findContainer();
}

void ZVireoVerdantPlaceholderText::itemChange(ItemChange change, ZVireoItem *item)
{
    ZVireoText::itemChange(change, item);
    if (change == ItemParentHasChanged)
        findContainer();
}

// Finds the container among the parent's children, the first in child order winning, and places
// the label against it. Watching the parent's children lets a container added later, or removed,
// be noticed.
void ZVireoVerdantPlaceholderText::findContainer()
{
    ZVireoItem *parent = parentItem();
    // This function is also the parent watch's callback, so the watch is set up again only when
    // the parent really differs.
    if (parent != m_parentWatch.object())
        m_parentWatch.follow(parent, {"children"});
    ZVireoVerdantTextContainer *container = nullptr;
    if (parent)
        for (ZVireoItem *sibling : parent->childItems())
            if ((container = zobject_cast<ZVireoVerdantTextContainer>(sibling)))
                break;
    if (container != m_containerWatch.object())
        m_containerWatch.follow(container, {"y", "height"});
    place(false);
}

// Gives y in the parent's coordinates, which a sibling container's y already uses. With top 0,
// height 56 and a full-size height of 24, the label rests at (56 - 24) / 2 = 16. Floating at scale
// 0.75 it is 18 high, so in an outlined field it goes to -9, half above the edge.
double ZVireoVerdantPlaceholderText::targetY(bool floating, double scale) const
{
    double top = 0, height = m_controlHeight;
    if (auto *c = static_cast<ZVireoItem *>(zobject_cast<ZVireoVerdantTextContainer>(m_containerWatch.object()))) {
        top = c->y();
        height = c->height();
    }
    if (!floating) {
        // In a text area 120 high with a background height of 56 the band stays 56, so the label
        // rests at 16 by the first line instead of at 48. A background height of 0 means the whole
        // height is used.
        const double band = m_backgroundHeight > 0 && m_backgroundHeight < height ? m_backgroundHeight : height;
        return top + (band - m_largestHeight) / 2;
    }
    if (m_filled)
        return top + m_verticalPadding;
    return top - m_largestHeight * scale / 2;
}

// Brings the label to the place for the current state. The argument only asks for animation; the
// target is always recomputed from the fields and the container.
void ZVireoVerdantPlaceholderText::place(bool stateChanged)
{
    const bool f = floating();
    // floating() is computed from focus and text, so the last announced value is kept to signal
    // only real switches. Gaining text while focused changes nothing here.
    if (f != m_wasFloating) {
        m_wasFloating = f;
        zvNotify(this, FloatingChanged);
    }
    const double toScale = f ? kFloatingScale : 1;
    const double toY = targetY(f, toScale);
    // A change of state animates once the item is complete; so does any change while
    // an animation runs (it goes on from where it is to the new place).
    const bool animate = isComponentComplete() && (stateChanged || (m_run && m_run->isRunning()));
    // The old run is dropped before anything is set, so that two runs never write the same scale
    // and y. A finished run stays in m_run until this point, which is why isRunning() is tested
    // above and not just the pointer.
    if (m_run) {
        m_run->stop();
        m_run.reset();
    }
    if (!animate) {
        setScale(toScale);
        setY(toY);
        return;
    }
    // Starting from the present values lets a reversed move continue without a jump.
    const double fromScale = scale(), fromY = y();
    // Nothing to move, as when text is typed into a field that is already focused and settled, so
    // no run is started.
    if (zvSame(fromScale, toScale) && zvSame(fromY, toY))
        return;
    m_run = ZVireoAnimationRun::start(
        this,
        [this, fromScale, fromY, toScale, toY](double t) {
            // The clamp makes a late frame land on the target instead of passing it. Halfway, at t
            // = 75, p is 0.5 and OutCubic gives 0.875, so going from scale 1 to 0.75 the label is
            // at 0.78125, and from y 16 to -9 it is at -5.875.
            const double p = std::clamp(t / kDuration, 0.0, 1.0);
            const double e = ZVireoEasing::value(ZVireoEasing::OutCubic, p);
            setScale(fromScale + (toScale - fromScale) * e);
            setY(fromY + (toY - fromY) * e);
            return p >= 1 ? kDuration : -1.0;
        },
        nullptr);
}
