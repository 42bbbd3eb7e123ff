/*
 * Keeps scroll bars and indicators in step with a flickable, in both directions. The flickable's
 * visible area supplies size and position as fractions of the content, from which the visual size
 * and position of the handle are derived. Presses, drags and steps on a bar go through moveTo(),
 * whose Moved signal makes the attachment write the content offset. Position changes coming from
 * the flickable use setPosition() and emit no Moved, so they are not written back. The attached
 * objects hold one bar per orientation and leave the wiring and placing to a shared
 * ZVireoScrollAttachment.
 */
#include "zvireoscrollbar.h"

#include "zvireopane.h"
#include "zvireotemplateshelpers.h"

#include <zvireoflickable.h>

#include <algorithm>
#include <cmath>

namespace {
using SI = ZVireoScrollIndicator;
constexpr ZMetaMethodData kIndicatorMethods[] = {
    zvSignal("sizeChanged()"),        zvSignal("positionChanged()"),    zvSignal("activeChanged()"),
    zvSignal("orientationChanged()"), zvSignal("horizontalChanged()"),  zvSignal("verticalChanged()"),
    zvSignal("minimumSizeChanged()"), zvSignal("visualSizeChanged()"),  zvSignal("visualPositionChanged()"),
};
// Entries with a getter alone are read-only for documents: horizontal and vertical derive from the
// orientation, and the two visual values from size, position and minimumSize.
constexpr ZMetaPropertyData kIndicatorProperties[] = {
    zvProperty<&SI::size, &SI::setSize>("size", SI::SizeChanged),
    zvProperty<&SI::position, &SI::setPosition>("position", SI::PositionChanged),
    zvProperty<&SI::isActive, &SI::setActive>("active", SI::ActiveChanged),
    zvProperty<&SI::orientation, &SI::setOrientation>("orientation", SI::OrientationChanged),
    zvProperty<&SI::isHorizontal>("horizontal", SI::HorizontalChanged),
    zvProperty<&SI::isVertical>("vertical", SI::VerticalChanged),
    zvProperty<&SI::minimumSize, &SI::setMinimumSize>("minimumSize", SI::MinimumSizeChanged),
    zvProperty<&SI::visualSize>("visualSize", SI::VisualSizeChanged),
    zvProperty<&SI::visualPosition>("visualPosition", SI::VisualPositionChanged),
};
constexpr ZClassInfoData kIndicatorInfo[] = {{"ZML.Element", "ScrollIndicator"}};

using SB = ZVireoScrollBar;
constexpr ZMetaMethodData kBarMethods[] = {
    zvSignal("pressedChanged()"), zvSignal("interactiveChanged()"), zvSignal("policyChanged()"),
    zvSignal("stepSizeChanged()"), zvSignal("moved()"),
    zvMethod<&SB::increase>("increase()"), zvMethod<&SB::decrease>("decrease()"),
};
// Keys and values are matched by index, so both arrays must keep the same order and length. The
// numbers are also the ones that setPolicy() names when it refuses a value.
const char *const kPolicyKeys[] = {"AsNeeded", "AlwaysOff", "AlwaysOn"};
const int kPolicyValues[] = {0, 1, 2};
constexpr ZMetaEnumData kBarEnums[] = {zvEnum("Policy", kPolicyKeys, kPolicyValues)};
constexpr ZMetaPropertyData kBarProperties[] = {
    zvProperty<&SB::isPressed>("pressed", SB::PressedChanged),
    zvProperty<&SB::isInteractive, &SB::setInteractive>("interactive", SB::InteractiveChanged),
    zvProperty<&SB::policy, &SB::setPolicy>("policy", SB::PolicyChanged),
    zvProperty<&SB::stepSize, &SB::setStepSize>("stepSize", SB::StepSizeChanged),
};
constexpr ZClassInfoData kBarInfo[] = {{"ZML.Element", "ScrollBar"}};

using BA = ZVireoScrollBarAttached;
// Both attached classes register this one table, so a signal added here appears on both of them.
constexpr ZMetaMethodData kBarAttachedMethods[] = {zvSignal("horizontalChanged()"), zvSignal("verticalChanged()")};
constexpr ZMetaPropertyData kBarAttachedProperties[] = {
    zvProperty<&BA::horizontal, &BA::setHorizontal>("horizontal", BA::HorizontalChanged, "ZVireoScrollBar*"),
    zvProperty<&BA::vertical, &BA::setVertical>("vertical", BA::VerticalChanged, "ZVireoScrollBar*"),
};
using IA = ZVireoScrollIndicatorAttached;
constexpr ZMetaPropertyData kIndicatorAttachedProperties[] = {
    zvProperty<&IA::horizontal, &IA::setHorizontal>("horizontal", IA::HorizontalChanged, "ZVireoScrollIndicator*"),
    zvProperty<&IA::vertical, &IA::setVertical>("vertical", IA::VerticalChanged, "ZVireoScrollIndicator*"),
};
constexpr ZClassInfoData kAttachedInfo[] = {{"ZML.Element", "anonymous"}};

double clamp01(double v)
{
    // Written as a negated comparison so that NaN, which fails every comparison, ends up as 0
    // along with the negative values.
    if (!(v >= 0))
        return 0;
    return std::min(1.0, v);
}
}  // namespace

ZVIREO_META_OBJECT(ZVireoScrollIndicator, ZVireoControl, kIndicatorInfo, zvNone, kIndicatorMethods,
                   kIndicatorProperties)
ZVIREO_META_OBJECT(ZVireoScrollBar, ZVireoScrollIndicator, kBarInfo, kBarEnums, kBarMethods, kBarProperties)
ZVIREO_META_OBJECT(ZVireoScrollBarAttached, ZObject, kAttachedInfo, zvNone, kBarAttachedMethods,
                   kBarAttachedProperties)
ZVIREO_META_OBJECT(ZVireoScrollIndicatorAttached, ZObject, kAttachedInfo, zvNone, kBarAttachedMethods,
                   kIndicatorAttachedProperties)

// ---------------------------------------------------------------------------
// ScrollIndicator

ZVireoScrollIndicator::ZVireoScrollIndicator(ZVireoItem *parent) : ZVireoControl(parent) {}

double ZVireoScrollIndicator::visualSize() const
{
    // The handle never gets shorter than the minimum size nor longer than the whole track: size
    // 0.05 with minimum 0.1 shows as 0.1, and size 1.5 shows as 1.
    return std::min(1.0, std::max(m_size, m_minimumSize));
}

// Maps the logical position to where the handle is drawn, as a fraction of the track. The two
// differ when the minimum size enlarges the handle or when a horizontal bar is mirrored.
double ZVireoScrollIndicator::visualPosition() const
{
    double p = m_position;
    const double vs = visualSize();
    // An enlarged handle has less room to travel, so the range 0 to 1 − size is squeezed into 0 to
    // 1 − minimumSize. With size 0.05 and minimum 0.1, the end position 0.95 becomes 0.95 / 0.95 ×
    // 0.9 = 0.9, and the handle ends exactly at 1. The size < 1 test keeps the divisor above zero.
    if (m_minimumSize > m_size && m_size < 1)
        p = p / (1.0 - m_size) * (1.0 - m_minimumSize);
    // Mirroring measures from the other end and takes off the handle's length, because the result
    // is still the handle's left edge: position 0.2 with size 0.3 gives 0.5.
    if (isHorizontal() && isMirrored())
        p = 1.0 - p - vs;
    return p;
}

// Callers read the visual values before they change a field and pass them in here, where they are
// compared with the fresh ones. One change can move both values, as a new size also shifts the
// position of an enlarged handle.
void ZVireoScrollIndicator::visualChanged(double oldSize, double oldPosition)
{
    if (!zvSame(oldSize, visualSize()))
        zvNotify(this, VisualSizeChanged);
    if (!zvSame(oldPosition, visualPosition()))
        zvNotify(this, VisualPositionChanged);
    polish();
}

void ZVireoScrollIndicator::setSize(double s)
{
    // NaN and negative sizes become 0. Sizes above 1 are stored as given, so code that computes 1
    // − size has to cap the size first.
    if (!(s >= 0))
        s = 0;
    const double vs = visualSize(), vp = visualPosition();
    if (zvAssign(this, m_size, s, SizeChanged))
        visualChanged(vs, vp);
}

void ZVireoScrollIndicator::setPosition(double p)
{
    // Only NaN is turned away. Positions below 0 or beyond 1 − size are kept, unlike in moveTo(),
    // which limits what the user can reach.
    if (std::isnan(p))
        return;
    const double vs = visualSize(), vp = visualPosition();
    if (zvAssign(this, m_position, p, PositionChanged))
        visualChanged(vs, vp);
}

void ZVireoScrollIndicator::setMinimumSize(double s)
{
    s = clamp01(s);
    const double vs = visualSize(), vp = visualPosition();
    if (zvAssign(this, m_minimumSize, s, MinimumSizeChanged))
        visualChanged(vs, vp);
}

void ZVireoScrollIndicator::setActive(bool on)
{
    zvAssign(this, m_active, on, ActiveChanged);
}

bool ZVireoScrollIndicator::setOrientation(int o)
{
    if (o != Horizontal && o != Vertical)
        return zvRefuse(this, "orientation", o, "Zu.Horizontal 1, Zu.Vertical 2");
    if (m_orientation == o)
        return true;
    // Taken before the orientation changes, since a mirrored bar has a different visual position
    // when horizontal than when vertical.
    const double vs = visualSize(), vp = visualPosition();
    m_orientation = o;
    zvNotify(this, OrientationChanged);
    zvNotify(this, HorizontalChanged);
    zvNotify(this, VerticalChanged);
    visualChanged(vs, vp);
    return true;
}

void ZVireoScrollIndicator::mirrorChange()
{
    ZVireoControl::mirrorChange();
    // Mirroring affects the visual position of horizontal bars only, so a vertical one has nothing
    // to announce.
    if (isHorizontal())
        zvNotify(this, VisualPositionChanged);
}

void ZVireoScrollIndicator::setContentMoving(bool on)
{
    if (m_contentMoving == on)
        return;
    m_contentMoving = on;
    updateActive();
}

// The active state is recomputed from content movement and input together, so a bar stays active
// while either lasts. A value written through setActive() holds only until the next call of this.
void ZVireoScrollIndicator::updateActive()
{
    setActive(m_contentMoving || activeByInput());
}

// Lays the handle over its share of the content rectangle. For a vertical bar with 200 of height,
// visual position 0.5 and visual size 0.25, the handle starts 100 down and is 50 high.
void ZVireoScrollIndicator::resizeContent()
{
    ZVireoItem *c = contentItem();
    // A content item that has been given another parent is not this bar's to lay out.
    if (!c || c->parentItem() != this)
        return;
    ZVireoRect r = contentRect();
    if (isVertical()) {
        r.y += visualPosition() * r.height;
        r.height *= visualSize();
    } else {
        r.x += visualPosition() * r.width;
        r.width *= visualSize();
    }
    contentPlacement().place(c, r);
}

// ---------------------------------------------------------------------------
// ScrollBar

ZVireoScrollBar::ZVireoScrollBar(ZVireoItem *parent) : ZVireoScrollIndicator(parent)
{
    setAcceptedMouseButtons(ZVireo::LeftButton);
}

void ZVireoScrollBar::setInteractive(bool on)
{
    if (!zvAssign(this, m_interactive, on, InteractiveChanged))
        return;
    setAcceptedMouseButtons(on ? ZVireo::LeftButton : ZVireo::NoButton);
    // Ends a drag in progress, because mouseMoveEvent() acts only while the bar is pressed. The
    // updateActive() below is still needed for a bar that was merely hovered.
    if (!on)
        setPressed(false);
    updateActive();
}

bool ZVireoScrollBar::setPolicy(int p)
{
    if (p != AsNeeded && p != AlwaysOff && p != AlwaysOn)
        return zvRefuse(this, "policy", p, "AsNeeded 0, AlwaysOff 1, AlwaysOn 2");
    zvAssign(this, m_policy, p, PolicyChanged);
    return true;
}

void ZVireoScrollBar::setStepSize(double s)
{
    zvAssign(this, m_stepSize, s, StepSizeChanged);
}

// The route for user-driven changes: clicks, drags, increase() and decrease(). It limits the
// position to 0 to 1 − size, so a bar of size 0.25 stops at 0.75, and a bar of size 1 or more
// stays at 0.
void ZVireoScrollBar::moveTo(double p)
{
    p = std::max(0.0, std::min(p, 1.0 - std::min(1.0, size())));
    // A move that changes nothing, such as a step at the end of the track, emits no Moved.
    if (zvSame(p, position()))
        return;
    // The position is stored before Moved goes out, because the attachment's handler reads
    // position() to compute the content offset.
    setPosition(p);
    zvNotify(this, Moved);
}

void ZVireoScrollBar::increase()
{
    // A step size of zero or less counts as unset and falls back to a tenth of the content.
    moveTo(position() + (m_stepSize > 0 ? m_stepSize : 0.1));
}

void ZVireoScrollBar::decrease()
{
    moveTo(position() - (m_stepSize > 0 ? m_stepSize : 0.1));
}

bool ZVireoScrollBar::activeByInput() const
{
    return m_interactive && (isHovered() || m_pressed);
}

void ZVireoScrollBar::hoverChange()
{
    // Hovering is one of the inputs of activeByInput(), so the active state has to be worked out
    // again on every hover change.
    ZVireoScrollIndicator::hoverChange();
    updateActive();
}

void ZVireoScrollBar::setPressed(bool on)
{
    if (zvAssign(this, m_pressed, on, PressedChanged))
        updateActive();
}

// The point's place along the bar, as a fraction of the available length.
double ZVireoScrollBar::along(const ZVireoPoint &p) const
{
    const ZVireoRect r = contentRect();
    // An empty content rectangle gives 0 rather than a division by zero. The result is not limited
    // to 0 to 1: a drag beyond the ends of the bar goes outside that range, and moveTo() does the
    // limiting.
    double f = isVertical() ? (r.height > 0 ? (p.y - r.y) / r.height : 0) : (r.width > 0 ? (p.x - r.x) / r.width : 0);
    // Turns the fraction round so that it grows with position() on a mirrored bar too, which lets
    // press and drag share one calculation.
    if (isHorizontal() && isMirrored())
        f = 1.0 - f;
    return f;
}

void ZVireoScrollBar::mousePressEvent(ZVireoPointerEvent *event)
{
    if (!m_interactive) {
        // Declines the press, so that a bar that is not interactive does not claim it.
        event->accepted = false;
        return;
    }
    setPressed(true);
    const double a = along(event->position);
    const double vs = visualSize();
    double start = visualPosition();
    // Undoes the mirroring in visualPosition(), since along() already counts from the mirrored end
    // and both must use the same direction to be compared.
    if (isHorizontal() && isMirrored())
        start = 1.0 - start - vs;
    if (a < start || a > start + vs) {
        // On the track: the handle's middle goes to the press point.
        const double denom = 1.0 - vs;
        // Converts from handle travel to position range. With size 0.05, visual size 0.1 and a
        // press at 0.5, the target is (0.5 − 0.05) / 0.9 × 0.95 = 0.475, which draws the handle
        // from 0.45 to 0.55. A handle that fills the track has no travel, hence 0.
        const double target = denom > 0 ? (a - vs / 2) / denom * (1.0 - std::min(1.0, size())) : 0;
        moveTo(target);
    }
    // Recorded after a possible jump, so that a drag following a track press goes on from the new
    // position.
    m_pressAlong = a;
    m_pressPosition = position();
}

void ZVireoScrollBar::mouseMoveEvent(ZVireoPointerEvent *event)
{
    if (!m_pressed)
        return;
    const double vs = visualSize();
    const double delta = along(event->position) - m_pressAlong;
    // The handle travels over 1 − visualSize; the position over 1 − size.
    const double scale = vs < 1 ? (1.0 - std::min(1.0, size())) / (1.0 - vs) : 0;
    // Works from the position at the press rather than from the last move, so limiting at an end
    // leaves no drift: the handle meets the pointer again when it comes back.
    moveTo(m_pressPosition + delta * scale);
}

void ZVireoScrollBar::mouseReleaseEvent(ZVireoPointerEvent *event)
{
    // The final pointer position is applied first, because mouseMoveEvent() ignores a bar that is
    // no longer pressed.
    mouseMoveEvent(event);
    setPressed(false);
}

void ZVireoScrollBar::mouseUngrabEvent()
{
    // Losing the grab ends the drag but leaves the position where the last move put it.
    setPressed(false);
}

// ---------------------------------------------------------------------------
// Attachment

ZVireoScrollAttachment::ZVireoScrollAttachment(ZObject *owner, ZObject *carrier) : m_owner(owner), m_carrier(carrier)
{
    // A scroll view can get a different flickable with a new content item, so everything is hooked
    // up again then. This connection is kept apart from the flickable's, which rehook() drops each
    // time.
    if (auto *view = zobject_cast<ZVireoScrollView>(carrier))
        m_carrierConnections.push_back(zvWatch(view, ZVireoControl::ContentItemChanged, owner, [this] { rehook(); }));
    rehook();
}

// The handlers capture this object while their context is the owner, so they are cut here before
// any of them could run on a destroyed attachment.
ZVireoScrollAttachment::~ZVireoScrollAttachment()
{
    zvDisconnectAll(m_carrierConnections);
    zvDisconnectAll(m_flickableConnections);
    for (Slot &s : m_slots)
        zvDisconnectAll(s.connections);
}

ZVireoFlickable *ZVireoScrollAttachment::flickable() const
{
    if (auto *view = zobject_cast<ZVireoScrollView>(m_carrier))
        return view->flickable();
    return zobject_cast<ZVireoFlickable>(m_carrier);
}

// Slot 1 is the vertical bar and slot 0 the horizontal one; the other methods index the slots the
// same way.
ZVireoScrollIndicator *ZVireoScrollAttachment::get(int orientation) const
{
    return m_slots[orientation == ZVireoScrollIndicator::Vertical ? 1 : 0].bar.data();
}

// Returns whether the bar changed, which the attached objects use to decide on their signal. A
// null bar empties the slot.
bool ZVireoScrollAttachment::set(int orientation, ZVireoScrollIndicator *bar)
{
    Slot &s = m_slots[orientation == ZVireoScrollIndicator::Vertical ? 1 : 0];
    if (s.bar.data() == bar)
        return false;
    zvDisconnectAll(s.connections);
    // The old bar gets no more updates from the flickable, so without this it would stay active if
    // it were replaced during a scroll.
    if (ZVireoScrollIndicator *old = s.bar.data())
        old->setContentMoving(false);
    s.bar = bar;
    // Drops the placement state built up for the previous bar before hook() places the new one.
    s.placement.reset();
    hook(orientation);
    return true;
}

// Follows the current flickable: old connections go first, then its visible area, movement and
// size are watched. Both bars are hooked again at the end, so that they take up its values at
// once.
void ZVireoScrollAttachment::rehook()
{
    zvDisconnectAll(m_flickableConnections);
    m_flickable = flickable();
    if (ZVireoFlickable *f = m_flickable.data()) {
        m_flickableConnections.push_back(zvWatch(f->visibleArea(), ZVireoVisibleArea::Changed, m_owner, [this] {
            sync(ZVireoScrollIndicator::Horizontal);
            sync(ZVireoScrollIndicator::Vertical);
        }));
        m_flickableConnections.push_back(zvWatch(f, ZVireoFlickable::MovingChanged, m_owner, [this] {
            sync(ZVireoScrollIndicator::Horizontal);
            sync(ZVireoScrollIndicator::Vertical);
        }));
        auto placeBoth = [this] {
            place(ZVireoScrollIndicator::Horizontal);
            place(ZVireoScrollIndicator::Vertical);
        };
        m_flickableConnections.push_back(zvWatch(f, ZVireoItem::WidthChanged, m_owner, placeBoth));
        m_flickableConnections.push_back(zvWatch(f, ZVireoItem::HeightChanged, m_owner, placeBoth));
    }
    hook(ZVireoScrollIndicator::Horizontal);
    hook(ZVireoScrollIndicator::Vertical);
}

void ZVireoScrollAttachment::hook(int orientation)
{
    Slot &s = m_slots[orientation == ZVireoScrollIndicator::Vertical ? 1 : 0];
    // Runs both for a new bar and for a new flickable, so earlier connections are removed to avoid
    // handling each signal twice.
    zvDisconnectAll(s.connections);
    ZVireoScrollIndicator *bar = s.bar.data();
    if (!bar)
        return;
    bar->setOrientation(orientation);
    if (auto *sb = zobject_cast<ZVireoScrollBar>(bar)) {
        // The handler holds a guarded pointer and looks the flickable up when it runs, so it does
        // nothing once either of them is gone.
        ZPointer<ZObject> guard(sb);
        s.connections.push_back(zvWatch(sb, ZVireoScrollBar::Moved, m_owner, [this, guard, orientation] {
            auto *b = zobject_cast<ZVireoScrollBar>(guard.data());
            ZVireoFlickable *f = m_flickable.data();
            if (!b || !f)
                return;
            if (orientation == ZVireoScrollIndicator::Vertical)
                f->setContentY(b->position() * f->effectiveContentHeight());
            else
                f->setContentX(b->position() * f->effectiveContentWidth());
        }));
    }
    // The implicit size is watched because the bar is aligned to the far edge by its own
    // thickness, and the parent because place() handles only bars that are children of the
    // flickable.
    s.connections.push_back(zvWatch(bar, ZVireoItem::ParentChanged, m_owner, [this, orientation] { place(orientation); }));
    s.connections.push_back(zvWatch(bar, ZVireoItem::ImplicitWidthChanged, m_owner, [this, orientation] { place(orientation); }));
    s.connections.push_back(zvWatch(bar, ZVireoItem::ImplicitHeightChanged, m_owner, [this, orientation] { place(orientation); }));
    place(orientation);
    sync(orientation);
}

// Carries the flickable's state to one bar. It goes through setPosition(), which emits no Moved,
// so the content is not written back in response.
void ZVireoScrollAttachment::sync(int orientation)
{
    ZVireoScrollIndicator *bar = get(orientation);
    ZVireoFlickable *f = m_flickable.data();
    if (!bar || !f)
        return;
    const ZVireoVisibleArea *area = f->visibleArea();
    if (orientation == ZVireoScrollIndicator::Vertical) {
        bar->setSize(area->heightRatio());
        bar->setPosition(area->yPosition());
    } else {
        bar->setSize(area->widthRatio());
        bar->setPosition(area->xPosition());
    }
    bar->setContentMoving(f->moving());
}

void ZVireoScrollAttachment::place(int orientation)
{
    // Only bars of a plain flickable are placed: a scroll view's document places its own.
    ZVireoFlickable *f = m_flickable.data();
    Slot &s = m_slots[orientation == ZVireoScrollIndicator::Vertical ? 1 : 0];
    ZVireoScrollIndicator *bar = s.bar.data();
    if (!f || !bar || zobject_cast<ZVireoScrollView>(m_carrier))
        return;
    // A bar without a parent is adopted by the flickable. The parent change may call place() again
    // through hook()'s connection; that nested call finds the parent set and goes straight to the
    // geometry.
    if (!bar->parentItem())
        bar->setParentItem(f);
    // A bar that was given some other parent keeps the geometry it has there, though its size and
    // position values are still synchronised.
    if (bar->parentItem() != f)
        return;
    if (orientation == ZVireoScrollIndicator::Vertical) {
        // Puts the vertical bar at the right edge over the full height: in a flickable 300 wide, a
        // bar 10 wide goes to x 290. The horizontal bar lies along the bottom in the same way.
        s.placement.placeMember(bar, ZVireoPlacement::X, f->width() - bar->width());
        s.placement.placeMember(bar, ZVireoPlacement::Y, 0);
        s.placement.placeMember(bar, ZVireoPlacement::Height, f->height());
    } else {
        s.placement.placeMember(bar, ZVireoPlacement::X, 0);
        s.placement.placeMember(bar, ZVireoPlacement::Y, f->height() - bar->height());
        s.placement.placeMember(bar, ZVireoPlacement::Width, f->width());
    }
}

// ---------------------------------------------------------------------------
// Attached objects

ZVireoScrollBarAttached::ZVireoScrollBarAttached(ZObject *carrier) : ZObject(carrier), m_attachment(this, carrier) {}

ZObject *ZVireoScrollBarAttached::create(ZObject *carrier)
{
    return new ZVireoScrollBarAttached(carrier);
}

ZVireoScrollBar *ZVireoScrollBarAttached::horizontal() const
{
    // The cast holds because this class's setters put only ZVireoScrollBar objects into the
    // attachment, which itself stores the indicator base type.
    return static_cast<ZVireoScrollBar *>(m_attachment.get(ZVireoScrollIndicator::Horizontal));
}

void ZVireoScrollBarAttached::setHorizontal(ZVireoScrollBar *bar)
{
    // The signal is sent only when the attachment reports a real change, and by then the new bar
    // is already hooked, placed and synchronised.
    if (m_attachment.set(ZVireoScrollIndicator::Horizontal, bar))
        zvNotify(this, HorizontalChanged);
}

ZVireoScrollBar *ZVireoScrollBarAttached::vertical() const
{
    return static_cast<ZVireoScrollBar *>(m_attachment.get(ZVireoScrollIndicator::Vertical));
}

void ZVireoScrollBarAttached::setVertical(ZVireoScrollBar *bar)
{
    if (m_attachment.set(ZVireoScrollIndicator::Vertical, bar))
        zvNotify(this, VerticalChanged);
}

// The ZObject base is built before the attachment, whose constructor already uses this object as
// the context of its connections.
ZVireoScrollIndicatorAttached::ZVireoScrollIndicatorAttached(ZObject *carrier)
    : ZObject(carrier), m_attachment(this, carrier)
{
}

ZObject *ZVireoScrollIndicatorAttached::create(ZObject *carrier)
{
    return new ZVireoScrollIndicatorAttached(carrier);
}

ZVireoScrollIndicator *ZVireoScrollIndicatorAttached::horizontal() const
{
    return m_attachment.get(ZVireoScrollIndicator::Horizontal);
}

void ZVireoScrollIndicatorAttached::setHorizontal(ZVireoScrollIndicator *indicator)
{
    if (m_attachment.set(ZVireoScrollIndicator::Horizontal, indicator))
        zvNotify(this, HorizontalChanged);
}

ZVireoScrollIndicator *ZVireoScrollIndicatorAttached::vertical() const
{
    return m_attachment.get(ZVireoScrollIndicator::Vertical);
}

void ZVireoScrollIndicatorAttached::setVertical(ZVireoScrollIndicator *indicator)
{
    if (m_attachment.set(ZVireoScrollIndicator::Vertical, indicator))
        zvNotify(this, VerticalChanged);
}
