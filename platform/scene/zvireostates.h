// States and transitions: `State` (name, when, changes), `PropertyChanges`,
// `Transition` (from, to, animations) and the state group of an item.
//
// Switching state computes, for every property a state sets, its value in the new
// state (the value the new state gives it, or the value it had before any state set
// it, its binding put back). The first enabled transition whose `from` and `to` match
// the switch animates what its animations cover; everything else is applied at once.
// A switch while a transition runs stops it where it is: the next one starts from the
// current values.
#pragma once

#include "zvireoanimation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZVireoItem;

// `PropertyChanges { target: t; opacity: 0.75 }`: values a state gives to properties
// of its target (also written `PropertyChanges { t.opacity: 0.75 }`). A value that is
// not a plain literal is a binding while the state is current; the property's own
// binding is taken off for that time and put back when the state is left.
class ZVireoPropertyChanges : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { TargetChanged, RestoreEntryValuesChanged };
    ZVIREO_SIGNALS
    ZVireoPropertyChanges() = default;
    ZObject *target() const { return m_target.data(); }
    void setTarget(ZObject *t);
    bool restoreEntryValues() const { return m_restore; }
    void setRestoreEntryValues(bool on);

    struct Change {
        std::string object;    // a path to the target ("control.contentItem"); empty: `target`
        std::string property;
        ZVariant value;
        std::function<ZVariant()> expression;  // native: evaluated on each application
        ZZmlScriptValue script;                // from a document: a binding while the state holds
    };
    void setValue(const std::string &property, const ZVariant &value);
    void setExpression(const std::string &property, std::function<ZVariant()> expression);
    // Every change, the document's included.
    const std::vector<Change> &changes() const;
    // The object a change applies to.
    ZObject *targetOf(const Change &change) const;

private:
    ZPointer<ZObject> m_target;
    bool m_restore = true;
    mutable bool m_read = false;
    mutable std::vector<Change> m_changes;
};

// `State { name; when; PropertyChanges {...} }`
class ZVireoState : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { NameChanged, WhenChanged, ChangesChanged };
    ZVIREO_SIGNALS
    ZVireoState() = default;
    std::string name() const { return m_name; }
    void setName(const std::string &n);
    bool when() const { return m_when; }
    void setWhen(bool on);
    // Whether `when` was ever given (only such states switch by their condition).
    bool isWhenKnown() const { return m_whenKnown; }
    ZVariantList changes() const;
    void setChanges(const ZVariantList &list);
    std::vector<ZVireoPropertyChanges *> propertyChanges() const;

private:
    std::string m_name;
    bool m_when = false;
    bool m_whenKnown = false;
    std::vector<ZPointer<ZObject>> m_changes;
};

// `Transition { from; to; animations }`: the animations run together. Besides state
// switches, templates run transitions themselves (a popup's enter and exit, a
// progress transition): start() with the property changes to animate and the object
// that animations without a target act on.
class ZVireoTransition : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { FromChanged, ToChanged, EnabledChanged, RunningChanged, AnimationsChanged };
    ZVIREO_SIGNALS
    ZVireoTransition();
    ~ZVireoTransition() override;
    std::string from() const { return m_from; }
    void setFrom(const std::string &s);
    std::string to() const { return m_to; }
    void setTo(const std::string &s);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool running() const;
    ZVariantList animations() const;
    void setAnimations(const ZVariantList &list);
    std::vector<ZVireoAbstractAnimation *> animationList() const;

    // How well the transition matches a switch from `a` to `b`: -1 no match, else the
    // number of names matched exactly.
    int matchScore(const std::string &a, const std::string &b) const;

    // Runs the animations over `actions` (consumed by the animations that cover them;
    // the rest are left in `actions` for the caller to apply). `defaultTarget` is the
    // object that animations naming no target act on. `done` runs when the transition
    // finished or was stopped (finished = true only when it ran to its end).
    void start(std::vector<ZVireoAnimationAction> &actions, ZObject *defaultTarget,
               std::function<void(bool finished)> done = {});
    void stop();
    void complete();

private:
    double step(double t);
    std::string m_from = "*", m_to = "*";
    bool m_enabled = true;
    std::vector<ZPointer<ZObject>> m_animations;
    std::vector<ZPointer<ZVireoAbstractAnimation>> m_runAnimations;
    std::vector<double> m_ends;
    std::shared_ptr<ZVireoAnimationRun> m_run;
};

// The states of an item.
class ZVireoStateGroup : public ZObject {
    Z_OBJECT
public:
    explicit ZVireoStateGroup(ZVireoItem *item);
    ~ZVireoStateGroup() override;
    ZVariantList states() const;
    void setStates(const ZVariantList &list);
    ZVariantList transitions() const;
    void setTransitions(const ZVariantList &list);
    std::string state() const { return m_state; }
    // An explicit switch (the `state` property).
    void setState(const std::string &name);
    void componentComplete();
    ZVireoTransition *runningTransition() const;

private:
    void whenChanged();
    std::string stateFromWhen() const;
    void switchTo(const std::string &name);
    ZVireoState *findState(const std::string &name) const;

    struct Base {
        ZPointer<ZObject> target;
        std::string property;
        ZVariant value;
        ZZmlBindingHandle binding;  // the property's own binding while a state overrides it
    };
    struct PendingBinding {
        ZPointer<ZObject> target;
        int index = -1;
        ZZmlScriptValue script;
    };
    void installBindings(const std::vector<PendingBinding> &pending);
    ZVireoItem *m_item;
    std::vector<ZPointer<ZObject>> m_states;
    std::vector<ZPointer<ZObject>> m_transitions;
    std::vector<ZConnection> m_whenConnections;
    std::vector<Base> m_bases;
    std::string m_state;
    std::string m_explicitState;
    bool m_explicit = false;
    bool m_pending = false;
    bool m_switching = false;
    ZPointer<ZVireoTransition> m_running;
};
