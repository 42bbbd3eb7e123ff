/*
 * Keeps the value of a slider, a two-handled range slider and a dial in step with its position
 * between the `from` and `to` ends, and publishes the three to markup through the tables at the
 * top. A pointer event becomes a position by `positionAt()`, then a value by the value-range
 * functions, snapped and stored according to the snap mode and `live`. Keys and the step methods
 * go the other way: they set a value and the position follows. The slider and the dial share one
 * set of pointer and step templates, while the range slider routes its input to one of two nodes
 * that limit each other. Values are not clamped until `componentComplete()`, because markup may
 * assign the value before its range.
 */
#include "zvireoslider.h"

#include "zvireovaluerange.h"

#include <zglobal.h>

#include <algorithm>
#include <cmath>

namespace R = ZVireoValueRange;

// ---------------------------------------------------------------------------
// Meta-objects

namespace {
// Each key array pairs with the value array below it by index, so an entry added to one needs its
// partner at the same place in the other. `setSnapMode()` also relies on these values having no
// gaps.
const char *const kSnapKeys[] = {"NoSnap", "SnapAlways", "SnapOnRelease"};
const int kSnapValues[] = {0, 1, 2};
const char *const kOrientationKeys[] = {"Horizontal", "Vertical"};
const int kOrientationValues[] = {1, 2};
constexpr ZMetaEnumData kSliderEnums[] = {zvEnum("SnapMode", kSnapKeys, kSnapValues),
                                          zvEnum("Orientation", kOrientationKeys, kOrientationValues)};

using VC = ZVireoValueControl;
// `moved()` is declared on the shared base, so the slider, the range slider and the dial all
// report input through it. A range slider node is not derived from this class and declares its
// own.
constexpr ZMetaMethodData kValueMethods[] = {
    zvSignal("fromChanged()"),    zvSignal("toChanged()"),   zvSignal("stepSizeChanged()"),
    zvSignal("snapModeChanged()"), zvSignal("pressedChanged()"), zvSignal("liveChanged()"),
    zvSignal("moved()"),
};
// `pressed` is given no setter here because only the pointer handlers change it.
constexpr ZMetaPropertyData kValueProperties[] = {
    zvProperty<&VC::from, &VC::setFrom>("from", VC::FromChanged),
    zvProperty<&VC::to, &VC::setTo>("to", VC::ToChanged),
    zvProperty<&VC::stepSize, &VC::setStepSize>("stepSize", VC::StepSizeChanged),
    zvProperty<&VC::snapMode, &VC::setSnapMode>("snapMode", VC::SnapModeChanged, "SnapMode"),
    zvProperty<&VC::isPressed>("pressed", VC::PressedChanged),
    zvProperty<&VC::live, &VC::setLive>("live", VC::LiveChanged),
};
// Serves both the value control and the range slider node, which get no element name of their own,
// unlike the three controls.
constexpr ZClassInfoData kAnonymous[] = {{"ZML.Element", "anonymous"}};

using SL = ZVireoSlider;
constexpr ZMetaMethodData kSliderMethods[] = {
    zvSignal("valueChanged()"),
    zvSignal("positionChanged()"),
    zvSignal("visualPositionChanged()"),
    zvSignal("orientationChanged()"),
    zvSignal("handleChanged()"),
    zvSignal("implicitHandleWidthChanged()"),
    zvSignal("implicitHandleHeightChanged()"),
    zvMethod<&SL::increase>("increase()"),
    zvMethod<&SL::decrease>("decrease()"),
    zvMethod<&SL::valueAt>("valueAt(double)", "position", "double"),
};
// `horizontal` and `vertical` are derived from `orientation` and stored nowhere, so they name its
// change signal instead of having one each. `position` and `visualPosition` have no setter: they
// follow the value or the pointer.
constexpr ZMetaPropertyData kSliderProperties[] = {
    zvProperty<&SL::value, &SL::setValue>("value", SL::ValueChanged),
    zvProperty<&SL::position>("position", SL::PositionChanged),
    zvProperty<&SL::visualPosition>("visualPosition", SL::VisualPositionChanged),
    zvProperty<&SL::orientation, &SL::setOrientation>("orientation", SL::OrientationChanged, "Orientation"),
    zvPropertyWithBaseSignal<&SL::isHorizontal>("horizontal", "orientationChanged"),
    zvPropertyWithBaseSignal<&SL::isVertical>("vertical", "orientationChanged"),
    zvProperty<&SL::handle, &SL::setHandle>("handle", SL::HandleChanged, "ZVireoItem*"),
    zvProperty<&SL::implicitHandleWidth>("implicitHandleWidth", SL::ImplicitHandleWidthChanged),
    zvProperty<&SL::implicitHandleHeight>("implicitHandleHeight", SL::ImplicitHandleHeightChanged),
};
constexpr ZClassInfoData kSliderInfo[] = {{"ZML.Element", "Slider"}};

using RN = ZVireoRangeSliderNode;
constexpr ZMetaMethodData kNodeMethods[] = {
    zvSignal("valueChanged()"),
    zvSignal("positionChanged()"),
    zvSignal("visualPositionChanged()"),
    zvSignal("handleChanged()"),
    zvSignal("pressedChanged()"),
    zvSignal("hoveredChanged()"),
    zvSignal("implicitHandleWidthChanged()"),
    zvSignal("implicitHandleHeightChanged()"),
    zvSignal("moved()"),
    zvMethod<&RN::increase>("increase()"),
    zvMethod<&RN::decrease>("decrease()"),
};
constexpr ZMetaPropertyData kNodeProperties[] = {
    zvProperty<&RN::value, &RN::setValue>("value", RN::ValueChanged),
    zvProperty<&RN::position>("position", RN::PositionChanged),
    zvProperty<&RN::visualPosition>("visualPosition", RN::VisualPositionChanged),
    zvProperty<&RN::handle, &RN::setHandle>("handle", RN::HandleChanged, "ZVireoItem*"),
    zvProperty<&RN::isPressed>("pressed", RN::PressedChanged),
    zvProperty<&RN::isHovered>("hovered", RN::HoveredChanged),
    zvProperty<&RN::implicitHandleWidth>("implicitHandleWidth", RN::ImplicitHandleWidthChanged),
    zvProperty<&RN::implicitHandleHeight>("implicitHandleHeight", RN::ImplicitHandleHeightChanged),
};

using RS = ZVireoRangeSlider;
constexpr ZMetaMethodData kRangeMethods[] = {
    zvSignal("orientationChanged()"),
    zvMethod<&RS::setValues>("setValues(double,double)", "firstValue,secondValue"),
    zvMethod<&RS::valueAt>("valueAt(double)", "position", "double"),
};
// `first` and `second` are constants because both nodes are made in the constructor and never
// replaced. Bindings may hold on to them, and changes are signalled by the nodes themselves.
constexpr ZMetaPropertyData kRangeProperties[] = {
    zvConstant<&RS::first>("first", "ZVireoRangeSliderNode*"),
    zvConstant<&RS::second>("second", "ZVireoRangeSliderNode*"),
    zvProperty<&RS::orientation, &RS::setOrientation>("orientation", RS::OrientationChanged, "Orientation"),
    zvPropertyWithBaseSignal<&RS::isHorizontal>("horizontal", "orientationChanged"),
    zvPropertyWithBaseSignal<&RS::isVertical>("vertical", "orientationChanged"),
};
constexpr ZClassInfoData kRangeInfo[] = {{"ZML.Element", "RangeSlider"}};

using DI = ZVireoDial;
constexpr ZMetaMethodData kDialMethods[] = {
    zvSignal("valueChanged()"), zvSignal("positionChanged()"), zvSignal("angleChanged()"),
    zvSignal("handleChanged()"), zvSignal("wrapChanged()"),
    zvMethod<&DI::increase>("increase()"), zvMethod<&DI::decrease>("decrease()"),
};
constexpr ZMetaPropertyData kDialProperties[] = {
    zvProperty<&DI::value, &DI::setValue>("value", DI::ValueChanged),
    zvProperty<&DI::position>("position", DI::PositionChanged),
    zvProperty<&DI::angle>("angle", DI::AngleChanged),
    zvConstant<&DI::startAngle>("startAngle"),
    zvConstant<&DI::endAngle>("endAngle"),
    zvProperty<&DI::wrap, &DI::setWrap>("wrap", DI::WrapChanged),
    zvProperty<&DI::handle, &DI::setHandle>("handle", DI::HandleChanged, "ZVireoItem*"),
};
constexpr ZClassInfoData kDialInfo[] = {{"ZML.Element", "Dial"}};

// Parents a handle item to its control, drawn above the control's other children.
void adoptHandle(ZVireoItem *control, ZVireoItem *handle)
{
    // Null is a normal argument here: it is how `setHandle()` clears a handle.
    if (!handle)
        return;
    // The visual parent and the object parent are filled in separately, and each only when empty,
    // so an item that already sits elsewhere or has an owner keeps both.
    if (!handle->parentItem())
        handle->setParentItem(control);
    if (!handle->parent())
        handle->setParent(control);
}

// Guards every setter that takes a number. A NaN compares false with everything, so it would slip
// through range checks and change tests and spread into the positions. Infinity is let through,
// which is why the step methods test for it themselves.
bool isNumber(double v, ZObject *o, const char *what)
{
    if (std::isnan(v)) {
        zmlWarning(o, std::string(what) + ": not a number");
        return false;
    }
    return true;
}
}  // namespace

ZVIREO_META_OBJECT(ZVireoValueControl, ZVireoControl, kAnonymous, kSliderEnums, kValueMethods, kValueProperties)
ZVIREO_META_OBJECT(ZVireoSlider, ZVireoValueControl, kSliderInfo, kSliderEnums, kSliderMethods, kSliderProperties)
ZVIREO_META_OBJECT(ZVireoRangeSliderNode, ZObject, kAnonymous, zvNone, kNodeMethods, kNodeProperties)
ZVIREO_META_OBJECT(ZVireoRangeSlider, ZVireoValueControl, kRangeInfo, kSliderEnums, kRangeMethods, kRangeProperties)
ZVIREO_META_OBJECT(ZVireoDial, ZVireoValueControl, kDialInfo, kSliderEnums, kDialMethods, kDialProperties)

// ---------------------------------------------------------------------------
// Shared value control

ZVireoValueControl::ZVireoValueControl(ZVireoItem *parent) : ZVireoControl(parent)
{
    // The pointer handlers do not look at the button themselves, so this mask is what keeps a drag
    // to the left one.
    setAcceptedMouseButtons(ZVireo::LeftButton);
    setFocusPolicy(StrongFocus);
}

// Returns false only when the value is refused; setting the current value again is a success.
// `rangeChanged()` runs only on a real change and lets each control fit its values into the new
// range.
bool ZVireoValueControl::setFrom(double v)
{
    if (!isNumber(v, this, "from"))
        return false;
    if (zvAssign(this, m_from, v, FromChanged))
        rangeChanged();
    return true;
}

bool ZVireoValueControl::setTo(double v)
{
    if (!isNumber(v, this, "to"))
        return false;
    if (zvAssign(this, m_to, v, ToChanged))
        rangeChanged();
    return true;
}

// Zero, negative and infinite steps are stored as given, and `effectiveStep()` and `pageStep()`
// then fall back to a tenth of the range. The current value is not snapped again when the step
// changes.
bool ZVireoValueControl::setStepSize(double v)
{
    if (!isNumber(v, this, "stepSize"))
        return false;
    zvAssign(this, m_stepSize, v, StepSizeChanged);
    return true;
}

bool ZVireoValueControl::setSnapMode(SnapMode m)
{
    // An integer from markup can be cast to the enum without being one of its members, so the
    // bounds are checked before storing.
    if (m < ZVireoSliderSnap::NoSnap || m > ZVireoSliderSnap::SnapOnRelease) {
        zmlWarning(this, "snapMode: not a snap mode: " + std::to_string(static_cast<int>(m)));
        return false;
    }
    zvAssign(this, m_snapMode, m, SnapModeChanged);
    return true;
}

void ZVireoValueControl::setLive(bool on)
{
    zvAssign(this, m_live, on, LiveChanged);
}

void ZVireoValueControl::setPressed(bool on)
{
    zvAssign(this, m_pressed, on, PressedChanged);
}

// The distance of one arrow key or `increase()` call, never negative; callers add the direction.
// With no usable step size it is a tenth of the range, so 0 to 50 moves by 5.
double ZVireoValueControl::effectiveStep() const
{
    if (m_stepSize > 0 && std::isfinite(m_stepSize))
        return m_stepSize;
    return std::abs(m_to - m_from) / 10;
}

// A page is about a tenth of the range, rounded to whole steps so that paging keeps to the step
// grid. For 0 to 100 with a step of 3, 10 / 3 rounds to 3 steps, giving 9. For 0 to 10 with a step
// of 4 the rounding gives 0, and the minimum of one step makes it 4.
double ZVireoValueControl::pageStep() const
{
    const double tenth = std::abs(m_to - m_from) / 10;
    if (m_stepSize > 0 && std::isfinite(m_stepSize))
        return std::max(1.0, std::round(tenth / m_stepSize)) * m_stepSize;
    return tenth;
}

namespace {
// The keys every value control takes beside its arrows: +1 and -1 a page up and down,
// +2 and -2 the end and the start of the range; 0 for any other key.
int pageOrEndKey(int key)
{
    switch (key) {
    case ZVireo::Key_PageUp: return 1;
    case ZVireo::Key_PageDown: return -1;
    case ZVireo::Key_End: return 2;
    case ZVireo::Key_Home: return -2;
    default: return 0;
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// Slider

ZVireoSlider::ZVireoSlider(ZVireoItem *parent) : ZVireoValueControl(parent) {}

// The connected lambdas hold `this`, and a handle with another owner can outlive the slider, so
// its size signals must be cut off here.
ZVireoSlider::~ZVireoSlider()
{
    for (auto &c : m_handleConnections)
        ZObject::disconnect(c);
}

bool ZVireoSlider::setValue(double v)
{
    if (!isNumber(v, this, "value"))
        return false;
    // Before completion the value is kept as written: `value: 50` read ahead of `to: 100` would
    // otherwise be cut to the earlier range and lost.
    if (isComponentComplete())
        v = R::clamp(v, from(), to());
    // When the value did not change during a press, the position is left alone, because with
    // `live` off the pointer has moved it ahead of the value. In any other case the position is
    // taken from the value again.
    if (zvAssign(this, m_value, v, ValueChanged) || !isPressed())
        setPosition(R::position(m_value, from(), to()));
    return true;
}

double ZVireoSlider::visualPosition() const
{
    return m_visualPosition;
}

// The visual position is recomputed even when `p` equals the current position, because it also
// depends on orientation and mirroring. That is why `setOrientation()` and `mirrorChange()` call
// this with the unchanged `m_position`.
void ZVireoSlider::setPosition(double p)
{
    zvAssign(this, m_position, p, PositionChanged);
    zvAssign(this, m_visualPosition, R::visualPosition(m_position, isHorizontal(), isMirrored()),
             VisualPositionChanged);
}

bool ZVireoSlider::setOrientation(Orientation o)
{
    if (o != Horizontal && o != Vertical) {
        zmlWarning(this, "orientation: not an orientation: " + std::to_string(static_cast<int>(o)));
        return false;
    }
    if (zvAssign(this, m_orientation, o, OrientationChanged))
        setPosition(m_position);
    return true;
}

void ZVireoSlider::mirrorChange()
{
    ZVireoValueControl::mirrorChange();
    setPosition(m_position);
}

// `setValue()` may skip the position when the slider is pressed and the value still fits, yet the
// same value lies at another position in the new range. The last line therefore always recomputes
// it, and is also the only step taken before completion.
void ZVireoSlider::rangeChanged()
{
    if (isComponentComplete())
        setValue(m_value);
    setPosition(R::position(m_value, from(), to()));
}

void ZVireoSlider::componentComplete()
{
    // The base call has to come first, since `setValue()` clamps only once `isComponentComplete()`
    // holds. This is where a value assigned before its range is finally fitted into it.
    ZVireoValueControl::componentComplete();
    setValue(m_value);
    setPosition(R::position(m_value, from(), to()));
}

void ZVireoSlider::setHandle(ZVireoItem *item)
{
    if (item == m_handle.data())
        return;
    // The old handle's connections go before the new ones are made; otherwise a replaced handle
    // would keep triggering size updates. The old item itself is neither deleted nor taken out of
    // the slider.
    for (auto &c : m_handleConnections)
        ZObject::disconnect(c);
    m_handleConnections.clear();
    m_handle = item;
    adoptHandle(this, item);
    if (item) {
        auto again = [this](ZVariant **) { updateImplicitHandle(); };
        m_handleConnections.push_back(zvConnect(item, ZVireoItem::ImplicitWidthChanged, this, again));
        m_handleConnections.push_back(zvConnect(item, ZVireoItem::ImplicitHeightChanged, this, again));
    }
    // `handleChanged` goes out before the implicit sizes are refreshed, so its handlers can still
    // read the sizes of the previous handle.
    zvNotify(this, HandleChanged);
    updateImplicitHandle();
}

// Mirrors the handle's implicit size into properties of the slider, so that a style can size the
// control from them without testing for a handle. Without one both are 0.
void ZVireoSlider::updateImplicitHandle()
{
    ZVireoItem *h = m_handle.data();
    zvAssign(this, m_implicitHandleWidth, h ? h->implicitWidth() : 0.0, ImplicitHandleWidthChanged);
    zvAssign(this, m_implicitHandleHeight, h ? h->implicitHeight() : 0.0, ImplicitHandleHeightChanged);
}

// Snaps only in `SnapAlways`. In `SnapOnRelease` a position passed in gives the unsnapped value,
// as it does in the middle of a drag.
double ZVireoSlider::valueAt(double position) const
{
    double v = R::valueAt(position, from(), to());
    if (snapMode() == ZVireoSliderSnap::SnapAlways)
        v = R::snap(v, from(), to(), stepSize());
    return v;
}

// Maps a point in the slider's coordinates to 0..1 for the centre of the handle, which can travel
// only the available length less its own size. With 200 available, no padding and a handle 20
// wide, x = 55 gives (55 - 10) / 180 = 0.25, or 0.75 when mirrored. Vertically the result is
// turned over, so the top is 1. The `extent` test avoids dividing by zero when the handle fills
// the track.
double ZVireoSlider::positionAt(const ZVireoPoint &p) const
{
    ZVireoItem *h = m_handle.data();
    double pos;
    if (isHorizontal()) {
        const double hw = h ? h->width() : 0;
        const double extent = availableWidth() - hw;
        pos = extent > 0 ? (p.x - leftPadding() - hw / 2) / extent : 0;
        if (isMirrored())
            pos = 1 - pos;
    } else {
        const double hh = h ? h->height() : 0;
        const double extent = availableHeight() - hh;
        pos = extent > 0 ? 1 - (p.y - topPadding() - hh / 2) / extent : 0;
    }
    return std::isfinite(pos) ? std::clamp(pos, 0.0, 1.0) : 0;
}

// Pointer and step handling shared by the slider and the dial: each keeps one value
// and its position on the range, moved by the pointer and snapped as its mode says.
struct ZVireoSingleValueInput {
    // Takes one pointer position to the control. The position follows the pointer at every call,
    // but the value is written only when `live` is on or the pointer is released. It reaches into
    // `m_value`, `setPosition()` and `emitMoved()` of the control, so a class using these
    // templates must have them under these names.
    template <class C>
    static void moveTo(C *c, double pos, bool release)
    {
        const double old = c->m_value;
        // `SnapOnRelease` lets the handle glide during the drag and snaps only in the last call,
        // the one with `release` set.
        const bool snapNow = c->snapMode() == ZVireoSliderSnap::SnapAlways ||
                             (release && c->snapMode() == ZVireoSliderSnap::SnapOnRelease);
        if (snapNow)
            pos = R::snapPosition(pos, c->from(), c->to(), c->stepSize());
        c->setPosition(pos);
        if (c->live() || release) {
            // The value is snapped again although the position already was, because converting a
            // position to a value can leave a rounding error next to the step.
            double v = R::valueAt(pos, c->from(), c->to());
            if (snapNow)
                v = R::snap(v, c->from(), c->to(), c->stepSize());
            zvAssign(c, c->m_value, v, C::ValueChanged);
        }
        // At the end of a drag the position is recalculated from the stored value, so the two
        // agree again even if they were apart while `live` was off.
        if (release)
            c->setPosition(R::position(c->m_value, c->from(), c->to()));
        // Compared with the value at entry, so a drag with `live` off reports `moved` once, at the
        // release, and a move within one snap step reports nothing.
        if (!zvSame(old, c->m_value))
            c->emitMoved();
    }
    // Starts a drag without moving anything: a press leaves the value alone until the first move
    // or the release. Accepting the event claims it for this control.
    template <class C>
    static void press(C *c, ZVireoPointerEvent *e)
    {
        if (c->focusPolicy() & C::ClickFocus)
            c->forceActiveFocus(ZVireo::MouseFocusReason);
        c->setPressed(true);
        e->accepted = true;
    }
    template <class C>
    static void move(C *c, ZVireoPointerEvent *e)
    {
        if (c->isPressed())
            c->moveTo(c->positionAt(e->position), false);
    }
    template <class C>
    static void release(C *c, ZVireoPointerEvent *e)
    {
        // A release can arrive after the press was already ended by `ungrab()`, and must then not
        // move the value.
        if (!c->isPressed())
            return;
        // The final value is stored while the control still counts as pressed, so handlers of
        // `pressedChanged` see the finished result.
        c->moveTo(c->positionAt(e->position), true);
        c->setPressed(false);
    }
    template <class C>
    static void ungrab(C *c)
    {
        // After a normal release `pressed` is already false, so losing the grab then changes
        // nothing. During a drag it cancels: a position that ran ahead of the value goes back to
        // it, while values already stored by live moves stay.
        if (!c->isPressed())
            return;
        c->setPressed(false);
        c->setPosition(ZVireoValueRange::position(c->m_value, c->from(), c->to()));
    }
    template <class C>
    static void step(C *c, double sign)
    {
        // Increasing means towards `to`, even when the range runs downwards. From 10 to 0 with no
        // step size, the step is 1 and increasing 4 gives 3. `setValue()` stops it at the ends,
        // and `moved` is left to the key handlers.
        const double dir = c->to() >= c->from() ? 1 : -1;
        c->setValue(c->m_value + sign * dir * c->effectiveStep());
    }
    // Page Up/Down, Home and End; false for another key.
    template <class C>
    static bool pageOrEnd(C *c, int key)
    {
        // Pages need the direction just as steps do, but End and Home name the ends directly, so
        // End goes to `to` even where that is the smaller number.
        const double dir = c->to() >= c->from() ? 1 : -1;
        switch (pageOrEndKey(key)) {
        case 1: c->setValue(c->m_value + dir * c->pageStep()); return true;
        case -1: c->setValue(c->m_value - dir * c->pageStep()); return true;
        case 2: c->setValue(c->to()); return true;
        case -2: c->setValue(c->from()); return true;
        default: return false;
        }
    }
};

void ZVireoSlider::moveTo(double pos, bool release)
{
    ZVireoSingleValueInput::moveTo(this, pos, release);
}

void ZVireoSlider::mousePressEvent(ZVireoPointerEvent *e)
{
    ZVireoSingleValueInput::press(this, e);
}

void ZVireoSlider::mouseMoveEvent(ZVireoPointerEvent *e)
{
    ZVireoSingleValueInput::move(this, e);
}

void ZVireoSlider::mouseReleaseEvent(ZVireoPointerEvent *e)
{
    ZVireoSingleValueInput::release(this, e);
}

void ZVireoSlider::mouseUngrabEvent()
{
    ZVireoSingleValueInput::ungrab(this);
}

void ZVireoSlider::increase()
{
    ZVireoSingleValueInput::step(this, 1);
}

void ZVireoSlider::decrease()
{
    ZVireoSingleValueInput::step(this, -1);
}

void ZVireoSlider::keyPressEvent(ZVireoKeyEvent *e)
{
    const double old = m_value;
    int step = 0;
    // Only the arrows along the slider's axis count; the others are left unaccepted for whoever
    // handles the key next. When mirrored, Left increases, so the handle still moves the way the
    // arrow points.
    if (isHorizontal()) {
        if (e->key == ZVireo::Key_Left)
            step = isMirrored() ? 1 : -1;
        else if (e->key == ZVireo::Key_Right)
            step = isMirrored() ? -1 : 1;
    } else {
        if (e->key == ZVireo::Key_Down)
            step = -1;
        else if (e->key == ZVireo::Key_Up)
            step = 1;
    }
    if (step > 0)
        increase();
    else if (step < 0)
        decrease();
    else if (!ZVireoSingleValueInput::pageOrEnd(this, e->key)) {
        // Only a key with no meaning here is refused. An arrow pressed at the end of the range is
        // still consumed, though it changes nothing and sends no `moved`.
        e->accepted = false;
        return;
    }
    if (!zvSame(old, m_value))
        emitMoved();
}

// ---------------------------------------------------------------------------
// Range slider

ZVireoRangeSliderNode::ZVireoRangeSliderNode(ZVireoRangeSlider *slider, bool first)
    : ZObject(slider), m_slider(slider), m_first(first), m_value(first ? 0.0 : 1.0)
{
    // The positions follow once the slider is built (its orientation is not yet).
}

// As with the slider, the size lambdas hold `this`, so they are disconnected before the node goes.
ZVireoRangeSliderNode::~ZVireoRangeSliderNode()
{
    for (auto &c : m_handleConnections)
        ZObject::disconnect(c);
}

// Every single-node change ends here, whether from `setValue()`, a key or a drag, so this is where
// the two values are kept in order. `setValues()` writes both itself.
void ZVireoRangeSliderNode::store(double v)
{
    if (m_slider->isComponentComplete()) {
        v = R::clamp(v, m_slider->from(), m_slider->to());
        // The first value stays at or before the second (in the direction of the range).
        const ZVireoRangeSliderNode *other = m_first ? m_slider->second() : m_slider->first();
        const bool up = m_slider->to() >= m_slider->from();
        // The smaller-side node takes the minimum and the other the maximum; which is which flips
        // with the direction. In 0 to 10 with the second at 6, storing 8 in the first gives 6. In
        // 10 to 0 with the first at 6, storing 8 in the second also gives 6, since there the
        // second must not be larger.
        if (m_first == up)
            v = std::min(v, other->m_value);
        else
            v = std::max(v, other->m_value);
    }
    if (zvAssign(this, m_value, v, ValueChanged) || !m_pressed)
        updatePositions();
}

bool ZVireoRangeSliderNode::setValue(double v)
{
    // The warning is issued on the slider under the grouped property name, because that is where
    // markup sets the value.
    if (!isNumber(v, m_slider, m_first ? "first.value" : "second.value"))
        return false;
    store(v);
    return true;
}

// A node's position comes from its value alone. The slider calls this on both nodes whenever the
// range, the orientation or the mirroring changes, as the node does not watch for these itself.
void ZVireoRangeSliderNode::updatePositions()
{
    zvAssign(this, m_position, R::position(m_value, m_slider->from(), m_slider->to()), PositionChanged);
    zvAssign(this, m_visualPosition,
             R::visualPosition(m_position, m_slider->isHorizontal(), m_slider->isMirrored()), VisualPositionChanged);
}

void ZVireoRangeSliderNode::setHandle(ZVireoItem *item)
{
    if (item == m_handle.data())
        return;
    for (auto &c : m_handleConnections)
        ZObject::disconnect(c);
    m_handleConnections.clear();
    m_handle = item;
    adoptHandle(m_slider, item);
    // Keyboard focus on the slider goes on to the handle that has the focus inside it,
    // the first one until a handle is pressed.
    if (item && m_first && item->parentItem() == m_slider && !m_slider->scopedFocusItem())
        item->setFocus(true);
    if (item) {
        auto again = [this](ZVariant **) { updateImplicitHandle(); };
        m_handleConnections.push_back(zvConnect(item, ZVireoItem::ImplicitWidthChanged, this, again));
        m_handleConnections.push_back(zvConnect(item, ZVireoItem::ImplicitHeightChanged, this, again));
    }
    zvNotify(this, HandleChanged);
    updateImplicitHandle();
}

void ZVireoRangeSliderNode::updateImplicitHandle()
{
    ZVireoItem *h = m_handle.data();
    zvAssign(this, m_implicitHandleWidth, h ? h->implicitWidth() : 0.0, ImplicitHandleWidthChanged);
    zvAssign(this, m_implicitHandleHeight, h ? h->implicitHeight() : 0.0, ImplicitHandleHeightChanged);
}

void ZVireoRangeSliderNode::setPressed(bool on)
{
    zvAssign(this, m_pressed, on, PressedChanged);
}

void ZVireoRangeSliderNode::setHovered(bool on)
{
    zvAssign(this, m_hovered, on, HoveredChanged);
}

void ZVireoRangeSliderNode::increase()
{
    // Moves towards `to` whichever way the range runs. `store()` stops the node at the other one,
    // so repeated steps never make the two cross.
    const double dir = m_slider->to() >= m_slider->from() ? 1 : -1;
    setValue(m_value + dir * m_slider->effectiveStep());
}

void ZVireoRangeSliderNode::decrease()
{
    const double dir = m_slider->to() >= m_slider->from() ? 1 : -1;
    setValue(m_value - dir * m_slider->effectiveStep());
}

ZVireoRangeSlider::ZVireoRangeSlider(ZVireoItem *parent)
    : ZVireoValueControl(parent), m_first(new ZVireoRangeSliderNode(this, true)),
      m_second(new ZVireoRangeSliderNode(this, false))
{
    // The handles take the keyboard focus inside the slider.
    setFocusScope(true);
    // The positions need the slider's range and orientation, which are not ready while the nodes
    // are being constructed in the initializer list.
    m_first->updatePositions();
    m_second->updatePositions();
}

bool ZVireoRangeSlider::setOrientation(Orientation o)
{
    if (o != Horizontal && o != Vertical) {
        zmlWarning(this, "orientation: not an orientation: " + std::to_string(static_cast<int>(o)));
        return false;
    }
    if (zvAssign(this, m_orientation, o, OrientationChanged)) {
        m_first->updatePositions();
        m_second->updatePositions();
    }
    return true;
}

void ZVireoRangeSlider::mirrorChange()
{
    ZVireoValueControl::mirrorChange();
    m_first->updatePositions();
    m_second->updatePositions();
}

// Sets both values as a pair, so neither is limited by the other's old value. Going from 1 and 3
// to 5 and 8, storing 5 in the first node alone would stop at 3. A NaN in either argument leaves
// both untouched.
void ZVireoRangeSlider::setValues(double a, double b)
{
    if (!isNumber(a, this, "first.value") || !isNumber(b, this, "second.value"))
        return;
    if (isComponentComplete()) {
        a = R::clamp(a, from(), to());
        b = R::clamp(b, from(), to());
        // When the pair is out of order for the direction of the range, the second value gives
        // way: 7 and 4 in 0 to 10 become 7 and 7.
        if ((to() >= from()) ? a > b : a < b)
            b = a;
    }
    zvAssign(m_first, m_first->m_value, a, ZVireoRangeSliderNode::ValueChanged);
    zvAssign(m_second, m_second->m_value, b, ZVireoRangeSliderNode::ValueChanged);
    m_first->updatePositions();
    m_second->updatePositions();
}

void ZVireoRangeSlider::rangeChanged()
{
    if (isComponentComplete())
        setValues(m_first->m_value, m_second->m_value);
    m_first->updatePositions();
    m_second->updatePositions();
}

void ZVireoRangeSlider::componentComplete()
{
    // The base call comes first because `setValues()` clamps and orders the pair only once the
    // component is complete.
    ZVireoValueControl::componentComplete();
    setValues(m_first->m_value, m_second->m_value);
}

double ZVireoRangeSlider::valueAt(double position) const
{
    double v = R::valueAt(position, from(), to());
    if (snapMode() == ZVireoSliderSnap::SnapAlways)
        v = R::snap(v, from(), to(), stepSize());
    return v;
}

// Measured with the size of the given node's own handle, since handles may differ. With 200
// available and no padding, x = 60 is 50 / 180, about 0.28, for a handle 20 wide, but 40 / 160 =
// 0.25 for one 40 wide.
double ZVireoRangeSlider::positionAt(const ZVireoPoint &p, const ZVireoRangeSliderNode *node) const
{
    ZVireoItem *h = node->handle();
    double pos;
    if (isHorizontal()) {
        const double hw = h ? h->width() : 0;
        const double extent = availableWidth() - hw;
        pos = extent > 0 ? (p.x - leftPadding() - hw / 2) / extent : 0;
        if (isMirrored())
            pos = 1 - pos;
    } else {
        const double hh = h ? h->height() : 0;
        const double extent = availableHeight() - hh;
        pos = extent > 0 ? 1 - (p.y - topPadding() - hh / 2) / extent : 0;
    }
    return std::isfinite(pos) ? std::clamp(pos, 0.0, 1.0) : 0;
}

ZVireoRangeSliderNode *ZVireoRangeSlider::nodeAt(const ZVireoPoint &p) const
{
    // A handle under the point wins (the second one when they overlap, drawn on top);
    // otherwise the node whose position is nearer.
    for (ZVireoRangeSliderNode *n : {m_second, m_first})
        if (ZVireoItem *h = n->handle(); h && h->isVisible() && h->contains(h->mapFromItem(this, p)))
            return n;
    const double pos = positionAt(p, m_first);
    const double d1 = std::abs(pos - m_first->position()), d2 = std::abs(pos - m_second->position());
    // Mostly met when both nodes share a position. The side of the press decides, so the chosen
    // node is free to move towards the pointer: with both at 0.5, a press at 0.3 takes the first
    // and one at 0.7 the second. The wrong one would be held in place by the other.
    if (d1 == d2)
        return pos < m_first->position() ? m_first : m_second;
    return d1 < d2 ? m_first : m_second;
}

// Moves the grabbed node to a pointer position, with the same snapping and `live` rules as the
// single-value controls. It stores through the node, so a dragged node stops at the other instead
// of passing it.
void ZVireoRangeSlider::moveNode(ZVireoRangeSliderNode *node, double pos, bool release)
{
    const double old = node->m_value;
    const bool snapNow = snapMode() == ZVireoSliderSnap::SnapAlways ||
                         (release && snapMode() == ZVireoSliderSnap::SnapOnRelease);
    if (snapNow)
        pos = R::snapPosition(pos, from(), to(), stepSize());
    if (live() || release) {
        double v = R::valueAt(pos, from(), to());
        if (snapNow)
            v = R::snap(v, from(), to(), stepSize());
        node->store(v);
    }
    node->updatePositions();
    if (!zvSame(old, node->m_value)) {
        // The node reports first and then the slider, so markup can listen to one handle or to the
        // control as a whole.
        zvNotify(node, ZVireoRangeSliderNode::Moved);
        emitMoved();
    }
}

void ZVireoRangeSlider::mousePressEvent(ZVireoPointerEvent *e)
{
    // The node is chosen once, here, and kept until the release or the loss of the grab, so a drag
    // does not jump to the other node when the pointer passes it. `nodeAt()` always returns one of
    // the two.
    m_pressedNode = nodeAt(e->position);
    // Focus goes to the handle rather than the slider because `keyPressEvent()` picks its node by
    // the focused handle. The arrows then move the handle last pressed.
    if (ZVireoItem *h = m_pressedNode->handle(); h && (focusPolicy() & ClickFocus))
        h->forceActiveFocus(ZVireo::MouseFocusReason);
    else if (focusPolicy() & ClickFocus)
        forceActiveFocus(ZVireo::MouseFocusReason);
    m_pressedNode->setPressed(true);
    setPressed(true);
    e->accepted = true;
}

void ZVireoRangeSlider::mouseMoveEvent(ZVireoPointerEvent *e)
{
    if (m_pressedNode)
        moveNode(m_pressedNode, positionAt(e->position, m_pressedNode), false);
}

void ZVireoRangeSlider::mouseReleaseEvent(ZVireoPointerEvent *e)
{
    ZVireoRangeSliderNode *n = m_pressedNode;
    if (!n)
        return;
    moveNode(n, positionAt(e->position, n), true);
    // The pressed node is forgotten before the signals go out, so a loss of the grab that follows
    // finds no drag left to cancel.
    m_pressedNode = nullptr;
    n->setPressed(false);
    setPressed(false);
}

void ZVireoRangeSlider::mouseUngrabEvent()
{
    // Ends a drag without applying the last pointer position; whatever the node has stored so far
    // is kept.
    if (ZVireoRangeSliderNode *n = m_pressedNode) {
        m_pressedNode = nullptr;
        n->setPressed(false);
        n->updatePositions();
    }
    setPressed(false);
}

void ZVireoRangeSlider::hoverMoveEvent(ZVireoPointerEvent *e)
{
    ZVireoValueControl::hoverMoveEvent(e);
    for (ZVireoRangeSliderNode *n : {m_first, m_second}) {
        ZVireoItem *h = n->handle();
        // Each handle is tested in its own coordinates and on its own, so both nodes are hovered
        // where the handles overlap, while a press there takes just one. The base class handles
        // the event first because `isHovered()` is read here.
        n->setHovered(isHovered() && h && h->contains(h->mapFromItem(this, e->position)));
    }
}

void ZVireoRangeSlider::hoverLeaveEvent(ZVireoPointerEvent *e)
{
    ZVireoValueControl::hoverLeaveEvent(e);
    m_first->setHovered(false);
    m_second->setHovered(false);
}

void ZVireoRangeSlider::keyPressEvent(ZVireoKeyEvent *e)
{
    ZVireoItem *h2 = m_second->handle();
    // The second node takes the keys only while its handle has the active focus. In all other
    // cases, including a slider without handles, they go to the first.
    ZVireoRangeSliderNode *n = h2 && h2->hasActiveFocus() ? m_second : m_first;
    const double old = n->m_value;
    int step = 0;
    if (isHorizontal()) {
        if (e->key == ZVireo::Key_Left)
            step = isMirrored() ? 1 : -1;
        else if (e->key == ZVireo::Key_Right)
            step = isMirrored() ? -1 : 1;
    } else {
        if (e->key == ZVireo::Key_Down)
            step = -1;
        else if (e->key == ZVireo::Key_Up)
            step = 1;
    }
    // Needed for the page keys only, as the nodes' own steps add the direction themselves. End and
    // Home aim at the ends of the range, but `store()` limits them, so End on the first node stops
    // at the second and Home on the second stops at the first.
    const double dir = to() >= from() ? 1 : -1;
    if (step > 0)
        n->increase();
    else if (step < 0)
        n->decrease();
    else if (const int k = pageOrEndKey(e->key); k == 1 || k == -1)
        n->setValue(n->m_value + k * dir * pageStep());
    else if (k == 2)
        n->setValue(to());
    else if (k == -2)
        n->setValue(from());
    else {
        e->accepted = false;
        return;
    }
    // A key that was held back by the other node or by the end of the range sends no `moved` but
    // still counts as handled.
    if (!zvSame(old, n->m_value)) {
        zvNotify(n, ZVireoRangeSliderNode::Moved);
        emitMoved();
    }
}

// ---------------------------------------------------------------------------
// Dial

ZVireoDial::ZVireoDial(ZVireoItem *parent) : ZVireoValueControl(parent) {}

bool ZVireoDial::setValue(double v)
{
    if (!isNumber(v, this, "value"))
        return false;
    if (isComponentComplete())
        v = R::clamp(v, from(), to());
    // As in the slider, an unchanged value leaves the position alone during a press, so a drag
    // with `live` off is not pulled back.
    if (zvAssign(this, m_value, v, ValueChanged) || !isPressed())
        setPosition(R::position(m_value, from(), to()));
    return true;
}

void ZVireoDial::setPosition(double p)
{
    // The angle is computed from the position, so it changes exactly when the position does and
    // needs no stored copy to compare with.
    if (zvAssign(this, m_position, p, PositionChanged))
        zvNotify(this, AngleChanged);
}

// Runs linearly from the start angle at position 0 to the end angle at position 1; 0.5 gives the
// angle halfway between.
double ZVireoDial::angle() const
{
    return startAngle() + m_position * (endAngle() - startAngle());
}

void ZVireoDial::setWrap(bool on)
{
    zvAssign(this, m_wrap, on, WrapChanged);
}

void ZVireoDial::setHandle(ZVireoItem *item)
{
    if (item == m_handle.data())
        return;
    // The dial publishes no implicit handle size, so unlike the slider it has no signals of the
    // handle to connect or drop.
    m_handle = item;
    adoptHandle(this, item);
    zvNotify(this, HandleChanged);
}

void ZVireoDial::rangeChanged()
{
    if (isComponentComplete())
        setValue(m_value);
    // Repeats the position after `setValue()`, which may skip it when the dial is pressed and the
    // value is unchanged.
    setPosition(R::position(m_value, from(), to()));
}

void ZVireoDial::componentComplete()
{
    ZVireoValueControl::componentComplete();
    // This also brings the position up to date, because `setValue()` recalculates it whenever the
    // dial is not pressed.
    setValue(m_value);
}

double ZVireoDial::positionAt(const ZVireoPoint &p) const
{
    const double dx = p.x - width() / 2, dy = p.y - height() / 2;
    // The exact centre has no direction, so the position stays as it is instead of jumping to the
    // angle that `atan2` returns for two zeros.
    if (dx == 0 && dy == 0)
        return m_position;
    // 0 degrees up, clockwise; the dead zone at the bottom goes to the nearer end.
    double a = std::atan2(dx, -dy) * 180.0 / M_PI;
    // The arguments of `atan2` are swapped and y is negated to measure from the top: a point
    // straight up gives 0, straight right 90 and straight left -90. The angle is then scaled so
    // that the start angle is 0 and the end angle 1.
    const double span = endAngle() - startAngle();
    double pos = (a - startAngle()) / span;
    if (pos < 0 || pos > 1) {
        if (m_wrap)
            pos = pos < 0 ? pos + 360 / span : pos - 360 / span;
        pos = std::clamp(pos, 0.0, 1.0);
    }
    return pos;
}

void ZVireoDial::moveTo(double pos, bool release)
{
    ZVireoSingleValueInput::moveTo(this, pos, release);
}

void ZVireoDial::mousePressEvent(ZVireoPointerEvent *e)
{
    ZVireoSingleValueInput::press(this, e);
}

void ZVireoDial::mouseMoveEvent(ZVireoPointerEvent *e)
{
    ZVireoSingleValueInput::move(this, e);
}

void ZVireoDial::mouseReleaseEvent(ZVireoPointerEvent *e)
{
    ZVireoSingleValueInput::release(this, e);
}

void ZVireoDial::mouseUngrabEvent()
{
    ZVireoSingleValueInput::ungrab(this);
}

// Stops at the end of the range even with `wrap` set, since `setValue()` clamps; `wrap` acts only
// on pointer positions.
void ZVireoDial::increase()
{
    ZVireoSingleValueInput::step(this, 1);
}

void ZVireoDial::decrease()
{
    ZVireoSingleValueInput::step(this, -1);
}

void ZVireoDial::keyPressEvent(ZVireoKeyEvent *e)
{
    const double old = m_value;
    // The dial has no orientation, so all four arrows work, and mirroring does not swap Left and
    // Right as it does in a horizontal slider.
    switch (e->key) {
    case ZVireo::Key_Left:
    case ZVireo::Key_Down: decrease(); break;
    case ZVireo::Key_Right:
    case ZVireo::Key_Up: increase(); break;
    default:
        // The test also does the work: `pageOrEnd()` sets the value for the keys it knows and
        // returns false only for the rest.
        if (!ZVireoSingleValueInput::pageOrEnd(this, e->key)) {
            e->accepted = false;
            return;
        }
    }
    if (!zvSame(old, m_value))
        emitMoved();
}
