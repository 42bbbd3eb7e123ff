/*
 * Implements the busy, progress and page indicators as property holders that notify on change,
 * with their look left to the documents. The progress bar stores only its range and value;
 * position and visual position are computed on each read, so the setters compare them before and
 * after to decide which signals to send. The page indicator links pointer events to delegate
 * instances through their context objects: it writes `pressed` there while a press lasts and reads
 * `index` from there on release.
 */
#include "zvireoindicators.h"

#include <zmlengine.h>
#include <zvireomodels.h>

#include <algorithm>
#include <cmath>

namespace {
using BI = ZVireoBusyIndicator;
constexpr ZMetaMethodData kBusyMethods[] = {zvSignal("runningChanged()")};
constexpr ZMetaPropertyData kBusyProperties[] = {
    zvProperty<&BI::isRunning, &BI::setRunning>("running", BI::RunningChanged),
};
constexpr ZClassInfoData kBusyInfo[] = {{"ZML.Element", "BusyIndicator"}};

using PB = ZVireoProgressBar;
constexpr ZMetaMethodData kProgressMethods[] = {
    zvSignal("fromChanged()"),     zvSignal("toChanged()"),
    zvSignal("valueChanged()"),    zvSignal("positionChanged()"),
    zvSignal("visualPositionChanged()"), zvSignal("indeterminateChanged()"),
};
constexpr ZMetaPropertyData kProgressProperties[] = {
    zvProperty<&PB::from, &PB::setFrom>("from", PB::FromChanged),
    zvProperty<&PB::to, &PB::setTo>("to", PB::ToChanged),
    zvProperty<&PB::value, &PB::setValue>("value", PB::ValueChanged),
    zvProperty<&PB::position>("position", PB::PositionChanged),
    zvProperty<&PB::visualPosition>("visualPosition", PB::VisualPositionChanged),
    zvProperty<&PB::isIndeterminate, &PB::setIndeterminate>("indeterminate", PB::IndeterminateChanged),
};
constexpr ZClassInfoData kProgressInfo[] = {{"ZML.Element", "ProgressBar"}};

using PI = ZVireoPageIndicator;
constexpr ZMetaMethodData kPageMethods[] = {zvSignal("countChanged()"), zvSignal("currentIndexChanged()"),
                                            zvSignal("interactiveChanged()"), zvSignal("delegateChanged()")};
constexpr ZMetaPropertyData kPageProperties[] = {
    zvProperty<&PI::count, &PI::setCount>("count", PI::CountChanged),
    zvProperty<&PI::currentIndex, &PI::setCurrentIndex>("currentIndex", PI::CurrentIndexChanged),
    zvProperty<&PI::isInteractive, &PI::setInteractive>("interactive", PI::InteractiveChanged),
    zvProperty<&PI::delegate, &PI::setDelegate>("delegate", PI::DelegateChanged, "ZZmlComponent*"),
};
constexpr ZClassInfoData kPageInfo[] = {{"ZML.Element", "PageIndicator"}};

// One name serves three uses that must agree: the property added to the delegate's context, the
// mark by which dotAt() recognises a dot, and the property setPressedDot() writes.
const char kPressedName[] = "pressed";
}  // namespace

ZVIREO_META_OBJECT(ZVireoBusyIndicator, ZVireoControl, kBusyInfo, zvNone, kBusyMethods, kBusyProperties)
ZVIREO_META_OBJECT(ZVireoProgressBar, ZVireoControl, kProgressInfo, zvNone, kProgressMethods, kProgressProperties)
ZVIREO_META_OBJECT(ZVireoPageIndicator, ZVireoControl, kPageInfo, zvNone, kPageMethods, kPageProperties)

// ---------------------------------------------------------------------------

ZVireoBusyIndicator::ZVireoBusyIndicator(ZVireoItem *parent) : ZVireoControl(parent) {}

void ZVireoBusyIndicator::setRunning(bool on)
{
    zvAssign(this, m_running, on, RunningChanged);
}

// ---------------------------------------------------------------------------

ZVireoProgressBar::ZVireoProgressBar(ZVireoItem *parent) : ZVireoControl(parent) {}

double ZVireoProgressBar::position() const
{
    const double range = m_to - m_from;
    // Written as a negated test so that a NaN range is caught along with a zero one; infinite
    // ranges also give 0, before the division.
    if (!(std::fabs(range) > 0) || !std::isfinite(range))
        return 0;
    // A descending range works too, as both signs cancel: from 10, to 0, value 2.5 gives -7.5 /
    // -10 = 0.75.
    const double p = (m_value - m_from) / range;
    // Negated for the same reason: a NaN value fails the comparison and gives 0, as does a value
    // before `from`.
    if (!(p >= 0))
        return 0;
    return std::min(1.0, p);
}

double ZVireoProgressBar::visualPosition() const
{
    return isMirrored() ? 1.0 - position() : position();
}

// Takes the positions read before a change and notifies only for those that differ now. With a
// range of 0 to 1, moving the value from 1.5 to 2 changes the value, but the position stays at 1
// and sends nothing.
void ZVireoProgressBar::changed(double oldPosition, double oldVisual)
{
    if (!zvSame(oldPosition, position()))
        zvNotify(this, PositionChanged);
    if (!zvSame(oldVisual, visualPosition()))
        zvNotify(this, VisualPositionChanged);
}

void ZVireoProgressBar::setFrom(double v)
{
    // Must be read before the assignment, since both are computed from the fields about to change.
    // The other two setters follow the same order.
    const double p = position(), vp = visualPosition();
    if (zvAssign(this, m_from, v, FromChanged))
        changed(p, vp);
}

void ZVireoProgressBar::setTo(double v)
{
    const double p = position(), vp = visualPosition();
    if (zvAssign(this, m_to, v, ToChanged))
        changed(p, vp);
}

void ZVireoProgressBar::setValue(double v)
{
    const double p = position(), vp = visualPosition();
    if (zvAssign(this, m_value, v, ValueChanged))
        changed(p, vp);
}

void ZVireoProgressBar::setIndeterminate(bool on)
{
    zvAssign(this, m_indeterminate, on, IndeterminateChanged);
}

void ZVireoProgressBar::mirrorChange()
{
    ZVireoControl::mirrorChange();
    // Mirroring turns p into 1 - p, which is the same number only at 0.5, so only there is no
    // signal due. The position itself does not depend on mirroring.
    if (position() != 0.5)
        zvNotify(this, VisualPositionChanged);
}

// ---------------------------------------------------------------------------

ZVireoPageIndicator::ZVireoPageIndicator(ZVireoItem *parent) : ZVireoControl(parent) {}

void ZVireoPageIndicator::setCount(int n)
{
    // Negative counts are stored as 0, so setting -3 on an empty indicator changes nothing and
    // sends no signal.
    zvAssign(this, m_count, std::max(0, n), CountChanged);
}

void ZVireoPageIndicator::setCurrentIndex(int i)
{
    zvAssign(this, m_currentIndex, i, CurrentIndexChanged);
}

void ZVireoPageIndicator::setInteractive(bool on)
{
    if (!zvAssign(this, m_interactive, on, InteractiveChanged))
        return;
    // Without interaction no button is accepted. Switching off in mid-press also ends that press,
    // so no dot stays marked and a later release selects nothing.
    setAcceptedMouseButtons(on ? ZVireo::LeftButton : ZVireo::NoButton);
    if (!on) {
        m_pressing = false;
        setPressedDot(nullptr);
    }
}

ZZmlComponent *ZVireoPageIndicator::delegate() const
{
    return m_delegate.data();
}

void ZVireoPageIndicator::setDelegate(ZZmlComponent *c)
{
    if (m_delegate.data() == c)
        return;
    m_delegate = c;
    // Instances made from now on find `pressed` in their context.
    if (c)
        ZVireoDelegateModel::addContextProperty(c, kPressedName, false);
    // Sent last, so instances made in response to the change already find `pressed` in their
    // context.
    zvNotify(this, DelegateChanged);
}

ZVireoItem *ZVireoPageIndicator::dotAt(const ZVireoPoint &p) const
{
    ZVireoItem *content = contentItem();
    if (!content)
        return nullptr;
    // Walks the visible items depth first. Children are pushed in reverse so that the first child
    // is popped, and tested, first.
    std::vector<ZVireoItem *> stack(content->childItems().rbegin(), content->childItems().rend());
    while (!stack.empty()) {
        ZVireoItem *i = stack.back();
        stack.pop_back();
        // Skips the whole subtree, as its children are never pushed.
        if (!i->isVisible())
            continue;
        ZObject *entry = ZVireoDelegateModel::contextObjectOf(i);
        // An item whose context object has `pressed` counts as a dot. If the point misses it, its
        // children are not searched, so the result is the dot and not some part inside it.
        if (entry && entry->metaObject()->indexOfProperty(kPressedName) >= 0) {
            if (i->contains(i->mapFromItem(this, p)))
                return i;
            continue;
        }
        for (auto it = i->childItems().rbegin(); it != i->childItems().rend(); ++it)
            stack.push_back(*it);
    }
    return nullptr;
}

void ZVireoPageIndicator::setPressedDot(ZVireoItem *dot)
{
    ZVireoItem *old = m_pressedDot.data();
    if (old == dot)
        return;
    // The old dot is cleared before the new one is set, so two dots are never marked at once. A
    // null dot only clears.
    if (old)
        if (ZObject *entry = ZVireoDelegateModel::contextObjectOf(old))
            entry->setProperty(kPressedName, false);
    m_pressedDot = dot;
    if (dot)
        if (ZObject *entry = ZVireoDelegateModel::contextObjectOf(dot))
            entry->setProperty(kPressedName, true);
}

void ZVireoPageIndicator::mousePressEvent(ZVireoPointerEvent *event)
{
    if (!m_interactive) {
        // Declined, so that the press is not taken by an indicator that would ignore it.
        event->accepted = false;
        return;
    }
    // Set even when the press lands between dots: the pointer may then slide onto one, and
    // mouseMoveEvent() marks it.
    m_pressing = true;
    setPressedDot(dotAt(event->position));
}

void ZVireoPageIndicator::mouseMoveEvent(ZVireoPointerEvent *event)
{
    if (m_pressing)
        setPressedDot(dotAt(event->position));
}

void ZVireoPageIndicator::mouseReleaseEvent(ZVireoPointerEvent *event)
{
    if (!m_pressing)
        return;
    m_pressing = false;
    // The release point decides, not the dot first pressed. Releasing off the dots leaves the
    // current index as it was.
    ZVireoItem *dot = dotAt(event->position);
    setPressedDot(nullptr);
    if (!dot)
        return;
    if (ZObject *entry = ZVireoDelegateModel::contextObjectOf(dot)) {
        bool ok = false;
        const int index = entry->property("index").toInt(&ok);
        // An entry without an `index` that converts to an integer selects nothing.
        if (ok)
            setCurrentIndex(index);
    }
}

void ZVireoPageIndicator::mouseUngrabEvent()
{
    // The press was taken away, so it ends without choosing a dot; a release arriving later
    // returns early.
    m_pressing = false;
    setPressedDot(nullptr);
}

void ZVireoPageIndicator::enabledChange()
{
    ZVireoControl::enabledChange();
    if (!isEnabled()) {
        m_pressing = false;
        setPressedDot(nullptr);
    }
}
