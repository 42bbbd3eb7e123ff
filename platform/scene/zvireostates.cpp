/*
 * Switches an item between named sets of property values and animates the difference. A state
 * group picks the state, from an explicit name or the `when` conditions, and switchTo() turns its
 * property changes into a list of actions with a current and an end value. The first matching
 * transition lets its animations claim actions, and the group writes the rest itself. The group
 * remembers the value and binding each property had before a state took it over. Script bindings
 * of the new state go in last, after the animation, so that the two do not write the same property
 * together.
 */
#include "zvireostates.h"

#include "zvireoitem.h"

#include <zglobal.h>

#include <algorithm>

namespace {
// Splits at commas and trims spaces and tabs, so "a, b" gives "a" and "b". Empty parts are kept:
// an empty pattern yields one empty name, which matches the base state with no name.
std::vector<std::string> nameList(const std::string &s)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i <= s.size()) {
        std::size_t j = s.find(',', i);
        if (j == std::string::npos)
            j = s.size();
        std::string n = s.substr(i, j - i);
        n.erase(0, n.find_first_not_of(" \t"));
        n.erase(n.find_last_not_of(" \t") + 1);
        out.push_back(n);
        i = j + 1;
    }
    return out;
}

// Objects destroyed since they were stored are left out, so the result can be shorter than the
// list that was set.
ZVariantList objectList(const std::vector<ZPointer<ZObject>> &v)
{
    ZVariantList out;
    for (const auto &p : v)
        if (ZObject *o = p.data())
            out.push_back(ZVariant(o));
    return out;
}

// -1 no match, 0 by "*", 1 by name.
int nameScore(const std::string &pattern, const std::string &name)
{
    // An exact name wins over "*" in either order, since the star can only raise the score to 0.
    int best = -1;
    for (const std::string &n : nameList(pattern)) {
        if (n == "*")
            best = std::max(best, 0);
        else if (n == name)
            best = 1;
    }
    return best;
}
}  // namespace

// ---------------------------------------------------------------------------
// PropertyChanges

namespace {
using PC = ZVireoPropertyChanges;
// The signals are listed in the order of the Signal enum; keep the two in step. The same holds for
// the other signal tables below.
constexpr ZMetaMethodData kPcMethods[] = {zvSignal("targetChanged()"), zvSignal("restoreEntryValuesChanged()")};
constexpr ZMetaPropertyData kPcProperties[] = {
    zvProperty<&PC::target, &PC::setTarget>("target", PC::TargetChanged, "ZObject*"),
    zvProperty<&PC::restoreEntryValues, &PC::setRestoreEntryValues>("restoreEntryValues",
                                                                    PC::RestoreEntryValuesChanged),
};
constexpr ZClassInfoData kPcInfo[] = {{"ZML.Element", "PropertyChanges"}, {"ZML.CustomAssignments", "true"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoPropertyChanges, ZObject, kPcInfo, zvNone, kPcMethods, kPcProperties)

void ZVireoPropertyChanges::setTarget(ZObject *t)
{
    if (m_target.data() == t)
        return;
    m_target = t;
    zvNotify(this, TargetChanged);
}

void ZVireoPropertyChanges::setRestoreEntryValues(bool on)
{
    zvAssign(this, m_restore, on, RestoreEntryValuesChanged);
}

// Replaces an earlier change of the same property only if that one applies to `target`; changes
// addressed through an object path are left alone.
void ZVireoPropertyChanges::setValue(const std::string &property, const ZVariant &value)
{
    // Reads the document's assignments first. Otherwise they would be added later, and the
    // property would have two changes instead of one overridden.
    changes();
    for (Change &c : m_changes)
        if (c.object.empty() && c.property == property) {
            c.value = value;
            // Both must be emptied, because switchTo() prefers a script to an expression and an
            // expression to the plain value.
            c.expression = nullptr;
            c.script = ZZmlScriptValue();
            return;
        }
    m_changes.push_back({std::string(), property, value, nullptr, ZZmlScriptValue()});
}

void ZVireoPropertyChanges::setExpression(const std::string &property, std::function<ZVariant()> expression)
{
    changes();
    for (Change &c : m_changes)
        if (c.object.empty() && c.property == property) {
            // The old plain value may stay, as an expression takes precedence over it; a script
            // would win, so it is cleared.
            c.expression = std::move(expression);
            c.script = ZZmlScriptValue();
            return;
        }
    m_changes.push_back({std::string(), property, ZVariant(), std::move(expression), ZZmlScriptValue()});
}

const std::vector<ZVireoPropertyChanges::Change> &ZVireoPropertyChanges::changes() const
{
    // The document's assignments are there from the object's creation on; they are read
    // on first use, which may come before this object's own completion.
    if (!m_read) {
        // Set before the reading, so a call that comes back here while a literal is evaluated does
        // not read the assignments twice.
        m_read = true;
        std::vector<Change> fromDocument;
        for (const ZZmlScriptValue &v : zmlCustomAssignments(this)) {
            Change c;
            const std::string &path = v.path();
            // The last dot separates object and property: "control.contentItem.opacity" gives
            // object "control.contentItem" and property "opacity", and plain "opacity" leaves the
            // object empty, meaning `target`.
            const std::size_t dot = path.rfind('.');
            c.property = dot == std::string::npos ? path : path.substr(dot + 1);
            if (dot != std::string::npos)
                c.object = path.substr(0, dot);
            // A literal is evaluated once here. Anything else stays a script, to be evaluated at
            // each switch and then bound.
            if (v.isLiteral())
                c.value = v.evaluate();
            else
                c.script = v;
            fromDocument.push_back(std::move(c));
        }
        m_changes.insert(m_changes.begin(), fromDocument.begin(), fromDocument.end());
    }
    return m_changes;
}

// The path is evaluated anew at each call, so it follows objects that are replaced between
// switches. Null means that the caller skips the change; only a path that yields no object warns.
ZObject *ZVireoPropertyChanges::targetOf(const Change &c) const
{
    if (c.object.empty())
        return m_target.data();
    ZZmlEngine *engine = ZZmlEngine::engineOf(this);
    if (!engine)
        return nullptr;
    std::string error;
    ZObject *o = engine->evaluate(const_cast<ZVireoPropertyChanges *>(this), c.object, &error).toObject();
    if (!o)
        zmlWarning(this, "PropertyChanges: " + c.object + " is no object" + (error.empty() ? "" : ": " + error));
    return o;
}

// ---------------------------------------------------------------------------
// State

namespace {
using ST = ZVireoState;
constexpr ZMetaMethodData kStateMethods[] = {zvSignal("nameChanged()"), zvSignal("whenChanged()"),
                                             zvSignal("changesChanged()")};
constexpr ZMetaPropertyData kStateProperties[] = {
    zvProperty<&ST::name, &ST::setName>("name", ST::NameChanged),
    zvProperty<&ST::when, &ST::setWhen>("when", ST::WhenChanged),
    zvProperty<&ST::changes, &ST::setChanges>("changes", ST::ChangesChanged),
};
constexpr ZClassInfoData kStateInfo[] = {{"ZML.Element", "State"}, {"DefaultProperty", "changes"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoState, ZObject, kStateInfo, zvNone, kStateMethods, kStateProperties)

void ZVireoState::setName(const std::string &n)
{
    zvAssign(this, m_name, n, NameChanged);
}

void ZVireoState::setWhen(bool on)
{
    // A first `when` of false equals the default, so the assignment alone would notify nobody. The
    // signal is sent anyway, because the group treats a state with a known condition differently
    // from one without.
    const bool first = !m_whenKnown;
    m_whenKnown = true;
    if (!zvAssign(this, m_when, on, WhenChanged) && first)
        zvNotify(this, WhenChanged);
}

ZVariantList ZVireoState::changes() const
{
    return objectList(m_changes);
}

// Values that are no objects are dropped silently. Objects of other types stay in the list, and
// propertyChanges() filters them out when a switch needs them.
void ZVireoState::setChanges(const ZVariantList &list)
{
    m_changes.clear();
    for (const ZVariant &v : list)
        if (ZObject *o = v.toObject())
            m_changes.emplace_back(o);
    zvNotify(this, ChangesChanged);
}

std::vector<ZVireoPropertyChanges *> ZVireoState::propertyChanges() const
{
    std::vector<ZVireoPropertyChanges *> out;
    for (const auto &p : m_changes)
        if (auto *pc = zobject_cast<ZVireoPropertyChanges>(p.data()))
            out.push_back(pc);
    return out;
}

// ---------------------------------------------------------------------------
// Transition

namespace {
using TR = ZVireoTransition;
constexpr ZMetaMethodData kTransitionMethods[] = {
    zvSignal("fromChanged()"),    zvSignal("toChanged()"),         zvSignal("enabledChanged()"),
    zvSignal("runningChanged()"), zvSignal("animationsChanged()"),
};
constexpr ZMetaPropertyData kTransitionProperties[] = {
    zvProperty<&TR::from, &TR::setFrom>("from", TR::FromChanged),
    zvProperty<&TR::to, &TR::setTo>("to", TR::ToChanged),
    zvProperty<&TR::enabled, &TR::setEnabled>("enabled", TR::EnabledChanged),
    zvProperty<&TR::running>("running", TR::RunningChanged),
    zvProperty<&TR::animations, &TR::setAnimations>("animations", TR::AnimationsChanged),
};
constexpr ZClassInfoData kTransitionInfo[] = {{"ZML.Element", "Transition"}, {"DefaultProperty", "animations"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoTransition, ZObject, kTransitionInfo, zvNone, kTransitionMethods, kTransitionProperties)

ZVireoTransition::ZVireoTransition() = default;

ZVireoTransition::~ZVireoTransition()
{
    // The run is moved out first, so code called back from stop() finds no run here.
    if (m_run) {
        auto run = std::move(m_run);
        run->stop();
    }
}

void ZVireoTransition::setFrom(const std::string &s)
{
    zvAssign(this, m_from, s, FromChanged);
}

void ZVireoTransition::setTo(const std::string &s)
{
    zvAssign(this, m_to, s, ToChanged);
}

void ZVireoTransition::setEnabled(bool on)
{
    zvAssign(this, m_enabled, on, EnabledChanged);
}

bool ZVireoTransition::running() const
{
    return m_run && m_run->isRunning();
}

ZVariantList ZVireoTransition::animations() const
{
    return objectList(m_animations);
}

// The whole list is checked before anything is changed, so one wrong entry leaves the old list and
// the owners of all the animations as they were.
void ZVireoTransition::setAnimations(const ZVariantList &list)
{
    std::vector<ZPointer<ZObject>> next;
    for (const ZVariant &v : list) {
        auto *a = zobject_cast<ZVireoAbstractAnimation>(v.toObject());
        if (!a) {
            zmlWarning(this, "animations: a transition holds only animations; list left unchanged");
            return;
        }
        next.emplace_back(a);
    }
    for (const auto &p : next)
        static_cast<ZVireoAbstractAnimation *>(p.data())->setOwner(this);
    m_animations = std::move(next);
    zvNotify(this, AnimationsChanged);
}

std::vector<ZVireoAbstractAnimation *> ZVireoTransition::animationList() const
{
    std::vector<ZVireoAbstractAnimation *> out;
    for (const auto &p : m_animations)
        if (auto *a = zobject_cast<ZVireoAbstractAnimation>(p.data()))
            out.push_back(a);
    return out;
}

// Both ends must match. For a switch from "a" to "b", from "a" with to "*" scores 1, both names
// score 2, two stars score 0, and a from of "c" scores -1.
int ZVireoTransition::matchScore(const std::string &a, const std::string &b) const
{
    const int f = nameScore(m_from, a), t = nameScore(m_to, b);
    return f < 0 || t < 0 ? -1 : f + t;
}

void ZVireoTransition::start(std::vector<ZVireoAnimationAction> &actions, ZObject *defaultTarget,
                             std::function<void(bool)> done)
{
    // An earlier run is stopped first, while m_runAnimations still holds the animations it has to
    // halt.
    stop();
    m_runAnimations.clear();
    ZVireoAnimationContext ctx;
    ctx.actions = &actions;
    ctx.defaultTarget = defaultTarget;
    // Animations claim in list order, and all claims are made before the first begin(). The run
    // keeps its own list, so setAnimations() during a run does not change what is playing.
    for (ZVireoAbstractAnimation *a : animationList()) {
        a->claim(ctx);
        m_runAnimations.emplace_back(a);
    }
    for (const auto &p : m_runAnimations)
        p->begin();
    // Must be sized before the run starts, as step() indexes it alongside m_runAnimations; -1
    // means not ended yet.
    m_ends.assign(m_runAnimations.size(), -1);
    // The callbacks hold a guarded pointer because the run can outlive the transition. A vanished
    // transition answers 0, the same answer as one with nothing left to play.
    ZPointer<ZObject> self(this);
    auto run = ZVireoAnimationRun::start(
        this,
        [self](double t) {
            auto *tr = static_cast<ZVireoTransition *>(self.data());
            return tr ? tr->step(t) : 0.0;
        },
        [self, done](bool finished) {
            if (auto *tr = static_cast<ZVireoTransition *>(self.data()))
                zvNotify(tr, RunningChanged);
            if (done)
                done(finished);
        });
    // The run may already be over when start() returns, for instance with no animations. It is
    // then not kept, and running() stays false.
    if (run->isRunning()) {
        m_run = run;
        zvNotify(this, RunningChanged);
    }
}

// Returns -1 while an animation is still going, else the latest end time. With ends at 150 and
// 250, a step at 200 records 150 and returns -1; the result is 250 once the second has ended.
double ZVireoTransition::step(double t)
{
    double end = 0;
    bool all = true;
    for (std::size_t i = 0; i < m_runAnimations.size(); ++i) {
        ZVireoAbstractAnimation *a = m_runAnimations[i].data();
        if (!a) {
            // A destroyed animation counts as ended at 0, so it cannot hold up the others.
            m_ends[i] = 0;
            continue;
        }
        // An animation that has ended is not advanced again; its end time is kept.
        if (m_ends[i] < 0)
            m_ends[i] = a->advance(t);
        if (m_ends[i] < 0)
            all = false;
        else
            end = std::max(end, m_ends[i]);
    }
    return all ? end : -1;
}

// Animations are halted where they are before the run ends. Moving the run out first makes
// running() false during its callback and a nested stop() harmless.
void ZVireoTransition::stop()
{
    if (!m_run || !m_run->isRunning())
        return;
    for (const auto &p : m_runAnimations)
        if (p)
            p->halt();
    auto run = std::move(m_run);
    run->stop();
}

// Follows the same order as stop(), but the animations are told to finish rather than halt before
// the run is completed.
void ZVireoTransition::complete()
{
    if (!m_run || !m_run->isRunning())
        return;
    for (const auto &p : m_runAnimations)
        if (p)
            p->finish();
    auto run = std::move(m_run);
    run->complete();
}

// ---------------------------------------------------------------------------
// State group

namespace {
constexpr ZClassInfoData kGroupInfo[] = {{"ZML.Element", "anonymous"}};
}
ZVIREO_META_OBJECT(ZVireoStateGroup, ZObject, kGroupInfo, zvNone, zvNone, zvNone)

ZVireoStateGroup::ZVireoStateGroup(ZVireoItem *item) : ZObject(item), m_item(item) {}

ZVireoStateGroup::~ZVireoStateGroup()
{
    for (auto &c : m_whenConnections)
        ZObject::disconnect(c);
}

ZVariantList ZVireoStateGroup::states() const
{
    return objectList(m_states);
}

// All entries are checked before the old list is touched, so a wrong one leaves the states and
// their connections in force.
void ZVireoStateGroup::setStates(const ZVariantList &list)
{
    std::vector<ZPointer<ZObject>> next;
    for (const ZVariant &v : list) {
        if (!zobject_cast<ZVireoState>(v.toObject())) {
            zmlWarning(m_item, "states: only State objects are accepted; list left unchanged");
            return;
        }
        next.emplace_back(v.toObject());
    }
    // Old connections go first, so states no longer in the list cannot trigger a switch.
    for (auto &c : m_whenConnections)
        ZObject::disconnect(c);
    m_whenConnections.clear();
    m_states = std::move(next);
    for (const auto &p : m_states)
        m_whenConnections.push_back(
            zvConnect(p.data(), ZVireoState::WhenChanged, this, [this](ZVariant **) { whenChanged(); }));
    // A condition may already have been true before it was connected, so the states are evaluated
    // at once.
    whenChanged();
}

ZVariantList ZVireoStateGroup::transitions() const
{
    return objectList(m_transitions);
}

// Only the next switch looks at the new list; a transition that is already running carries on.
void ZVireoStateGroup::setTransitions(const ZVariantList &list)
{
    std::vector<ZPointer<ZObject>> next;
    for (const ZVariant &v : list) {
        if (!zobject_cast<ZVireoTransition>(v.toObject())) {
            zmlWarning(m_item, "transitions: only Transition objects are accepted; list left unchanged");
            return;
        }
        next.emplace_back(v.toObject());
    }
    m_transitions = std::move(next);
}

// An empty name means the base state, which has no object. Of several states with one name, the
// first is found.
ZVireoState *ZVireoStateGroup::findState(const std::string &name) const
{
    if (name.empty())
        return nullptr;
    for (const auto &p : m_states)
        if (auto *s = zobject_cast<ZVireoState>(p.data()); s && s->name() == name)
            return s;
    return nullptr;
}

ZVireoTransition *ZVireoStateGroup::runningTransition() const
{
    // m_running is not cleared when a run ends, only at the next switch, so running() has to be
    // asked too.
    ZVireoTransition *t = m_running.data();
    return t && t->running() ? t : nullptr;
}

// The first named state in list order whose condition holds wins. If none holds, the current state
// is left only if it has a condition itself: a state "big" set by name and without `when` stays,
// while "hovered" with a false `when` falls back to the base state.
std::string ZVireoStateGroup::stateFromWhen() const
{
    bool revert = false;
    for (const auto &p : m_states) {
        auto *s = zobject_cast<ZVireoState>(p.data());
        if (!s || !s->isWhenKnown() || s->name().empty())
            continue;
        if (s->when())
            return s->name();
        if (s->name() == m_state)
            revert = true;
    }
    return revert ? std::string() : m_state;
}

// Before completion the call is only noted, since states, conditions and targets may not all be
// there yet.
void ZVireoStateGroup::whenChanged()
{
    if (!m_item->isComponentComplete()) {
        m_pending = true;
        return;
    }
    // Values written by a switch can change a condition. The nested call just leaves a mark, and
    // the loop below evaluates again after the switch instead of switching inside it.
    if (m_switching) {
        m_pending = true;
        return;
    }
    do {
        m_pending = false;
        switchTo(stateFromWhen());
    } while (m_pending);
}

// After completion the name applies at once, whatever the conditions say; they are consulted again
// only when one of them changes.
void ZVireoStateGroup::setState(const std::string &name)
{
    m_explicit = true;
    m_explicitState = name;
    if (!m_item->isComponentComplete()) {
        m_pending = true;
        return;
    }
    switchTo(name);
}

void ZVireoStateGroup::componentComplete()
{
    if (!m_pending)
        return;
    // Cleared before the switch, so a mark left during it is not wiped out.
    m_pending = false;
    // A true `when` wins over a state named by assignment.
    const std::string fromWhen = stateFromWhen();
    if (fromWhen != m_state)
        switchTo(fromWhen);
    else if (m_explicit)
        switchTo(m_explicitState);
}

// Works in a fixed order: stop the old transition, collect actions for the new state, add those
// that undo the old one, announce the state, animate, write the rest, and bind. An unknown name is
// refused before anything has changed.
void ZVireoStateGroup::switchTo(const std::string &name)
{
    if (name == m_state)
        return;
    ZVireoState *next = findState(name);
    if (!name.empty() && !next) {
        zmlWarning(m_item, "State \"" + name + "\" does not exist; the state is left as it was");
        return;
    }
    m_switching = true;
    ZVireoState *prev = findState(m_state);
    const std::string prevName = m_state;
    // Stopped before current values are read, so the next animation starts from what is shown now.
    // The stopped run reports finished = false, so its bindings are not installed.
    if (ZVireoTransition *t = m_running.data())
        t->stop();
    m_running.clear();

    std::vector<ZVireoAnimationAction> actions;
    std::vector<std::pair<ZObject *, std::string>> touched;
    std::vector<PendingBinding> bindings;
    // Used only to ask whether a base exists; the pointer would not survive the push_back that may
    // follow.
    auto baseOf = [this](ZObject *t, const std::string &prop) -> Base * {
        for (Base &b : m_bases)
            if (b.target.data() == t && b.property == prop)
                return &b;
        return nullptr;
    };
    if (next) {
        for (ZVireoPropertyChanges *pc : next->propertyChanges()) {
            for (const auto &c : pc->changes()) {
                ZObject *t = pc->targetOf(c);
                if (!t)
                    continue;
                ZZmlProperty prop(t, c.property);
                if (!prop.isValid()) {
                    zmlWarning(m_item, "PropertyChanges: " + std::string(t->metaObject()->className()) +
                                           " has no property \"" + c.property + "\"");
                    continue;
                }
                const ZVariant current = prop.read();
                // The base is recorded only when a state first takes the property. If opacity is
                // 1, state A sets 0.5 and state B sets 0.2, the base stays 1 through both. Taking
                // the binding off keeps it from writing over the state's value.
                if (!baseOf(t, c.property))
                    m_bases.push_back({t, c.property, current, zmlTakeBinding(t, prop.index())});
                else
                    zmlTakeBinding(t, prop.index());  // a binding an earlier state installed
                ZVariant value;
                if (c.script.isValid()) {
                    std::string error;
                    // Evaluated now to give the animation its end value; the script is bound only
                    // later. On an error the property is not entered in `touched`, so the loop
                    // over the bases below treats it as one the new state does not set.
                    value = c.script.evaluate(&error);
                    if (!error.empty()) {
                        zmlWarning(m_item, error);
                        continue;
                    }
                    bindings.push_back({t, prop.index(), c.script});
                } else {
                    value = c.expression ? c.expression() : c.value;
                }
                actions.push_back({t, c.property, current, value, false});
                touched.emplace_back(t, c.property);
            }
        }
    }
    // What the previous state set and the new one does not goes back to its base value
    // (or its own binding, back in place).
    std::vector<Base> kept;
    // Bases whose target has been destroyed are dropped here, as they are neither kept nor
    // restored.
    for (Base &b : m_bases) {
        ZObject *t = b.target.data();
        if (!t)
            continue;
        const bool stays = std::find(touched.begin(), touched.end(), std::make_pair(t, b.property)) != touched.end();
        if (stays) {
            kept.push_back(b);
            continue;
        }
        // One matching PropertyChanges of the previous state with restoreEntryValues off is enough
        // to keep the value. Only its `target` is compared, not objects named by a path, and a
        // property with its own binding gets that back regardless.
        bool restore = true;
        if (prev)
            for (ZVireoPropertyChanges *pc : prev->propertyChanges())
                if (pc->target() == t && !pc->restoreEntryValues())
                    restore = false;
        ZZmlProperty prop(t, b.property);
        const ZVariant current = prop.read();
        if (b.binding.isValid()) {
            zmlRestoreBinding(b.binding);  // evaluates: its value is where the property goes
            // If 80 is shown and the binding gives 100, 100 is read as the end value, 80 is
            // written back, and the action runs from 80 to 100. Without the write the property
            // would jump before the transition begins.
            const ZVariant to = prop.read();
            prop.write(current);
            actions.push_back({t, b.property, current, to, false});
        } else if (restore) {
            // Removes a binding the old state installed, which could otherwise overwrite the
            // restored value. Without restoring, both value and binding stay, and the next state
            // to set the property records that value as its base.
            zmlTakeBinding(t, prop.index());
            actions.push_back({t, b.property, current, b.value, false});
        }
    }
    m_bases = std::move(kept);

    // Announced before the actions are applied, so handlers of the signal see the new name while
    // those properties still have their old values.
    m_state = name;
    zvNotify(m_item, ZVireoItem::StateChanged);

    // List order decides, not the score: the first enabled match is taken, even if a later one
    // names the states exactly.
    ZVireoTransition *best = nullptr;
    for (const auto &p : m_transitions) {
        auto *t = zobject_cast<ZVireoTransition>(p.data());
        if (t && t->enabled() && t->matchScore(prevName, name) >= 0) {
            best = t;
            break;
        }
    }
    if (best) {
        m_running = best;
        ZPointer<ZObject> self(this);
        // The callback keeps its own copy of the bindings and a guarded pointer, as it may run
        // long after this call or after the group is gone.
        best->start(actions, m_item, [self, bindings](bool finished) {
            if (auto *g = static_cast<ZVireoStateGroup *>(self.data()); g && finished)
                g->installBindings(bindings);
        });
    }
    // Comes after start(), which is where animations mark the actions they take over. With no
    // transition nothing is claimed, and everything is written here.
    for (const ZVireoAnimationAction &a : actions)
        if (!a.claimed)
            if (ZObject *t = a.target.data())
                ZZmlProperty(t, a.property).write(a.to);
    // Also covers a transition that was over by the time start() returned. Otherwise the bindings
    // wait for its end, so they do not write against the animation.
    if (!best || !best->running())
        installBindings(bindings);
    m_switching = false;
}

// Targets destroyed while the transition ran are skipped.
void ZVireoStateGroup::installBindings(const std::vector<PendingBinding> &pending)
{
    for (const PendingBinding &b : pending)
        if (ZObject *t = b.target.data())
            b.script.bindTo(t, b.index);
}
