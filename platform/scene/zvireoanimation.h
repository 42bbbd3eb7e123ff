// Animations of the scene and the easing curves.
//
// Every animation runs on the animation clock of the engine that created it (the
// engine's ZZmlClock, manual unless advanced in real time); objects made outside an
// engine use the scene's own clock, zvireoDefaultClock(). Time is exact: a clock that
// jumps past several steps of a sequence runs each step in turn at the moment it was
// due, so the result does not depend on how the time was cut up.
//
// An animation takes its duration, easing and end values when it starts (a step of a
// sequence when the sequence reaches it): a binding on `duration` that changes while
// it runs affects the next run. An end that is not given is the value of the property
// change the animation covers (in a transition or a Behavior), else the property's
// value at that moment. Defaults: duration 250 ms, easing Linear.
#pragma once

#include "zvireometa.h"

#include <zmlengine.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZVireoAnimationDriver;
class ZVireoAnimationRun;

// The clock of objects that no engine created.
ZZmlClock *zvireoDefaultClock();
// The clock that animates `object`: its engine's (or the engine of an object that owns
// it), else zvireoDefaultClock().
ZZmlClock *zvireoClockFor(const ZObject *object);

// `easing`: the curve of a property animation. Registered as the type `Easing` so
// that documents name the curves (`Easing.OutQuint`).
class ZVireoEasing : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { TypeChanged };
    ZVIREO_SIGNALS
    enum Type : int {
        Linear,
        InQuad,
        OutQuad,
        InOutQuad,
        InCubic,
        OutCubic,
        InOutCubic,
        InQuart,
        OutQuart,
        InOutQuart,
        InQuint,
        OutQuint,
        InOutQuint,
    };
    explicit ZVireoEasing(ZObject *parent = nullptr) : ZObject(parent) {}
    Type type() const { return m_type; }
    bool setType(Type t);
    // The eased progress for a linear progress p in [0, 1].
    static double value(Type type, double p);

private:
    Type m_type = Linear;
};

// A property change an animation can take over: the object, the property and the
// values before and after the change.
struct ZVireoAnimationAction {
    ZPointer<ZObject> target;
    std::string property;
    ZVariant from;
    ZVariant to;
    bool claimed = false;
};

// What an animation acts on when it names no target: the property changes of the
// transition or Behavior running it, else a default object (and property).
struct ZVireoAnimationContext {
    std::vector<ZVireoAnimationAction> *actions = nullptr;
    ZPointer<ZObject> defaultTarget;
    std::string defaultProperty;
};

class ZVireoAbstractAnimation : public ZObject, public ZZmlParserStatus, public ZZmlPropertyValueSource {
    Z_OBJECT
public:
    enum Signal : int {
        RunningChanged,
        PausedChanged,
        LoopsChanged,
        AlwaysRunToEndChanged,
        Started,
        Stopped,
        Finished,
    };
    ZVIREO_SIGNALS
    enum { Infinite = -1 };

    ZVireoAbstractAnimation();
    ~ZVireoAbstractAnimation() override;

    bool isRunning() const { return m_running; }
    void setRunning(bool on);
    bool isPaused() const { return m_paused; }
    void setPaused(bool on);
    int loops() const { return m_loops; }
    void setLoops(int n);
    bool alwaysRunToEnd() const { return m_alwaysRunToEnd; }
    void setAlwaysRunToEnd(bool on);

    // Top-level control (an animation inside a group, transition or Behavior is run
    // by its owner).
    void start();
    void stop();
    void pause();
    void resume();
    void restart();
    void complete();

    // The group, transition or Behavior this animation belongs to (null: top level).
    ZObject *owner() const { return m_owner.data(); }
    void setOwner(ZObject *o) { m_owner = o; }

    // ZZmlParserStatus / ZZmlPropertyValueSource
    void classBegin() override;
    void componentComplete() override;
    void setTarget(const ZZmlProperty &property) override;

    // -- the run protocol, used by groups, transitions and Behaviors
    // Takes the property changes this animation covers (first pass of a run).
    virtual void claim(ZVireoAnimationContext &context);
    // Starts (loop 0) at the current moment.
    void begin();
    // Moves to `t` ms after begin(); returns the time at which it ended when it did
    // (<= t), else -1.
    double advance(double t);
    // Jumps to the end of the run.
    void finish();
    // Stops where it is.
    void halt();

protected:
    // One loop: snapshot the values and duration, move to time t (returns the loop's
    // end time once reached, else -1), jump to the end.
    virtual void beginLoop() = 0;
    virtual double advanceLoop(double t) = 0;
    virtual void finishLoop() = 0;
    virtual void haltLoop() {}
    void setRunningInternal(bool on);
    // How many loops of the current run are done (0 while in the first).
    int loopIndex() const { return m_loopsDone; }

private:
    friend class ZVireoAnimationRun;
    bool m_running = false, m_paused = false, m_alwaysRunToEnd = false;
    int m_loops = 1;
    bool m_complete = true, m_startOnComplete = false, m_runningWritten = false;
    ZPointer<ZObject> m_owner;
    // The top-level run
    std::shared_ptr<ZVireoAnimationRun> m_run;
    ZVireoAnimationContext m_sourceContext;
    // loops
    int m_loopsDone = 0;
    double m_loopStart = 0;
    double m_endTime = 0;
    bool m_done = false;
};

// The property animations: `PropertyAnimation` (any interpolable value),
// `NumberAnimation`, `ColorAnimation`, `SmoothedAnimation`, `OpacityAnimator`.
class ZVireoPropertyAnimation : public ZVireoAbstractAnimation {
    Z_OBJECT
public:
    enum Signal : int {
        TargetChanged,
        TargetsChanged,
        PropertyChanged,
        PropertiesChanged,
        FromChanged,
        ToChanged,
        DurationChanged,
    };
    ZVIREO_SIGNALS
    ZVireoPropertyAnimation();

    ZObject *target() const { return m_target.data(); }
    void setTarget(ZObject *t);
    ZVariantList targets() const;
    void setTargets(const ZVariantList &list);
    std::string property() const { return m_property; }
    void setProperty(const std::string &p);
    std::string properties() const { return m_properties; }
    void setProperties(const std::string &p);
    ZVariant from() const { return m_from; }
    void setFrom(const ZVariant &v);
    void resetFrom();
    ZVariant to() const { return m_to; }
    void setTo(const ZVariant &v);
    void resetTo();
    int duration() const { return m_duration; }
    void setDuration(int ms);
    ZVireoEasing *easing() const { return m_easing; }

    using ZVireoAbstractAnimation::setTarget;
    void claim(ZVireoAnimationContext &context) override;

protected:
    void beginLoop() override;
    double advanceLoop(double t) override;
    void finishLoop() override;
    // The duration of this run, from the snapshot values (SmoothedAnimation derives it
    // from the distance).
    virtual double runDuration() const;
    // Which values this animation interpolates (NumberAnimation: numbers only).
    virtual bool acceptsValue(const ZVariant &v) const;
    // Property names when none are given (OpacityAnimator: "opacity").
    virtual std::vector<std::string> defaultProperties() const { return {}; }
    ZVariant interpolate(const ZVariant &a, const ZVariant &b, double p) const;

    struct Pair {
        ZPointer<ZObject> object;
        int index = -1;
        std::string property;
        bool hasActionFrom = false, hasActionTo = false;
        ZVariant actionFrom, actionTo;
        ZVariant from, to;  // snapshot at begin
    };
    std::vector<Pair> m_pairs;
    double m_runDuration = 0;
    ZVireoEasing::Type m_runEasing = ZVireoEasing::Linear;

private:
    void apply(double progress);
    ZPointer<ZObject> m_target;
    std::vector<ZPointer<ZObject>> m_targets;
    std::string m_property, m_properties;
    ZVariant m_from, m_to;
    int m_duration = 250;
    ZVireoEasing *m_easing;
};

class ZVireoNumberAnimation : public ZVireoPropertyAnimation {
    Z_OBJECT
public:
    ZVireoNumberAnimation() = default;
    double numberFrom() const { return from().toDouble(); }
    void setNumberFrom(double v) { setFrom(v); }
    double numberTo() const { return to().toDouble(); }
    void setNumberTo(double v) { setTo(v); }

protected:
    bool acceptsValue(const ZVariant &v) const override;
};

class ZVireoColorAnimation : public ZVireoPropertyAnimation {
    Z_OBJECT
public:
    ZVireoColorAnimation() = default;
    ZColor colorFrom() const { return from().toColor(); }
    void setColorFrom(ZColor v) { setFrom(v); }
    ZColor colorTo() const { return to().toColor(); }
    void setColorTo(ZColor v) { setTo(v); }

protected:
    bool acceptsValue(const ZVariant &v) const override;
};

// Moves at `velocity` units per second (default 200); when `duration` is set too the
// quicker of the two wins. The motion itself is linear.
class ZVireoSmoothedAnimation : public ZVireoNumberAnimation {
    Z_OBJECT
public:
    enum Signal : int { VelocityChanged };
    ZVIREO_SIGNALS
    ZVireoSmoothedAnimation();
    double velocity() const { return m_velocity; }
    void setVelocity(double v);

protected:
    double runDuration() const override;

private:
    double m_velocity = 200;
};

// An animation of `opacity` (of the Behavior's or the transition's target unless a
// target is named).
class ZVireoOpacityAnimator : public ZVireoNumberAnimation {
    Z_OBJECT
public:
    ZVireoOpacityAnimator() = default;

protected:
    std::vector<std::string> defaultProperties() const override { return {"opacity"}; }
};

// `PauseAnimation { duration }`
class ZVireoPauseAnimation : public ZVireoAbstractAnimation {
    Z_OBJECT
public:
    enum Signal : int { DurationChanged };
    ZVIREO_SIGNALS
    ZVireoPauseAnimation() = default;
    int duration() const { return m_duration; }
    void setDuration(int ms);

protected:
    void beginLoop() override;
    double advanceLoop(double t) override;
    void finishLoop() override {}

private:
    int m_duration = 250;
    double m_runDuration = 0;
};

// `PropertyAction { target(s); property; value }`: sets the value at once when reached.
class ZVireoPropertyAction : public ZVireoAbstractAnimation {
    Z_OBJECT
public:
    enum Signal : int { TargetChanged, TargetsChanged, PropertyChanged, PropertiesChanged, ValueChanged };
    ZVIREO_SIGNALS
    ZVireoPropertyAction() = default;
    ZObject *target() const { return m_target.data(); }
    void setTarget(ZObject *t);
    ZVariantList targets() const;
    void setTargets(const ZVariantList &list);
    std::string property() const { return m_property; }
    void setProperty(const std::string &p);
    std::string properties() const { return m_properties; }
    void setProperties(const std::string &p);
    ZVariant value() const { return m_value; }
    void setValue(const ZVariant &v);
    void claim(ZVireoAnimationContext &context) override;
    using ZVireoAbstractAnimation::setTarget;

protected:
    void beginLoop() override { m_fired = false; }
    double advanceLoop(double t) override;
    void finishLoop() override;

private:
    void fire();
    struct Item {
        ZPointer<ZObject> object;
        std::string property;
        ZVariant value;
    };
    std::vector<Item> m_items;
    bool m_fired = false;
    ZPointer<ZObject> m_target;
    std::vector<ZPointer<ZObject>> m_targets;
    std::string m_property, m_properties;
    ZVariant m_value;
};

// `SequentialAnimation` and `ParallelAnimation`: groups of animations.
class ZVireoAnimationGroup : public ZVireoAbstractAnimation {
    Z_OBJECT
public:
    enum Signal : int { AnimationsChanged };
    ZVIREO_SIGNALS
    ZVireoAnimationGroup() = default;
    ZVariantList animations() const;
    void setAnimations(const ZVariantList &list);
    std::vector<ZVireoAbstractAnimation *> animationList() const;
    void claim(ZVireoAnimationContext &context) override;

protected:
    void haltLoop() override;
    std::vector<ZPointer<ZObject>> m_animations;
};

class ZVireoSequentialAnimation : public ZVireoAnimationGroup {
    Z_OBJECT
public:
    ZVireoSequentialAnimation() = default;

protected:
    void beginLoop() override;
    double advanceLoop(double t) override;
    void finishLoop() override;

private:
    std::size_t m_current = 0;
    double m_currentStart = 0;
    bool m_currentBegun = false;
};

class ZVireoParallelAnimation : public ZVireoAnimationGroup {
    Z_OBJECT
public:
    ZVireoParallelAnimation() = default;

protected:
    void beginLoop() override;
    double advanceLoop(double t) override;
    void finishLoop() override;

private:
    std::vector<double> m_ends;  // -1 while a child runs
};

// `Behavior on property { animation }`: the writes of the property that the engine
// makes (bindings, assignments) are animated from the current value to the new one.
// Writes before the object's document is complete are not animated.
class ZVireoBehavior : public ZObject, public ZZmlPropertyValueInterceptor, public ZZmlParserStatus {
    Z_OBJECT
public:
    enum Signal : int { AnimationChanged, EnabledChanged, TargetValueChanged };
    ZVIREO_SIGNALS
    ZVireoBehavior() = default;
    ~ZVireoBehavior() override;
    ZVireoAbstractAnimation *animation() const;
    void setAnimation(ZVireoAbstractAnimation *a);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    ZVariant targetValue() const { return m_targetValue; }
    const ZZmlProperty &targetProperty() const { return m_property; }

    void setTarget(const ZZmlProperty &property) override;
    void write(const ZVariant &value) override;
    void classBegin() override { m_finalized = false; }
    void componentComplete() override { m_finalized = true; }

    // The Behavior installed on a property, if any.
    static ZVireoBehavior *find(const ZObject *object, int propertyIndex);
    // Writes a property as the engine writes it for documents: through its Behavior
    // when there is one (animated), else directly. For the framework's own writes of
    // values that documents animate (a popup's dimming opacity).
    static bool writeThrough(ZObject *object, std::string_view property, const ZVariant &value);

private:
    ZPointer<ZObject> m_animation;
    bool m_enabled = true, m_finalized = true;
    ZZmlProperty m_property;
    ZVariant m_targetValue;
    std::shared_ptr<ZVireoAnimationRun> m_run;
    std::vector<ZVireoAnimationAction> m_actions;
};

// Runs an animation tree on a clock; the handle of one run of a top-level animation,
// a transition or a Behavior's animation.
class ZVireoAnimationRun : public std::enable_shared_from_this<ZVireoAnimationRun> {
public:
    using Step = std::function<double(double)>;  // advance(t) -> end time or -1
    using Done = std::function<void(bool finished)>;
    ZVireoAnimationRun(ZZmlClock *clock, Step step, Done done);
    ~ZVireoAnimationRun();
    // Starts at the clock's current time and takes the first step (t = 0).
    static std::shared_ptr<ZVireoAnimationRun> start(const ZObject *clockOwner, Step step, Done done);
    bool isRunning() const { return m_running; }
    void stop();      // calls `done` with finished = false
    void complete();  // ends the run as finished (the caller moved the animation to its end)
    void tick(double now);
    void pause();
    void resume();
    double startTime() const { return m_start; }

private:
    void end(bool finished);
    bool clockAlive() const;
    ZZmlClock *m_clock;
    ZPointer<ZObject> m_engine;
    bool m_hasEngine = false;
    Step m_step;
    Done m_done;
    double m_start = 0;
    double m_pausedAt = -1;
    bool m_running = false;
};
