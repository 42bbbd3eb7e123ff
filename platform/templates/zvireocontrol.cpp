/*
 * Implements the base control: it derives effective paddings and available size, places a
 * background and a content item, and tracks font, hover, visual focus and mirroring. Setters store
 * a value, send change signals for what really changed, run a virtual hook and, where geometry
 * depends on the value, end in polish(), which calls relayout() once the component is complete.
 * Layout goes through one ZVireoPlacement per managed item, which leaves alone the members the
 * item sets itself. The cached available size must be refreshed before a relayout, because
 * contentRect() reads it. Mirroring is resolved by walking up the parents to the attached objects.
 */
#include "zvireocontrol.h"

#include "zvireotemplateshelpers.h"

#include <zmlengine.h>

#include <algorithm>

// ---------------------------------------------------------------------------
// Placement

void ZVireoPlacement::reset()
{
    // The external marks go together with the item, so the next item is judged afresh, even if it
    // is the same object placed again.
    m_item.clear();
    for (int i = 0; i < 4; ++i) {
        m_wrote[i] = false;
        m_external[i] = false;
        m_value[i] = 0;
    }
}

namespace {
// Indexed by ZVireoPlacement::Member, so the order must stay X, Y, Width, Height.
const char *const kMemberNames[] = {"x", "y", "width", "height"};

double memberValue(const ZVireoItem *item, ZVireoPlacement::Member m)
{
    switch (m) {
    case ZVireoPlacement::X: return item->x();
    case ZVireoPlacement::Y: return item->y();
    case ZVireoPlacement::Width: return item->width();
    case ZVireoPlacement::Height: return item->height();
    }
    return 0;
}
}  // namespace

// Decides ownership in stages: an earlier verdict, then a live binding, then the value itself. The
// item must not be null, since its members are read; placeMember() checks that first.
bool ZVireoPlacement::isOwnedByItem(ZVireoItem *item, Member m) const
{
    // Once a member was found to be external it stays so for this item until reset(), even if the
    // binding goes away or the value happens to match again.
    if (m_item.data() == item && m_external[m])
        return true;
    if (zmlHasBinding(item, kMemberNames[m]))
        return true;
    const bool wrote = m_item.data() == item && m_wrote[m];
    const double current = memberValue(item, m);
    // Nothing written yet: a position counts as the item's own only when it is not 0, so an
    // explicit x of 0 cannot be told from the default. Sizes have a validity flag, so it is asked
    // instead of comparing with 0.
    if (!wrote) {
        if (m == X || m == Y)
            return current != 0;
        return m == Width ? item->widthValid() : item->heightValid();
    }
    // After a write, any difference means that somebody else changed the member. If 100 was
    // recorded for the width and it now reads 80, the item owns it; if it still reads 100, the
    // template may write again.
    return !zvSame(current, m_value[m]);
}

void ZVireoPlacement::placeMember(ZVireoItem *item, Member m, double value)
{
    if (!item)
        return;
    // A different item starts a new record, so values written to the former item are never
    // compared with this one.
    if (m_item.data() != item) {
        reset();
        m_item = item;
    }
    if (isOwnedByItem(item, m)) {
        m_external[m] = true;
        return;
    }
    switch (m) {
    case X: item->setX(value); break;
    case Y: item->setY(value); break;
    case Width: item->setWidth(value); break;
    case Height: item->setHeight(value); break;
    }
    m_wrote[m] = true;
    // Reads the member back instead of storing the argument: if the item adjusts what it is given,
    // the next comparison must not take that adjustment for a foreign write.
    m_value[m] = memberValue(item, m);
}

// The four members are judged separately, so a document can fix the width, say, while the template
// still drives x, y and height.
void ZVireoPlacement::place(ZVireoItem *item, const ZVireoRect &r)
{
    placeMember(item, X, r.x);
    placeMember(item, Y, r.y);
    placeMember(item, Width, r.width);
    placeMember(item, Height, r.height);
}

// ---------------------------------------------------------------------------
// Meta-object

namespace {
using C = ZVireoControl;
// The rows stand in the order of ZVireoControl::Signal, which counts from 0: spacingChanged() is
// row 8 and SpacingChanged is 8. A new signal has to go to the same position in both.
constexpr ZMetaMethodData kMethods[] = {
    zvSignal("fontChanged()"),
    zvSignal("paddingChanged()"),
    zvSignal("topPaddingChanged()"),
    zvSignal("leftPaddingChanged()"),
    zvSignal("rightPaddingChanged()"),
    zvSignal("bottomPaddingChanged()"),
    zvSignal("horizontalPaddingChanged()"),
    zvSignal("verticalPaddingChanged()"),
    zvSignal("spacingChanged()"),
    zvSignal("topInsetChanged()"),
    zvSignal("leftInsetChanged()"),
    zvSignal("rightInsetChanged()"),
    zvSignal("bottomInsetChanged()"),
    zvSignal("availableWidthChanged()"),
    zvSignal("availableHeightChanged()"),
    zvSignal("implicitContentWidthChanged()"),
    zvSignal("implicitContentHeightChanged()"),
    zvSignal("implicitBackgroundWidthChanged()"),
    zvSignal("implicitBackgroundHeightChanged()"),
    zvSignal("contentItemChanged()"),
    zvSignal("backgroundChanged()"),
    zvSignal("mirroredChanged()"),
    zvSignal("hoveredChanged()"),
    zvSignal("hoverEnabledChanged()"),
    zvSignal("visualFocusChanged()"),
    zvSignal("focusPolicyChanged()"),
    zvSignal("focusReasonChanged()"),
};
const char *const kPolicyKeys[] = {"NoFocus", "TabFocus", "ClickFocus", "StrongFocus", "WheelFocus"};
// Paired by position with kPolicyKeys, and equal to the values of the FocusPolicy enum in the
// header; change them together.
const int kPolicyValues[] = {0, 1, 2, 11, 15};
constexpr ZMetaEnumData kEnums[] = {zvEnum("FocusPolicy", kPolicyKeys, kPolicyValues)};
// Entries with only a getter, such as availableWidth, hovered or mirrored, are results the control
// computes itself. Entries with a reset function can return to their default or to the value they
// follow.
constexpr ZMetaPropertyData kProperties[] = {
    zvProperty<&C::font, &C::setFont, &C::resetFont>("font", C::FontChanged),
    zvProperty<&C::padding, &C::setPadding, &C::resetPadding>("padding", C::PaddingChanged),
    zvProperty<&C::topPadding, &C::setTopPadding, &C::resetTopPadding>("topPadding", C::TopPaddingChanged),
    zvProperty<&C::leftPadding, &C::setLeftPadding, &C::resetLeftPadding>("leftPadding", C::LeftPaddingChanged),
    zvProperty<&C::rightPadding, &C::setRightPadding, &C::resetRightPadding>("rightPadding", C::RightPaddingChanged),
    zvProperty<&C::bottomPadding, &C::setBottomPadding, &C::resetBottomPadding>("bottomPadding",
                                                                                C::BottomPaddingChanged),
    zvProperty<&C::horizontalPadding, &C::setHorizontalPadding, &C::resetHorizontalPadding>(
        "horizontalPadding", C::HorizontalPaddingChanged),
    zvProperty<&C::verticalPadding, &C::setVerticalPadding, &C::resetVerticalPadding>("verticalPadding",
                                                                                      C::VerticalPaddingChanged),
    zvProperty<&C::spacing, &C::setSpacing, &C::resetSpacing>("spacing", C::SpacingChanged),
    zvProperty<&C::topInset, &C::setTopInset, &C::resetTopInset>("topInset", C::TopInsetChanged),
    zvProperty<&C::leftInset, &C::setLeftInset, &C::resetLeftInset>("leftInset", C::LeftInsetChanged),
    zvProperty<&C::rightInset, &C::setRightInset, &C::resetRightInset>("rightInset", C::RightInsetChanged),
    zvProperty<&C::bottomInset, &C::setBottomInset, &C::resetBottomInset>("bottomInset", C::BottomInsetChanged),
    zvProperty<&C::availableWidth>("availableWidth", C::AvailableWidthChanged),
    zvProperty<&C::availableHeight>("availableHeight", C::AvailableHeightChanged),
    zvProperty<&C::implicitContentWidth>("implicitContentWidth", C::ImplicitContentWidthChanged),
    zvProperty<&C::implicitContentHeight>("implicitContentHeight", C::ImplicitContentHeightChanged),
    zvProperty<&C::implicitBackgroundWidth>("implicitBackgroundWidth", C::ImplicitBackgroundWidthChanged),
    zvProperty<&C::implicitBackgroundHeight>("implicitBackgroundHeight", C::ImplicitBackgroundHeightChanged),
    zvProperty<&C::contentItem, &C::setContentItem>("contentItem", C::ContentItemChanged, "ZVireoItem*"),
    zvProperty<&C::background, &C::setBackground>("background", C::BackgroundChanged, "ZVireoItem*"),
    zvProperty<&C::isMirrored>("mirrored", C::MirroredChanged),
    zvProperty<&C::isHovered>("hovered", C::HoveredChanged),
    zvProperty<&C::hoverEnabled, &C::setHoverEnabled, &C::resetHoverEnabled>("hoverEnabled",
                                                                             C::HoverEnabledChanged),
    zvProperty<&C::hasVisualFocus>("visualFocus", C::VisualFocusChanged),
    zvProperty<&C::focusPolicy, &C::setFocusPolicy>("focusPolicy", C::FocusPolicyChanged),
    zvProperty<&C::focusReasonValue>("focusReason", C::FocusReasonChanged),
};
constexpr ZClassInfoData kInfo[] = {{"ZML.Element", "Control"}, {"DefaultProperty", "data"}};

using LM = ZVireoLayoutMirroringAttached;
// Same order as ZVireoLayoutMirroringAttached::Signal.
constexpr ZMetaMethodData kMirrorMethods[] = {zvSignal("enabledChanged()"), zvSignal("childrenInheritChanged()")};
constexpr ZMetaPropertyData kMirrorProperties[] = {
    zvProperty<&LM::enabled, &LM::setEnabled, &LM::resetEnabled>("enabled", LM::EnabledChanged),
    zvProperty<&LM::childrenInherit, &LM::setChildrenInherit>("childrenInherit", LM::ChildrenInheritChanged),
};
constexpr ZClassInfoData kMirrorInfo[] = {{"ZML.Element", "anonymous"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoControl, ZVireoItem, kInfo, kEnums, kMethods, kProperties)
ZVIREO_META_OBJECT(ZVireoLayoutMirroringAttached, ZObject, kMirrorInfo, zvNone, kMirrorMethods, kMirrorProperties)

// ---------------------------------------------------------------------------

ZVireoControl::ZVireoControl(ZVireoItem *parent) : ZVireoItem(parent)
{
    setAcceptHoverEvents(true);
}

ZVireoControl::~ZVireoControl()
{
    // The handlers capture this and use its members, so they are cut before those members are
    // destroyed, in case a managed item lives longer than the control.
    zvDisconnectAll(m_contentConnections);
    zvDisconnectAll(m_backgroundConnections);
}

// -- font

ZFont ZVireoControl::font() const
{
    // Until a font is set, the theme is asked on each call, with the scope that a subclass can
    // choose through fontScope(). m_font is ignored while m_fontSet is false.
    if (m_fontSet)
        return m_font;
    return ZVireoTheme::instance()->font(static_cast<ZVireoTheme::Scope>(fontScope()));
}

void ZVireoControl::setFont(const ZFont &f)
{
    // Compares effective fonts: setting a font equal to the theme's sends no signal, yet the
    // control stops following the theme from then on.
    const ZFont old = font();
    m_fontSet = true;
    m_font = f;
    if (old == f)
        return;
    fontChange();
    zvNotify(this, FontChanged);
}

void ZVireoControl::resetFont()
{
    if (!m_fontSet)
        return;
    const ZFont old = m_font;
    m_fontSet = false;
    if (old == font())
        return;
    fontChange();
    zvNotify(this, FontChanged);
}

// -- paddings

ZVireoControl::PaddingSnapshot ZVireoControl::paddings() const
{
    return {horizontalPadding(), verticalPadding(), topPadding(), leftPadding(), rightPadding(), bottomPadding()};
}

// Compares the effective values from before and after a change, so members that only follow
// another one are announced too. With leftPadding set to 2, raising padding from 4 to 8 announces
// every padding except the left one. The caller must take the snapshot before it changes the
// field.
void ZVireoControl::paddingsChanged(const PaddingSnapshot &old, bool paddingItself)
{
    const PaddingSnapshot now = paddings();
    if (paddingItself)
        zvNotify(this, PaddingChanged);
    if (!zvSame(old.h, now.h))
        zvNotify(this, HorizontalPaddingChanged);
    if (!zvSame(old.v, now.v))
        zvNotify(this, VerticalPaddingChanged);
    if (!zvSame(old.t, now.t))
        zvNotify(this, TopPaddingChanged);
    if (!zvSame(old.l, now.l))
        zvNotify(this, LeftPaddingChanged);
    if (!zvSame(old.r, now.r))
        zvNotify(this, RightPaddingChanged);
    if (!zvSame(old.b, now.b))
        zvNotify(this, BottomPaddingChanged);
    // Only the four edges reach the layout. If left and right are both set, a new
    // horizontalPadding is announced but moves nothing, so the work below is skipped.
    const bool any = !zvSame(old.t, now.t) || !zvSame(old.l, now.l) || !zvSame(old.r, now.r) ||
                     !zvSame(old.b, now.b);
    if (!any)
        return;
    // Must precede the hook and polish(), since both may lead to contentRect(), which uses the
    // cached size.
    updateAvailableSize();
    paddingChange();
    polish();
}

// Marks the side as set even when the effective value stays the same. With padding 5, setting
// leftPadding to 5 sends no signal, but a later padding of 9 leaves the left side at 5.
void ZVireoControl::setSide(Side &side, double v)
{
    const PaddingSnapshot old = paddings();
    side.set = true;
    side.value = v;
    paddingsChanged(old, false);
}

void ZVireoControl::resetSide(Side &side)
{
    // A side that already follows has nothing to give up. Otherwise its old value stays stored but
    // is no longer read.
    if (!side.set)
        return;
    const PaddingSnapshot old = paddings();
    side.set = false;
    paddingsChanged(old, false);
}

void ZVireoControl::setPadding(double p)
{
    if (zvSame(m_padding, p))
        return;
    const PaddingSnapshot old = paddings();
    m_padding = p;
    paddingsChanged(old, true);
}

void ZVireoControl::resetPadding()
{
    // The base padding follows nothing, so it has no unset state and goes back to 0.
    setPadding(0);
}

void ZVireoControl::setHorizontalPadding(double p) { setSide(m_hPadding, p); }
void ZVireoControl::resetHorizontalPadding() { resetSide(m_hPadding); }
void ZVireoControl::setVerticalPadding(double p) { setSide(m_vPadding, p); }
void ZVireoControl::resetVerticalPadding() { resetSide(m_vPadding); }
void ZVireoControl::setTopPadding(double p) { setSide(m_top, p); }
void ZVireoControl::resetTopPadding() { resetSide(m_top); }
void ZVireoControl::setLeftPadding(double p) { setSide(m_left, p); }
void ZVireoControl::resetLeftPadding() { resetSide(m_left); }
void ZVireoControl::setRightPadding(double p) { setSide(m_right, p); }
void ZVireoControl::resetRightPadding() { resetSide(m_right); }
void ZVireoControl::setBottomPadding(double p) { setSide(m_bottom, p); }
void ZVireoControl::resetBottomPadding() { resetSide(m_bottom); }

void ZVireoControl::setSpacing(double s)
{
    // No relayout here: the base layout does not use spacing.
    zvAssign(this, m_spacing, s, SpacingChanged);
}

void ZVireoControl::resetSpacing()
{
    setSpacing(0);
}

// -- insets

namespace {
// Hands on the result of zvAssign, by which the inset setters decide whether to run the hook and
// the relayout.
template <class S>
bool assignInset(ZVireoControl *c, double &field, double v, S signal)
{
    return zvAssign(c, field, v, signal);
}
}  // namespace

// Insets shape only the background, so unlike the paddings they leave the available size alone.
void ZVireoControl::setTopInset(double v)
{
    if (assignInset(this, m_topInset, v, TopInsetChanged)) {
        insetChange();
        polish();
    }
}

void ZVireoControl::setLeftInset(double v)
{
    if (assignInset(this, m_leftInset, v, LeftInsetChanged)) {
        insetChange();
        polish();
    }
}

void ZVireoControl::setRightInset(double v)
{
    if (assignInset(this, m_rightInset, v, RightInsetChanged)) {
        insetChange();
        polish();
    }
}

void ZVireoControl::setBottomInset(double v)
{
    if (assignInset(this, m_bottomInset, v, BottomInsetChanged)) {
        insetChange();
        polish();
    }
}

void ZVireoControl::updateAvailableSize()
{
    // Paddings larger than the control give 0, not a negative size: width 30 with paddings 20 and
    // 15 would be -5 and becomes 0.
    const double w = std::max(0.0, width() - leftPadding() - rightPadding());
    const double h = std::max(0.0, height() - topPadding() - bottomPadding());
    zvAssign(this, m_availableWidth, w, AvailableWidthChanged);
    zvAssign(this, m_availableHeight, h, AvailableHeightChanged);
}

// -- managed items

void ZVireoControl::watchContent(ZVireoItem *item)
{
    // Drops the former item's connections first, so its size changes no longer reach this control.
    // A null item ends here with nothing watched.
    zvDisconnectAll(m_contentConnections);
    if (!item)
        return;
    auto update = [this] { updateImplicitContentSize(); };
    m_contentConnections.reserve(3);
    m_contentConnections.push_back(zvWatch(item, ZVireoItem::ImplicitWidthChanged, this, update));
    m_contentConnections.push_back(zvWatch(item, ZVireoItem::ImplicitHeightChanged, this, update));
    // When the item is destroyed from outside, the pointer is cleared before the size update,
    // which then finds no item and falls to 0. The placement record goes as well. This path sends
    // the signal but does not call contentItemChange().
    m_contentConnections.push_back(ZObject::connect(item, ZObject::DestroyedSignal, this, [this](ZVariant **) {
        m_contentConnections.clear();
        m_contentItem.clear();
        m_contentPlacement.reset();
        updateImplicitContentSize();
        zvNotify(this, ContentItemChanged);
    }));
}

void ZVireoControl::watchBackground(ZVireoItem *item)
{
    // Works like watchContent(), with the background's own connections, placement record and
    // implicit size.
    zvDisconnectAll(m_backgroundConnections);
    if (!item)
        return;
    auto update = [this] { updateImplicitBackgroundSize(); };
    m_backgroundConnections.reserve(3);
    m_backgroundConnections.push_back(zvWatch(item, ZVireoItem::ImplicitWidthChanged, this, update));
    m_backgroundConnections.push_back(zvWatch(item, ZVireoItem::ImplicitHeightChanged, this, update));
    m_backgroundConnections.push_back(ZObject::connect(item, ZObject::DestroyedSignal, this, [this](ZVariant **) {
        m_backgroundConnections.clear();
        m_background.clear();
        m_backgroundPlacement.reset();
        updateImplicitBackgroundSize();
        zvNotify(this, BackgroundChanged);
    }));
}

void ZVireoControl::setContentItem(ZVireoItem *item)
{
    ZVireoItem *old = m_contentItem.data();
    // Setting the same item again does nothing, and a control cannot become its own content.
    if (old == item || item == this)
        return;
    // The former item is detached, not deleted, and only if it is still a child here; an item that
    // has moved to another parent keeps that parent.
    if (old && old->parentItem() == this)
        old->setParentItem(nullptr);
    m_contentItem = item;
    // A new item needs a new ownership record before it is first placed by polish() below.
    m_contentPlacement.reset();
    if (item) {
        if (item->parentItem() != this)
            item->setParentItem(this);
        // Keeps the background below the content whichever of the two was set first.
        if (ZVireoItem *bg = m_background.data(); bg && bg->parentItem() == this)
            bg->stackBefore(item);
    }
    watchContent(item);
    updateImplicitContentSize();
    contentItemChange(item, old);
    zvNotify(this, ContentItemChanged);
    polish();
}

void ZVireoControl::setBackground(ZVireoItem *item)
{
    ZVireoItem *old = m_background.data();
    if (old == item || item == this)
        return;
    if (old && old->parentItem() == this)
        old->setParentItem(nullptr);
    m_background = item;
    m_backgroundPlacement.reset();
    if (item) {
        if (item->parentItem() != this)
            item->setParentItem(this);
        // The background is drawn below everything else of the control.
        const auto &kids = childItems();
        // By now the item is among the children itself, so when it is already the first there is
        // nothing to move.
        if (!kids.empty() && kids.front() != item)
            item->stackBefore(kids.front());
    }
    watchBackground(item);
    updateImplicitBackgroundSize();
    backgroundChange(item, old);
    zvNotify(this, BackgroundChanged);
    polish();
}

void ZVireoControl::updateImplicitContentSize()
{
    ZVireoItem *c = m_contentItem.data();
    // Without a content item both sizes are 0. Subclasses that measure something else override
    // this function and report through setImplicitContentSize().
    setImplicitContentSize(c ? c->implicitWidth() : 0, c ? c->implicitHeight() : 0);
}

void ZVireoControl::setImplicitContentSize(double w, double h)
{
    zvAssign(this, m_implicitContentWidth, w, ImplicitContentWidthChanged);
    zvAssign(this, m_implicitContentHeight, h, ImplicitContentHeightChanged);
}

void ZVireoControl::updateImplicitBackgroundSize()
{
    ZVireoItem *b = m_background.data();
    zvAssign(this, m_implicitBackgroundWidth, b ? b->implicitWidth() : 0.0, ImplicitBackgroundWidthChanged);
    zvAssign(this, m_implicitBackgroundHeight, b ? b->implicitHeight() : 0.0, ImplicitBackgroundHeightChanged);
}

// -- layout

void ZVireoControl::polish()
{
    // Before completion the request is dropped, not queued; componentComplete() makes up for it
    // with its own relayout(). Afterwards the layout runs synchronously, inside the setter that
    // asked for it.
    if (!isComponentComplete())
        return;
    relayout();
}

void ZVireoControl::relayout()
{
    resizeBackground();
    resizeContent();
}

ZVireoRect ZVireoControl::contentRect() const
{
    // Takes the cached available size, so updateAvailableSize() must have run since the last
    // change of size or padding.
    return {leftPadding(), topPadding(), availableWidth(), availableHeight()};
}

void ZVireoControl::resizeContent()
{
    // An item that was given another parent is still the contentItem but is no longer placed,
    // because its coordinates would belong to that other parent.
    if (ZVireoItem *c = m_contentItem.data(); c && c->parentItem() == this)
        m_contentPlacement.place(c, contentRect());
}

void ZVireoControl::resizeBackground()
{
    ZVireoItem *b = m_background.data();
    if (!b || b->parentItem() != this)
        return;
    // Negative insets let the background reach beyond the control: at width 100, left and right
    // insets of -4 give x = -4 and width 108. Insets that are too large stop at size 0.
    const ZVireoRect r{leftInset(), topInset(), std::max(0.0, width() - leftInset() - rightInset()),
                       std::max(0.0, height() - topInset() - bottomInset())};
    m_backgroundPlacement.place(b, r);
}

void ZVireoControl::geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry)
{
    ZVireoItem::geometryChange(newGeometry, oldGeometry);
    // A pure move changes nothing inside, since the children are placed relative to the control.
    if (zvSame(newGeometry.width, oldGeometry.width) && zvSame(newGeometry.height, oldGeometry.height))
        return;
    updateAvailableSize();
    polish();
}

void ZVireoControl::componentComplete()
{
    ZVireoItem::componentComplete();
    // Mirroring is settled before the final layout, so an override of relayout() already sees the
    // right value of isMirrored().
    updateMirrored();
    updateAvailableSize();
    // Calls relayout() directly for the first full layout; the setters that ran during
    // construction could not lay out.
    relayout();
}

// -- hooks

void ZVireoControl::contentItemChange(ZVireoItem *, ZVireoItem *) {}
// The base hooks are empty. The item, font, mirror and hover hooks run before their change signal
// is sent, while paddingChange() and focusChange() run after theirs, so code in an override must
// not assume that signal handlers have or have not run yet.
void ZVireoControl::backgroundChange(ZVireoItem *, ZVireoItem *) {}
void ZVireoControl::paddingChange() {}
void ZVireoControl::insetChange() {}
void ZVireoControl::mirrorChange() {}
void ZVireoControl::hoverChange() {}
void ZVireoControl::enabledChange() {}
void ZVireoControl::focusChange() {}
void ZVireoControl::fontChange() {}

// -- state

void ZVireoControl::setHovered(bool on)
{
    // With hover disabled a request to turn it on counts as off, so callers need not check
    // hoverEnabled themselves.
    if (on && !m_hoverEnabled)
        on = false;
    if (m_hovered == on)
        return;
    m_hovered = on;
    hoverChange();
    zvNotify(this, HoveredChanged);
}

void ZVireoControl::setHoverEnabled(bool on)
{
    if (m_hoverEnabled == on)
        return;
    // Stored before setHovered() is called below, which would otherwise still refuse to turn hover
    // on.
    m_hoverEnabled = on;
    setAcceptHoverEvents(on);
    zvNotify(this, HoverEnabledChanged);
    // Brings the state in line at once: disabling ends a current hover, and enabling under a
    // resting pointer starts one without waiting for the next event.
    if (!on)
        setHovered(false);
    else if (isUnderPointer())
        setHovered(true);
}

void ZVireoControl::setFocusPolicy(int policy)
{
    if (m_focusPolicy == policy)
        return;
    m_focusPolicy = policy;
    // Only the Tab bit matters here: StrongFocus (11 & 1 = 1) joins the Tab chain, ClickFocus (2 &
    // 1 = 0) does not.
    setActiveFocusOnTab((policy & TabFocus) != 0);
    zvNotify(this, FocusPolicyChanged);
}

void ZVireoControl::hoverEnterEvent(ZVireoPointerEvent *event)
{
    setHovered(isEnabled() && contains(event->position));
}

void ZVireoControl::hoverMoveEvent(ZVireoPointerEvent *event)
{
    // Tested again on each move, so hovered follows the pointer in and out of the area that
    // contains() accepts, and not just enter and leave.
    setHovered(isEnabled() && contains(event->position));
}

void ZVireoControl::hoverLeaveEvent(ZVireoPointerEvent *)
{
    setHovered(false);
}

void ZVireoControl::updateVisualFocus()
{
    const int r = focusReason();
    // Focus gained for any other reason, such as a mouse click, leaves visualFocus false even
    // though the control has active focus.
    const bool v = hasActiveFocus() && (r == ZVireo::TabFocusReason || r == ZVireo::BacktabFocusReason ||
                                        r == ZVireo::ShortcutFocusReason);
    if (m_visualFocus == v)
        return;
    m_visualFocus = v;
    zvNotify(this, VisualFocusChanged);
}

void ZVireoControl::itemChange(ItemChange change, ZVireoItem *item)
{
    ZVireoItem::itemChange(change, item);
    switch (change) {
    // visualFocus is updated first, so handlers of focusReasonChanged() and focusChange() already
    // see its new value. The reason is announced on every focus change, without a comparison.
    case ItemActiveFocusHasChanged:
        updateVisualFocus();
        zvNotify(this, FocusReasonChanged);
        focusChange();
        break;
    case ItemParentHasChanged:
        // Mirroring is inherited through the parents, so a move can change it for every control
        // below this one too.
        updateMirroredInSubtree(this);
        break;
    case ItemEnabledHasChanged:
        // Ends the hover without waiting for a leave event. Enabling the control again does not
        // restore it here; the next hover event does.
        if (!isEnabled())
            setHovered(false);
        enabledChange();
        break;
    case ItemVisibleHasChanged:
        if (!isVisible())
            setHovered(false);
        break;
    default: break;
    }
}

// -- mirroring

void ZVireoControl::updateMirrored()
{
    bool on = false;
    // Walks from the control to the root, and the nearest object that applies decides; without one
    // the result is false. If an ancestor is enabled with childrenInherit, a control without its
    // own object is mirrored, while one whose own object is disabled is not.
    for (const ZVireoItem *a = this; a; a = a->parentItem()) {
        // Passes false so that the lookup never creates attached objects on the items it passes.
        ZVireoLayoutMirroringAttached *att =
            ZVireoLayoutMirroringAttached::of(const_cast<ZVireoItem *>(a), false);
        if (!att)
            continue;
        // The control's own object decides whatever its childrenInherit says; that flag only
        // concerns the items below.
        if (a == this) {
            on = att->enabled();
            break;
        }
        // An ancestor that does not pass its setting on is skipped, and the search continues above
        // it.
        if (att->childrenInherit()) {
            on = att->enabled();
            break;
        }
    }
    if (m_mirrored == on)
        return;
    m_mirrored = on;
    mirrorChange();
    zvNotify(this, MirroredChanged);
    // For subclasses whose layout depends on the direction; the base rectangles do not use
    // m_mirrored.
    polish();
}

// Walks depth first with its own stack instead of recursion. The order of visits does not matter,
// because each control works out its value from its ancestors' attached objects and not from their
// mirrored state.
void ZVireoControl::updateMirroredInSubtree(ZVireoItem *root)
{
    if (!root)
        return;
    // A control's subtree is mostly small: the walk's stack starts in place and goes
    // on in a vector past sixteen items.
    ZVireoItem *inPlace[16];
    std::size_t placed = 0;
    std::vector<ZVireoItem *> more;
    auto push = [&](ZVireoItem *item) {
        // The array is filled only while the vector is empty, and the vector is emptied before the
        // array is touched again, so together they act as one stack. For a root with 20 children,
        // 16 go in place and 4 into the vector, and those 4 are taken first.
        if (more.empty() && placed < std::size(inPlace))
            inPlace[placed++] = item;
        else
            more.push_back(item);
    };
    push(root);
    while (placed || !more.empty()) {
        ZVireoItem *i;
        if (!more.empty()) {
            i = more.back();
            more.pop_back();
        } else {
            i = inPlace[--placed];
        }
        if (auto *c = zobject_cast<ZVireoControl>(i))
            c->updateMirrored();
        // Children of plain items are followed too, since controls may sit anywhere below them.
        for (ZVireoItem *k : i->childItems())
            push(k);
    }
}

// ---------------------------------------------------------------------------
// LayoutMirroring

ZVireoLayoutMirroringAttached::ZVireoLayoutMirroringAttached(ZObject *carrier) : ZObject(carrier) {}

ZObject *ZVireoLayoutMirroringAttached::create(ZObject *carrier)
{
    // The carrier becomes the parent of the new object, and changed() relies on that to find the
    // item again.
    return new ZVireoLayoutMirroringAttached(carrier);
}

ZVireoLayoutMirroringAttached *ZVireoLayoutMirroringAttached::of(ZObject *carrier, bool create)
{
    // A null carrier gives null even when create is true, so callers have to check the result.
    if (!carrier)
        return nullptr;
    return static_cast<ZVireoLayoutMirroringAttached *>(
        ZObject::attachedObject(carrier, &staticMetaObject, &ZVireoLayoutMirroringAttached::create, create));
}

void ZVireoLayoutMirroringAttached::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    zvNotify(this, EnabledChanged);
    // Runs after the value is stored, since the walk reads it back through enabled().
    changed();
}

void ZVireoLayoutMirroringAttached::setChildrenInherit(bool on)
{
    if (m_childrenInherit == on)
        return;
    m_childrenInherit = on;
    zvNotify(this, ChildrenInheritChanged);
    changed();
}

void ZVireoLayoutMirroringAttached::changed()
{
    // Refreshes the whole subtree even when childrenInherit is false, because controls that
    // followed until now have to drop the setting. A carrier that is not a ZVireoItem casts to
    // null, and the walk then returns at once.
    ZVireoControl::updateMirroredInSubtree(zobject_cast<ZVireoItem>(parent()));
}
