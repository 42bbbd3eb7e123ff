/*
 * Plays value changes over time: numbers, colours, pauses and instant property writes, alone, in
 * sequential or parallel groups, or set off by a write to a property that has a Behavior. One
 * ticker per clock steps the runs; a run calls advance() on its top animation, which passes the
 * time down through loops to children. The order for each play is claim(), which settles what to
 * change, then begin(), then advance() until it returns zero or more; finish() and halt() cut a
 * play short, with and without end values.
 */
#include "zvireoanimation.h"

#include "zvireoscene.h"

#include <zglobal.h>

#include <algorithm>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------
// Clocks

ZZmlClock *zvireoDefaultClock()
{
    // Allocated once and not freed, so objects destroyed during program exit can still use it.
    static ZZmlClock *clock = new ZZmlClock;
    return clock;
}

namespace {
// Walks the parent chain first and the scene's ancestor chain second, taking the nearest object
// that has an engine. The result is null when neither chain leads to one, and callers then use the
// default clock.
ZZmlEngine *engineFor(const ZObject *o)
{
    for (const ZObject *a = o; a; a = a->parent())
        if (ZZmlEngine *e = ZZmlEngine::engineOf(a))
            return e;
    for (const ZObject *a = o; a; a = ZVireoScene::ancestorOf(a))
        if (ZZmlEngine *e = ZZmlEngine::engineOf(a))
            return e;
    return nullptr;
}

// Splits both strings at commas, trims blanks and tabs, and drops empty and repeated names,
// keeping the order of first appearance: "x, y" and "y,width" give x, y, width.
std::vector<std::string> splitNames(const std::string &a, const std::string &b)
{
    std::vector<std::string> out;
    for (const std::string *s : {&a, &b}) {
        std::size_t i = 0;
        while (i <= s->size()) {
            std::size_t j = s->find(',', i);
            if (j == std::string::npos)
                j = s->size();
            std::string n = s->substr(i, j - i);
            n.erase(0, n.find_first_not_of(" \t"));
            n.erase(n.find_last_not_of(" \t") + 1);
            if (!n.empty() && std::find(out.begin(), out.end(), n) == out.end())
                out.push_back(n);
            i = j + 1;
        }
    }
    return out;
}

// The single target comes first and a repeat of it in the list is dropped, so an object is not
// animated twice. Objects already destroyed are left out.
std::vector<ZObject *> targetList(const ZPointer<ZObject> &one, const std::vector<ZPointer<ZObject>> &many)
{
    std::vector<ZObject *> out;
    if (ZObject *o = one.data())
        out.push_back(o);
    for (const auto &p : many)
        if (ZObject *o = p.data())
            if (std::find(out.begin(), out.end(), o) == out.end())
                out.push_back(o);
    return out;
}

ZVariantList objectList(const std::vector<ZPointer<ZObject>> &v)
{
    ZVariantList out;
    for (const auto &p : v)
        if (ZObject *o = p.data())
            out.push_back(ZVariant(o));
    return out;
}

std::vector<ZPointer<ZObject>> pointerList(const ZVariantList &l)
{
    std::vector<ZPointer<ZObject>> out;
    for (const ZVariant &v : l)
        if (ZObject *o = v.toObject())
            out.emplace_back(o);
    return out;
}

bool isColorValue(const ZVariant &v)
{
    return v.holds<ZColor>();
}
}  // namespace

ZZmlClock *zvireoClockFor(const ZObject *object)
{
    ZZmlEngine *e = engineFor(object);
    return e ? e->clock() : zvireoDefaultClock();
}

// ---------------------------------------------------------------------------
// Runs

namespace {
// One ticker per clock drives every run on it.
struct ClockDriver {
    ZZmlClock *clock = nullptr;
    ZPointer<ZObject> engine;
    // Tells a clock without an engine from one whose engine has died: both show a null engine
    // pointer, but just the second makes the driver dead.
    bool hasEngine = false;
    int ticker = 0;
    // Weak, so whoever holds the shared pointer returned by ZVireoAnimationRun::start() owns the
    // run. Letting go of it ends the run without a call of its done callback.
    std::vector<std::weak_ptr<ZVireoAnimationRun>> runs;

    bool alive() const { return !hasEngine || engine.data(); }
    // Walks a copy of the list, because a step may start another run and so grow the list in the
    // middle of the walk. Ended and released runs are swept out afterwards.
    void tick(double now)
    {
        // Runs started during this step took their first step already.
        const auto current = runs;
        for (const auto &w : current)
            if (auto r = w.lock())
                r->tick(now);
        std::erase_if(runs, [](const std::weak_ptr<ZVireoAnimationRun> &w) {
            auto r = w.lock();
            return !r || !r->isRunning();
        });
    }
};

std::vector<std::unique_ptr<ClockDriver>> &clockDrivers()
{
    static auto *v = new std::vector<std::unique_ptr<ClockDriver>>;
    return *v;
}

// Finds or creates the driver of a clock. Dead drivers must go before the search: a new clock
// could sit at the address of a destroyed one and would then match a driver that no longer ticks.
ClockDriver *driverFor(ZZmlClock *clock, ZZmlEngine *engine)
{
    auto &all = clockDrivers();
    // Drivers of clocks whose engine is gone go (their clock went with it).
    std::erase_if(all, [](const std::unique_ptr<ClockDriver> &d) { return !d->alive(); });
    for (auto &d : all)
        if (d->clock == clock)
            return d.get();
    auto d = std::make_unique<ClockDriver>();
    d->clock = clock;
    d->engine = engine;
    d->hasEngine = engine != nullptr;
    ClockDriver *raw = d.get();
    // The ticker keeps a raw pointer to the driver. It stays good while the vector grows, because
    // the driver itself lives on the heap behind its unique_ptr.
    d->ticker = clock->addTicker([raw](double now) { raw->tick(now); });
    all.push_back(std::move(d));
    return raw;
}
}  // namespace

ZVireoAnimationRun::ZVireoAnimationRun(ZZmlClock *clock, Step step, Done done)
    : m_clock(clock), m_step(std::move(step)), m_done(std::move(done))
{
}

ZVireoAnimationRun::~ZVireoAnimationRun() = default;

// A run on the default clock has no engine to lose and counts as alive. Otherwise a null engine
// pointer means that m_clock must not be touched any more.
bool ZVireoAnimationRun::clockAlive() const
{
    return !m_hasEngine || m_engine.data();
}

// The first step is taken before this returns, so a run of zero length has already ended and
// called done when the caller receives the pointer. The caller has to keep that pointer, since the
// driver holds a weak one.
std::shared_ptr<ZVireoAnimationRun> ZVireoAnimationRun::start(const ZObject *clockOwner, Step step, Done done)
{
    ZZmlEngine *engine = engineFor(clockOwner);
    ZZmlClock *clock = engine ? engine->clock() : zvireoDefaultClock();
    auto run = std::make_shared<ZVireoAnimationRun>(clock, std::move(step), std::move(done));
    run->m_engine = engine;
    run->m_hasEngine = engine != nullptr;
    run->m_start = clock->now();
    run->m_running = true;
    driverFor(clock, engine)->runs.push_back(run);
    run->tick(clock->now());
    return run;
}

// Hands the step the time since m_start. A negative result means go on; zero or more ends the run
// as finished.
void ZVireoAnimationRun::tick(double now)
{
    if (!m_running || m_pausedAt >= 0)
        return;
    // The step may set off handlers that drop the last shared pointer to this run or stop it.
    // Holding keep preserves the object, and testing m_running again afterwards avoids ending the
    // run twice.
    auto keep = shared_from_this();
    const double r = m_step(now - m_start);
    if (r >= 0 && m_running)
        end(true);
}

// Both a stop and a completion pass through here; finished tells them apart. The flag is cleared
// and the callback moved out before the call, so a stop() or complete() from inside it does
// nothing and it runs just once.
void ZVireoAnimationRun::end(bool finished)
{
    auto keep = shared_from_this();
    m_running = false;
    Done d = std::move(m_done);
    m_done = nullptr;
    if (d)
        d(finished);
}

void ZVireoAnimationRun::stop()
{
    if (m_running)
        end(false);
}

void ZVireoAnimationRun::complete()
{
    if (m_running)
        end(true);
}

void ZVireoAnimationRun::pause()
{
    if (m_running && m_pausedAt < 0 && clockAlive())
        m_pausedAt = m_clock->now();
}

void ZVireoAnimationRun::resume()
{
    if (m_pausedAt >= 0 && clockAlive()) {
        // Shifts the start by the length of the pause, so the paused time does not count. Started
        // at 1000, paused at 1300 and resumed at 1800, the start becomes 1500 and the elapsed time
        // is still 300.
        m_start += m_clock->now() - m_pausedAt;
        m_pausedAt = -1;
    }
}

// ---------------------------------------------------------------------------
// Easing

namespace {
using E = ZVireoEasing;
constexpr ZMetaMethodData kEasingMethods[] = {zvSignal("typeChanged()")};
constexpr ZMetaPropertyData kEasingProperties[] = {
    zvProperty<&E::type, &E::setType>("type", E::TypeChanged, "Type"),
};
const char *const kEasingKeys[] = {"Linear",   "InQuad",   "OutQuad",  "InOutQuad",  "InCubic",
                                   "OutCubic", "InOutCubic", "InQuart", "OutQuart", "InOutQuart",
                                   "InQuint",  "OutQuint", "InOutQuint"};
// Matched by position with kEasingKeys. ZVireoEasing::value() computes with these numbers, so the
// order has to stay: linear, then in, out and in-out for each power.
const int kEasingValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr ZMetaEnumData kEasingEnums[] = {zvEnum("Type", kEasingKeys, kEasingValues)};
constexpr ZClassInfoData kEasingInfo[] = {{"ZML.Element", "Easing"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoEasing, ZObject, kEasingInfo, kEasingEnums, kEasingMethods, kEasingProperties)

bool ZVireoEasing::setType(Type t)
{
    if (t < Linear || t > InOutQuint) {
        zmlWarning(this, "easing.type: unknown curve " + std::to_string(static_cast<int>(t)));
        return false;
    }
    zvAssign(this, m_type, t, TypeChanged);
    return true;
}

// Maps progress to eased progress. Input outside 0..1 is clamped and both ends are returned
// exactly, so no curve misses its start or end by a rounding error.
double ZVireoEasing::value(Type type, double p)
{
    if (p <= 0)
        return 0;
    if (p >= 1)
        return 1;
    if (type == Linear)
        return p;
    // InOutQuad is 3, so k = 2, power = 2, kind = 2: p = 0.25 gives 2 * 0.0625 = 0.125, and p =
    // 0.75 gives 1 - 0.25 / 2 = 0.875. OutQuint is 11, so k = 10, power = 5, kind = 1.
    const int k = static_cast<int>(type) - 1;  // 0..11: (power - 2) * 3 + kind
    const int power = k / 3 + 2;
    const int kind = k % 3;  // 0 in, 1 out, 2 in-out
    switch (kind) {
    case 0: return std::pow(p, power);
    case 1: return 1 - std::pow(1 - p, power);
    default:
        return p < 0.5 ? std::pow(2.0, power - 1) * std::pow(p, power) : 1 - std::pow(-2 * p + 2, power) / 2;
    }
}

// ---------------------------------------------------------------------------
// Abstract animation

namespace {
using A = ZVireoAbstractAnimation;
constexpr ZMetaMethodData kAnimationMethods[] = {
    zvSignal("runningChanged()"),
    zvSignal("pausedChanged()"),
    zvSignal("loopsChanged()"),
    zvSignal("alwaysRunToEndChanged()"),
    zvSignal("started()"),
    zvSignal("stopped()"),
    zvSignal("finished()"),
    zvMethod<&A::start>("start()"),
    zvMethod<&A::stop>("stop()"),
    zvMethod<&A::pause>("pause()"),
    zvMethod<&A::resume>("resume()"),
    zvMethod<&A::restart>("restart()"),
    zvMethod<&A::complete>("complete()"),
};
constexpr ZMetaPropertyData kAnimationProperties[] = {
    zvProperty<&A::isRunning, &A::setRunning>("running", A::RunningChanged),
    zvProperty<&A::isPaused, &A::setPaused>("paused", A::PausedChanged),
    zvProperty<&A::loops, &A::setLoops>("loops", A::LoopsChanged),
    zvProperty<&A::alwaysRunToEnd, &A::setAlwaysRunToEnd>("alwaysRunToEnd", A::AlwaysRunToEndChanged),
};
const char *const kLoopKeys[] = {"Infinite"};
const int kLoopValues[] = {-1};
constexpr ZMetaEnumData kAnimationEnums[] = {zvEnum("Loops", kLoopKeys, kLoopValues)};
constexpr ZClassInfoData kAnimationInfo[] = {{"ZML.Element", "anonymous"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoAbstractAnimation, ZObject, kAnimationInfo, kAnimationEnums, kAnimationMethods,
                   kAnimationProperties)

ZVireoAbstractAnimation::ZVireoAbstractAnimation() = default;

ZVireoAbstractAnimation::~ZVireoAbstractAnimation()
{
    // The run is moved out first, so m_run is already null while stop() calls the done callback.
    if (m_run) {
        auto run = std::move(m_run);
        run->stop();
    }
}

void ZVireoAbstractAnimation::setRunningInternal(bool on)
{
    zvAssign(this, m_running, on, RunningChanged);
}

void ZVireoAbstractAnimation::setRunning(bool on)
{
    // Remembered so that setTarget() does not switch on an animation whose running property was
    // written explicitly, even to false.
    m_runningWritten = true;
    if (!m_complete) {
        m_startOnComplete = on;
        return;
    }
    if (on)
        start();
    else
        stop();
}

void ZVireoAbstractAnimation::setPaused(bool on)
{
    if (on)
        pause();
    else
        resume();
}

void ZVireoAbstractAnimation::setLoops(int n)
{
    zvAssign(this, m_loops, n, LoopsChanged);
}

void ZVireoAbstractAnimation::setAlwaysRunToEnd(bool on)
{
    zvAssign(this, m_alwaysRunToEnd, on, AlwaysRunToEndChanged);
}

// Works in a fixed order: claim() picks the properties, begin() sets up the first loop, running
// and started are announced, and then the run takes its first step. An animation of zero length
// therefore reports running, started, stopped and finished within this one call.
void ZVireoAbstractAnimation::start()
{
    if (owner()) {
        zmlWarning(this, "an animation inside a group, transition or Behavior is run by its owner");
        return;
    }
    if (!m_complete) {
        m_startOnComplete = true;
        return;
    }
    if (m_run && m_run->isRunning())
        return;
    ZVireoAnimationContext ctx = m_sourceContext;
    claim(ctx);
    begin();
    setRunningInternal(true);
    zvNotify(this, Started);
    // The callbacks hold a guarded pointer in case the animation is destroyed before the run ends.
    // A step that finds it gone returns 0.0, which ends the run.
    ZPointer<ZObject> self(this);
    m_run = ZVireoAnimationRun::start(
        this,
        [self](double t) {
            auto *a = static_cast<ZVireoAbstractAnimation *>(self.data());
            return a ? a->advance(t) : 0.0;
        },
        [self](bool finished) {
            auto *a = static_cast<ZVireoAbstractAnimation *>(self.data());
            if (!a)
                return;
            // Paused is cleared before running, and stopped comes before finished. A plain stop
            // gives stopped alone; a natural end or complete() gives both.
            if (a->m_paused)
                zvAssign(a, a->m_paused, false, PausedChanged);
            a->setRunningInternal(false);
            zvNotify(a, Stopped);
            if (finished)
                zvNotify(a, Finished);
        });
}

void ZVireoAbstractAnimation::stop()
{
    if (!m_run || !m_run->isRunning()) {
        // Nothing is running, so what gets called off here is a start still waiting for
        // componentComplete().
        m_startOnComplete = false;
        return;
    }
    // With this flag a stop becomes a completion: the end values are written within this call, and
    // the remaining time is not played.
    if (m_alwaysRunToEnd) {
        complete();
        return;
    }
    // Marks the animation as done without writing end values, so properties stay where the last
    // step left them.
    halt();
    m_run->stop();
}

void ZVireoAbstractAnimation::complete()
{
    if (!m_run || !m_run->isRunning())
        return;
    // The end values are written before the run ends, so handlers of stopped and finished already
    // see them.
    finish();
    m_run->complete();
}

void ZVireoAbstractAnimation::pause()
{
    if (!m_run || !m_run->isRunning() || m_paused)
        return;
    m_run->pause();
    zvAssign(this, m_paused, true, PausedChanged);
}

void ZVireoAbstractAnimation::resume()
{
    if (!m_paused)
        return;
    if (m_run)
        m_run->resume();
    zvAssign(this, m_paused, false, PausedChanged);
}

void ZVireoAbstractAnimation::restart()
{
    // If a run with alwaysRunToEnd is in progress, this completes it, so finished is emitted
    // before the new start.
    stop();
    start();
}

void ZVireoAbstractAnimation::classBegin()
{
    m_complete = false;
}

void ZVireoAbstractAnimation::componentComplete()
{
    m_complete = true;
    if (m_startOnComplete && !owner()) {
        m_startOnComplete = false;
        start();
    }
}

// Attaches the animation to one property, which becomes the fallback in claim() when the animation
// names no target or property itself. It then starts on completion, unless running was written.
void ZVireoAbstractAnimation::setTarget(const ZZmlProperty &property)
{
    m_sourceContext.defaultTarget = property.object();
    m_sourceContext.defaultProperty = property.name();
    if (!m_runningWritten)
        m_startOnComplete = true;
}

void ZVireoAbstractAnimation::claim(ZVireoAnimationContext &) {}

// Has to follow claim() and precede advance(): it puts the loop count, the loop start and the done
// mark back, then sets up the first loop.
void ZVireoAbstractAnimation::begin()
{
    m_loopsDone = 0;
    m_loopStart = 0;
    m_done = false;
    beginLoop();
}

// Moves to time t, counted from begin(). Returns -1 while the animation goes on, otherwise the
// time at which it ended, which may lie before t, so that a sequence can give the rest to its next
// child. With two loops of 250 and t = 600, the first ends at 250, the second is asked for 350 and
// ends at 500, and 500 is returned.
double ZVireoAbstractAnimation::advance(double t)
{
    if (m_done)
        return m_endTime;
    while (true) {
        const double r = advanceLoop(t - m_loopStart);
        if (r < 0)
            return -1;
        ++m_loopsDone;
        const double end = m_loopStart + r;
        // A count of zero, or a negative one other than Infinite (-1), plays one loop.
        if (m_loops != Infinite && m_loopsDone >= std::max(1, m_loops)) {
            m_done = true;
            m_endTime = end;
            return end;
        }
        if (r <= 0) {
            // A loop that takes no time repeats once per clock step.
            m_loopStart = t;
            beginLoop();
            return -1;
        }
        // The next loop starts where this one ended and not at t, so a late clock step loses no
        // time; several short loops may pass in a single call.
        m_loopStart = end;
        beginLoop();
    }
}

// Jumps to the end of the current loop and skips the loops not yet played, which is how an
// infinite animation can be completed too.
void ZVireoAbstractAnimation::finish()
{
    if (m_done)
        return;
    finishLoop();
    m_done = true;
}

void ZVireoAbstractAnimation::halt()
{
    if (m_done)
        return;
    haltLoop();
    m_done = true;
}

// ---------------------------------------------------------------------------
// Property animations

namespace {
using PA = ZVireoPropertyAnimation;
constexpr ZMetaMethodData kPropAnimMethods[] = {
    zvSignal("targetChanged()"),     zvSignal("targetsChanged()"), zvSignal("propertyChanged()"),
    zvSignal("propertiesChanged()"), zvSignal("fromChanged()"),    zvSignal("toChanged()"),
    zvSignal("durationChanged()"),
};
constexpr ZMetaPropertyData kPropAnimProperties[] = {
    zvProperty<&PA::target, static_cast<void (PA::*)(ZObject *)>(&PA::setTarget)>("target", PA::TargetChanged,
                                                                                  "ZObject*"),
    zvProperty<&PA::targets, &PA::setTargets>("targets", PA::TargetsChanged),
    zvProperty<&PA::property, &PA::setProperty>("property", PA::PropertyChanged),
    zvProperty<&PA::properties, &PA::setProperties>("properties", PA::PropertiesChanged),
    zvProperty<&PA::from, &PA::setFrom, &PA::resetFrom>("from", PA::FromChanged),
    zvProperty<&PA::to, &PA::setTo, &PA::resetTo>("to", PA::ToChanged),
    zvProperty<&PA::duration, &PA::setDuration>("duration", PA::DurationChanged),
    zvConstant<&PA::easing>("easing", "ZVireoEasing*"),
};
constexpr ZClassInfoData kPropAnimInfo[] = {{"ZML.Element", "PropertyAnimation"}};

using NA = ZVireoNumberAnimation;
constexpr ZMetaPropertyData kNumberProperties[] = {
    zvPropertyWithBaseSignal<&NA::numberFrom, &NA::setNumberFrom, &PA::resetFrom>("from", "fromChanged"),
    zvPropertyWithBaseSignal<&NA::numberTo, &NA::setNumberTo, &PA::resetTo>("to", "toChanged"),
};
constexpr ZClassInfoData kNumberInfo[] = {{"ZML.Element", "NumberAnimation"}};

using CA = ZVireoColorAnimation;
constexpr ZMetaPropertyData kColorProperties[] = {
    zvPropertyWithBaseSignal<&CA::colorFrom, &CA::setColorFrom, &PA::resetFrom>("from", "fromChanged"),
    zvPropertyWithBaseSignal<&CA::colorTo, &CA::setColorTo, &PA::resetTo>("to", "toChanged"),
};
constexpr ZClassInfoData kColorInfo[] = {{"ZML.Element", "ColorAnimation"}};

using SA = ZVireoSmoothedAnimation;
constexpr ZMetaMethodData kSmoothedMethods[] = {zvSignal("velocityChanged()")};
constexpr ZMetaPropertyData kSmoothedProperties[] = {
    zvProperty<&SA::velocity, &SA::setVelocity>("velocity", SA::VelocityChanged),
};
constexpr ZClassInfoData kSmoothedInfo[] = {{"ZML.Element", "SmoothedAnimation"}};
constexpr ZClassInfoData kOpacityInfo[] = {{"ZML.Element", "OpacityAnimator"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoPropertyAnimation, ZVireoAbstractAnimation, kPropAnimInfo, zvNone, kPropAnimMethods,
                   kPropAnimProperties)
ZVIREO_META_OBJECT(ZVireoNumberAnimation, ZVireoPropertyAnimation, kNumberInfo, zvNone, zvNone, kNumberProperties)
ZVIREO_META_OBJECT(ZVireoColorAnimation, ZVireoPropertyAnimation, kColorInfo, zvNone, zvNone, kColorProperties)
ZVIREO_META_OBJECT(ZVireoSmoothedAnimation, ZVireoNumberAnimation, kSmoothedInfo, zvNone, kSmoothedMethods,
                   kSmoothedProperties)
ZVIREO_META_OBJECT(ZVireoOpacityAnimator, ZVireoNumberAnimation, kOpacityInfo, zvNone, zvNone, zvNone)

ZVireoPropertyAnimation::ZVireoPropertyAnimation() : m_easing(new ZVireoEasing(this)) {}

void ZVireoPropertyAnimation::setTarget(ZObject *t)
{
    if (m_target.data() == t)
        return;
    m_target = t;
    zvNotify(this, TargetChanged);
}

ZVariantList ZVireoPropertyAnimation::targets() const
{
    return objectList(m_targets);
}

void ZVireoPropertyAnimation::setTargets(const ZVariantList &list)
{
    m_targets = pointerList(list);
    zvNotify(this, TargetsChanged);
}

void ZVireoPropertyAnimation::setProperty(const std::string &p)
{
    zvAssign(this, m_property, p, PropertyChanged);
}

void ZVireoPropertyAnimation::setProperties(const std::string &p)
{
    zvAssign(this, m_properties, p, PropertiesChanged);
}

void ZVireoPropertyAnimation::setFrom(const ZVariant &v)
{
    // Types are compared as well as values, so a value that equals the old one across types is
    // still stored.
    if (m_from.typeId() == v.typeId() && m_from == v)
        return;
    m_from = v;
    zvNotify(this, FromChanged);
}

// An invalid variant means unset: beginLoop() then falls back on the action's value, or on what
// the property holds.
void ZVireoPropertyAnimation::resetFrom()
{
    setFrom(ZVariant());
}

void ZVireoPropertyAnimation::setTo(const ZVariant &v)
{
    if (m_to.typeId() == v.typeId() && m_to == v)
        return;
    m_to = v;
    zvNotify(this, ToChanged);
}

void ZVireoPropertyAnimation::resetTo()
{
    setTo(ZVariant());
}

void ZVireoPropertyAnimation::setDuration(int ms)
{
    // -1 is let through as the mark for "no duration". The base runDuration() turns it into 0,
    // while the smoothed animation then goes by its velocity alone.
    if (ms < 0 && ms != -1) {
        zmlWarning(this, "duration: a negative duration is not allowed; left at " + std::to_string(m_duration));
        return;
    }
    zvAssign(this, m_duration, ms, DurationChanged);
}

// Filters the actions that claim() finds by a broad match. It is not asked when both target and
// property are named, since that choice is explicit.
bool ZVireoPropertyAnimation::acceptsValue(const ZVariant &) const
{
    return true;
}

bool ZVireoNumberAnimation::acceptsValue(const ZVariant &v) const
{
    return v.isNumber();
}

bool ZVireoColorAnimation::acceptsValue(const ZVariant &v) const
{
    return isColorValue(v);
}

// Builds m_pairs, the properties to animate, from whichever of targets and names are set. Actions
// are changes waiting to be animated; taking one marks it claimed, so animations asked later pass
// it over. When no targets are set and no action fits, the context's default target is used if
// there is one.
void ZVireoPropertyAnimation::claim(ZVireoAnimationContext &ctx)
{
    m_pairs.clear();
    std::vector<std::string> names = splitNames(m_property, m_properties);
    if (names.empty())
        names = defaultProperties();
    const std::vector<ZObject *> targets = targetList(m_target, m_targets);
    std::vector<ZVireoAnimationAction> empty;
    std::vector<ZVireoAnimationAction> &actions = ctx.actions ? *ctx.actions : empty;

    auto addPair = [&](ZObject *obj, const std::string &prop, ZVireoAnimationAction *action) {
        // The index is looked up once here and reused in each step. An unknown property gives a
        // warning and leaves its action unclaimed for others.
        const int idx = obj->metaObject()->indexOfProperty(prop);
        if (idx < 0) {
            zmlWarning(this, "cannot animate non-existent property \"" + prop + "\" of " +
                                 obj->metaObject()->className());
            return;
        }
        Pair p;
        p.object = obj;
        p.index = idx;
        p.property = prop;
        if (action) {
            action->claimed = true;
            p.hasActionFrom = p.hasActionTo = true;
            p.actionFrom = action->from;
            p.actionTo = action->to;
        }
        m_pairs.push_back(std::move(p));
    };
    auto findAction = [&](ZObject *obj, const std::string &prop) -> ZVireoAnimationAction * {
        for (auto &a : actions)
            if (!a.claimed && a.target.data() == obj && a.property == prop)
                return &a;
        return nullptr;
    };

    if (!targets.empty()) {
        if (!names.empty()) {
            // With both given, each combination becomes a pair even if no action matches it: two
            // targets and the names x and y make four pairs. A pair without an action takes its
            // unset ends from the property's current value.
            for (ZObject *t : targets)
                for (const std::string &n : names)
                    addPair(t, n, findAction(t, n));
        } else {
            for (auto &a : actions)
                if (!a.claimed && a.target.data() &&
                    std::find(targets.begin(), targets.end(), a.target.data()) != targets.end() &&
                    acceptsValue(a.to))
                    addPair(a.target.data(), a.property, &a);
        }
    } else if (!names.empty()) {
        bool any = false;
        // Names without targets: each fitting action on any object is taken, and the default
        // target serves just when none was found.
        for (auto &a : actions)
            if (!a.claimed && a.target.data() && std::find(names.begin(), names.end(), a.property) != names.end() &&
                acceptsValue(a.to)) {
                addPair(a.target.data(), a.property, &a);
                any = true;
            }
        if (!any && ctx.defaultTarget.data())
            for (const std::string &n : names)
                addPair(ctx.defaultTarget.data(), n, nullptr);
    } else {
        bool any = false;
        // Neither is given, so whatever is unclaimed and of a suitable type is taken. An
        // unrestricted animation placed early in a group thus keeps those actions from its later
        // siblings.
        for (auto &a : actions)
            if (!a.claimed && a.target.data() && acceptsValue(a.to)) {
                addPair(a.target.data(), a.property, &a);
                any = true;
            }
        if (!any && ctx.defaultTarget.data() && !ctx.defaultProperty.empty())
            addPair(ctx.defaultTarget.data(), ctx.defaultProperty, nullptr);
    }
}

void ZVireoPropertyAnimation::beginLoop()
{
    // Ends, duration and curve are settled in the first loop and then kept. With to = 100 and the
    // property at 20, the second loop runs from 20 to 100 again; reading the property anew would
    // make it 100 to 100.
    if (loopIndex() == 0) {
        for (Pair &p : m_pairs) {
            ZObject *o = p.object.data();
            const ZVariant current = o ? o->metaObject()->property(p.index).read(o) : ZVariant();
            // An explicit value wins, then the one from the action, then what the property holds
            // now; the line below follows the same order.
            p.from = m_from.isValid() ? m_from : (p.hasActionFrom ? p.actionFrom : current);
            p.to = m_to.isValid() ? m_to : (p.hasActionTo ? p.actionTo : current);
        }
        // Has to come after the pairs are filled, because the smoothed animation derives its
        // duration from their from and to.
        m_runDuration = runDuration();
        m_runEasing = m_easing->type();
    }
    apply(0);
}

double ZVireoPropertyAnimation::runDuration() const
{
    return std::max(0, m_duration);
}

double ZVireoPropertyAnimation::advanceLoop(double t)
{
    // Written as a negated comparison so that zero and NaN both count as no time. The length of
    // the loop is returned, not t, so that the caller can carry the excess over.
    if (!(m_runDuration > 0) || t >= m_runDuration) {
        apply(1);
        return std::max(0.0, m_runDuration);
    }
    apply(t / m_runDuration);
    return -1;
}

void ZVireoPropertyAnimation::finishLoop()
{
    apply(1);
}

ZVariant ZVireoPropertyAnimation::interpolate(const ZVariant &a, const ZVariant &b, double p) const
{
    // The end value is returned as it is and keeps its type. In between, two numbers give a
    // double: 10 to 20 at 0.25 is 12.5.
    if (p >= 1)
        return b;
    if (a.isNumber() && b.isNumber()) {
        const double x = a.toDouble(), y = b.toDouble();
        return x + (y - x) * p;
    }
    const ZColor ca = a.toColor(), cb = b.toColor();
    // At least one side has to hold a real colour, so two strings that merely read as colours are
    // not blended. Alpha is mixed like the other channels.
    if ((isColorValue(a) || isColorValue(b)) && ca.isValid() && cb.isValid()) {
        auto mix = [p](float u, float v) { return static_cast<float>(u + (v - u) * p); };
        return ZColor::fromRgbF(mix(ca.redF(), cb.redF()), mix(ca.greenF(), cb.greenF()), mix(ca.blueF(), cb.blueF()),
                                mix(ca.alphaF(), cb.alphaF()));
    }
    return a;  // values that do not interpolate change at the end
}

void ZVireoPropertyAnimation::apply(double progress)
{
    const double e = ZVireoEasing::value(m_runEasing, progress);
    for (const Pair &p : m_pairs) {
        ZObject *o = p.object.data();
        if (!o)
            continue;
        const ZVariant v = progress >= 1 ? p.to : interpolate(p.from, p.to, e);
        // Written straight to the property and not through ZVireoBehavior::writeThrough(), so the
        // steps of an animation do not set off a Behavior on the same property.
        ZZmlProperty(o, p.index).write(v);
    }
}

ZVireoSmoothedAnimation::ZVireoSmoothedAnimation()
{
    setDuration(-1);
}

void ZVireoSmoothedAnimation::setVelocity(double v)
{
    zvAssign(this, m_velocity, v, VelocityChanged);
}

// The pair with the longest way sets the time in milliseconds, capped by duration when one is set.
// A distance of 300 at velocity 200 takes 1500, or 1000 with a duration of 1000. With neither
// limit both terms are infinite and the result is 0, an immediate jump.
double ZVireoSmoothedAnimation::runDuration() const
{
    double distance = 0;
    for (const Pair &p : m_pairs)
        distance = std::max(distance, std::abs(p.to.toDouble() - p.from.toDouble()));
    const double inf = std::numeric_limits<double>::infinity();
    const double byVelocity = m_velocity > 0 ? distance / m_velocity * 1000.0 : inf;
    const double byDuration = duration() >= 0 ? duration() : inf;
    const double d = std::min(byVelocity, byDuration);
    return std::isfinite(d) ? d : 0;
}

// ---------------------------------------------------------------------------
// Pause and action

namespace {
using PS = ZVireoPauseAnimation;
constexpr ZMetaMethodData kPauseMethods[] = {zvSignal("durationChanged()")};
constexpr ZMetaPropertyData kPauseProperties[] = {
    zvProperty<&PS::duration, &PS::setDuration>("duration", PS::DurationChanged),
};
constexpr ZClassInfoData kPauseInfo[] = {{"ZML.Element", "PauseAnimation"}};

using AC = ZVireoPropertyAction;
constexpr ZMetaMethodData kActionMethods[] = {
    zvSignal("targetChanged()"),     zvSignal("targetsChanged()"), zvSignal("propertyChanged()"),
    zvSignal("propertiesChanged()"), zvSignal("valueChanged()"),
};
constexpr ZMetaPropertyData kActionProperties[] = {
    zvProperty<&AC::target, static_cast<void (AC::*)(ZObject *)>(&AC::setTarget)>("target", AC::TargetChanged,
                                                                                  "ZObject*"),
    zvProperty<&AC::targets, &AC::setTargets>("targets", AC::TargetsChanged),
    zvProperty<&AC::property, &AC::setProperty>("property", AC::PropertyChanged),
    zvProperty<&AC::properties, &AC::setProperties>("properties", AC::PropertiesChanged),
    zvProperty<&AC::value, &AC::setValue>("value", AC::ValueChanged),
};
constexpr ZClassInfoData kActionInfo[] = {{"ZML.Element", "PropertyAction"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoPauseAnimation, ZVireoAbstractAnimation, kPauseInfo, zvNone, kPauseMethods,
                   kPauseProperties)
ZVIREO_META_OBJECT(ZVireoPropertyAction, ZVireoAbstractAnimation, kActionInfo, zvNone, kActionMethods,
                   kActionProperties)

void ZVireoPauseAnimation::setDuration(int ms)
{
    if (ms < 0) {
        zmlWarning(this, "duration: a negative duration is not allowed; left at " + std::to_string(m_duration));
        return;
    }
    zvAssign(this, m_duration, ms, DurationChanged);
}

void ZVireoPauseAnimation::beginLoop()
{
    // Copied at the start of a loop, so a duration changed in mid-pause takes effect with the next
    // loop.
    m_runDuration = m_duration;
}

double ZVireoPauseAnimation::advanceLoop(double t)
{
    return t >= m_runDuration ? m_runDuration : -1;
}

void ZVireoPropertyAction::setTarget(ZObject *t)
{
    if (m_target.data() == t)
        return;
    m_target = t;
    zvNotify(this, TargetChanged);
}

ZVariantList ZVireoPropertyAction::targets() const
{
    return objectList(m_targets);
}

void ZVireoPropertyAction::setTargets(const ZVariantList &list)
{
    m_targets = pointerList(list);
    zvNotify(this, TargetsChanged);
}

void ZVireoPropertyAction::setProperty(const std::string &p)
{
    zvAssign(this, m_property, p, PropertyChanged);
}

void ZVireoPropertyAction::setProperties(const std::string &p)
{
    zvAssign(this, m_properties, p, PropertiesChanged);
}

void ZVireoPropertyAction::setValue(const ZVariant &v)
{
    m_value = v;
    zvNotify(this, ValueChanged);
}

// Collects the writes to make. A matching action is used up even when an explicit value replaces
// the action's own, so a later animation does not pick it up. With neither targets nor names
// nothing is collected, unlike in a property animation.
void ZVireoPropertyAction::claim(ZVireoAnimationContext &ctx)
{
    m_items.clear();
    const std::vector<std::string> names = splitNames(m_property, m_properties);
    const std::vector<ZObject *> targets = targetList(m_target, m_targets);
    std::vector<ZVireoAnimationAction> empty;
    std::vector<ZVireoAnimationAction> &actions = ctx.actions ? *ctx.actions : empty;
    auto take = [&](ZObject *obj, const std::string &prop) -> ZVireoAnimationAction * {
        for (auto &a : actions)
            if (!a.claimed && a.target.data() == obj && a.property == prop) {
                a.claimed = true;
                return &a;
            }
        return nullptr;
    };
    if (!targets.empty() && !names.empty()) {
        for (ZObject *t : targets)
            for (const std::string &n : names) {
                ZVireoAnimationAction *a = take(t, n);
                // Without a value and without an action there is nothing to write, so the pair is
                // dropped. The test also guarantees that a is not null where a->to is read.
                if (m_value.isValid() || a)
                    m_items.push_back({t, n, m_value.isValid() ? m_value : a->to});
            }
    } else if (!names.empty()) {
        bool any = false;
        for (auto &a : actions)
            if (!a.claimed && a.target.data() && std::find(names.begin(), names.end(), a.property) != names.end()) {
                a.claimed = true;
                any = true;
                m_items.push_back({a.target, a.property, m_value.isValid() ? m_value : a.to});
            }
        // The default target brings no new value with it, so it is used just when an explicit one
        // is set.
        if (!any && ctx.defaultTarget.data() && m_value.isValid())
            for (const std::string &n : names)
                m_items.push_back({ctx.defaultTarget, n, m_value});
    } else if (!targets.empty()) {
        for (auto &a : actions)
            if (!a.claimed && a.target.data() &&
                std::find(targets.begin(), targets.end(), a.target.data()) != targets.end()) {
                a.claimed = true;
                m_items.push_back({a.target, a.property, m_value.isValid() ? m_value : a.to});
            }
    }
}

void ZVireoPropertyAction::fire()
{
    // Set before the writes, so a handler they trigger that completes the animation does not make
    // it fire a second time.
    m_fired = true;
    for (const Item &i : m_items)
        if (ZObject *o = i.object.data()) {
            ZZmlProperty p(o, i.property);
            if (!p.isValid())
                zmlWarning(this, "cannot set non-existent property \"" + i.property + "\"");
            else
                p.write(i.value);
        }
}

// Takes no time: with a single loop, the result 0 lets a sequence go on to its next child in the
// same step.
double ZVireoPropertyAction::advanceLoop(double)
{
    if (!m_fired)
        fire();
    return 0;
}

void ZVireoPropertyAction::finishLoop()
{
    if (!m_fired)
        fire();
}

// ---------------------------------------------------------------------------
// Groups

namespace {
using G = ZVireoAnimationGroup;
constexpr ZMetaMethodData kGroupMethods[] = {zvSignal("animationsChanged()")};
constexpr ZMetaPropertyData kGroupProperties[] = {
    zvProperty<&G::animations, &G::setAnimations>("animations", G::AnimationsChanged),
};
constexpr ZClassInfoData kGroupInfo[] = {{"ZML.Element", "anonymous"}, {"DefaultProperty", "animations"}};
constexpr ZClassInfoData kSequentialInfo[] = {{"ZML.Element", "SequentialAnimation"}};
constexpr ZClassInfoData kParallelInfo[] = {{"ZML.Element", "ParallelAnimation"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoAnimationGroup, ZVireoAbstractAnimation, kGroupInfo, zvNone, kGroupMethods,
                   kGroupProperties)
ZVIREO_META_OBJECT(ZVireoSequentialAnimation, ZVireoAnimationGroup, kSequentialInfo, zvNone, zvNone, zvNone)
ZVIREO_META_OBJECT(ZVireoParallelAnimation, ZVireoAnimationGroup, kParallelInfo, zvNone, zvNone, zvNone)

ZVariantList ZVireoAnimationGroup::animations() const
{
    return objectList(m_animations);
}

// The new list is checked in full before anything changes, so one unfit entry leaves the old list
// and the owners as they were. Having an owner makes an animation's own start() refuse.
void ZVireoAnimationGroup::setAnimations(const ZVariantList &list)
{
    std::vector<ZPointer<ZObject>> next;
    for (const ZVariant &v : list) {
        auto *a = zobject_cast<ZVireoAbstractAnimation>(v.toObject());
        if (!a) {
            zmlWarning(this, "animations: only animations can be grouped; list left unchanged");
            return;
        }
        next.emplace_back(a);
    }
    for (const auto &p : next)
        static_cast<ZVireoAbstractAnimation *>(p.data())->setOwner(this);
    m_animations = std::move(next);
    zvNotify(this, AnimationsChanged);
}

// Built anew on each call, so children destroyed in the meantime drop out.
std::vector<ZVireoAbstractAnimation *> ZVireoAnimationGroup::animationList() const
{
    std::vector<ZVireoAbstractAnimation *> out;
    for (const auto &p : m_animations)
        if (auto *a = zobject_cast<ZVireoAbstractAnimation>(p.data()))
            out.push_back(a);
    return out;
}

// Children claim in list order, so the earlier one gets an action that two of them could take.
void ZVireoAnimationGroup::claim(ZVireoAnimationContext &ctx)
{
    for (ZVireoAbstractAnimation *a : animationList())
        a->claim(ctx);
}

void ZVireoAnimationGroup::haltLoop()
{
    for (ZVireoAbstractAnimation *a : animationList())
        a->halt();
}

// No child is begun here. Each begins when its turn comes in advanceLoop(), so that it reads the
// property values its predecessors left behind.
void ZVireoSequentialAnimation::beginLoop()
{
    m_current = 0;
    m_currentStart = 0;
    m_currentBegun = false;
}

// Several children may end in one step. With lengths 100 and 200 and t = 130, the first returns
// 100, the second begins and is advanced to 30, and the result is -1; from t = 300 on, the loop
// ends with 300.
double ZVireoSequentialAnimation::advanceLoop(double t)
{
    const std::vector<ZVireoAbstractAnimation *> kids = animationList();
    while (m_current < kids.size()) {
        ZVireoAbstractAnimation *a = kids[m_current];
        if (!m_currentBegun) {
            a->begin();
            m_currentBegun = true;
        }
        const double r = a->advance(t - m_currentStart);
        if (r < 0)
            return -1;
        m_currentStart += r;
        ++m_current;
        m_currentBegun = false;
    }
    return m_currentStart;
}

// The child in progress is finished from where it stands. Those after it are begun first, so that
// they resolve their values, and then finished, which writes the end values in list order.
void ZVireoSequentialAnimation::finishLoop()
{
    const std::vector<ZVireoAbstractAnimation *> kids = animationList();
    for (; m_current < kids.size(); ++m_current) {
        if (!m_currentBegun)
            kids[m_current]->begin();
        m_currentBegun = false;
        kids[m_current]->finish();
    }
}

void ZVireoParallelAnimation::beginLoop()
{
    const std::vector<ZVireoAbstractAnimation *> kids = animationList();
    // -1 marks a child as still running; once it ends, its end time takes that place.
    m_ends.assign(kids.size(), -1);
    for (ZVireoAbstractAnimation *a : kids)
        a->begin();
}

// The loop ends with its longest child. For lengths 100 and 250, t = 150 leaves the ends at 100
// and -1 and returns -1; t = 260 gives 100 and 250 and returns 250. An empty group ends at 0.
double ZVireoParallelAnimation::advanceLoop(double t)
{
    const std::vector<ZVireoAbstractAnimation *> kids = animationList();
    // Children added during the loop have not been begun, so they are entered as ended at time 0.
    if (m_ends.size() != kids.size())
        m_ends.resize(kids.size(), 0);
    double end = 0;
    bool all = true;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        if (m_ends[i] < 0)
            m_ends[i] = kids[i]->advance(t);
        if (m_ends[i] < 0)
            all = false;
        else
            end = std::max(end, m_ends[i]);
    }
    return all ? end : -1;
}

void ZVireoParallelAnimation::finishLoop()
{
    const std::vector<ZVireoAbstractAnimation *> kids = animationList();
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (i >= m_ends.size() || m_ends[i] < 0)
            kids[i]->finish();
}

// ---------------------------------------------------------------------------
// Behavior

namespace {
using BH = ZVireoBehavior;
constexpr ZMetaMethodData kBehaviorMethods[] = {zvSignal("animationChanged()"), zvSignal("enabledChanged()"),
                                                zvSignal("targetValueChanged()")};
constexpr ZMetaPropertyData kBehaviorProperties[] = {
    zvProperty<&BH::animation, &BH::setAnimation>("animation", BH::AnimationChanged, "ZVireoAbstractAnimation*"),
    zvProperty<&BH::enabled, &BH::setEnabled>("enabled", BH::EnabledChanged),
    zvProperty<&BH::targetValue>("targetValue", BH::TargetValueChanged),
};
constexpr ZClassInfoData kBehaviorInfo[] = {{"ZML.Element", "Behavior"}, {"DefaultProperty", "animation"}};

// The behaviors that have a target, searched by find(). The vector is not freed, so destructors
// that run at program exit can still erase from it.
std::vector<ZVireoBehavior *> &behaviors()
{
    static std::vector<ZVireoBehavior *> *v = new std::vector<ZVireoBehavior *>;
    return *v;
}
}  // namespace

ZVIREO_META_OBJECT(ZVireoBehavior, ZObject, kBehaviorInfo, zvNone, kBehaviorMethods, kBehaviorProperties)

ZVireoBehavior::~ZVireoBehavior()
{
    std::erase(behaviors(), this);
    if (m_run) {
        auto run = std::move(m_run);
        run->stop();
    }
}

ZVireoAbstractAnimation *ZVireoBehavior::animation() const
{
    return zobject_cast<ZVireoAbstractAnimation>(m_animation.data());
}

void ZVireoBehavior::setAnimation(ZVireoAbstractAnimation *a)
{
    if (a == animation())
        return;
    // The run steps the animation it was started with, so it is stopped before another one takes
    // its place.
    if (m_run) {
        auto run = std::move(m_run);
        run->stop();
    }
    m_animation = a;
    if (a)
        a->setOwner(this);
    zvNotify(this, AnimationChanged);
}

void ZVireoBehavior::setEnabled(bool on)
{
    // A run in progress goes on; the flag is read by the next write().
    zvAssign(this, m_enabled, on, EnabledChanged);
}

void ZVireoBehavior::setTarget(const ZZmlProperty &property)
{
    m_property = property;
    if (std::find(behaviors().begin(), behaviors().end(), this) == behaviors().end())
        behaviors().push_back(this);
}

// Returns the first match in order of registration, so of two Behaviors on one property the
// earlier one acts.
ZVireoBehavior *ZVireoBehavior::find(const ZObject *object, int propertyIndex)
{
    for (ZVireoBehavior *b : behaviors())
        if (b->m_property.object() == object && b->m_property.index() == propertyIndex)
            return b;
    return nullptr;
}

// The entry for writes that a Behavior may animate. With a Behavior, true means the value was
// handed over, not that it has arrived; a null object or an unknown property gives false.
bool ZVireoBehavior::writeThrough(ZObject *object, std::string_view property, const ZVariant &value)
{
    if (!object)
        return false;
    const int idx = object->metaObject()->indexOfProperty(property);
    if (idx < 0)
        return false;
    if (ZVireoBehavior *b = find(object, idx)) {
        b->write(value);
        return true;
    }
    return ZZmlProperty(object, idx).write(value);
}

void ZVireoBehavior::write(const ZVariant &value)
{
    ZVireoAbstractAnimation *anim = animation();
    ZObject *target = m_property.object();
    if (!target)
        return;
    const bool running = m_run && m_run->isRunning();
    // A repeat of the value already being approached must not restart the animation.
    if (running && m_targetValue == value && m_targetValue.typeId() == value.typeId())
        return;
    // A new value in mid-run halts the old run where it is, and the property is read afterwards.
    // On the way from 0 to 100, a write of 0 at 40 therefore animates from 40 back to 0.
    if (m_run) {
        auto run = std::move(m_run);
        if (anim)
            anim->halt();
        run->stop();
    }
    const bool changed = !(m_targetValue == value);
    m_targetValue = value;
    if (changed)
        zvNotify(this, TargetValueChanged);
    const ZVariant current = m_property.read();
    // The value goes in at once when no animation may play, or when the property rests on it
    // already. After an interrupted run it is animated even if the property happens to equal it at
    // that moment.
    if (!m_enabled || !m_finalized || !anim || (!running && current == value)) {
        m_property.write(value);
        return;
    }
    m_actions.clear();
    m_actions.push_back({target, m_property.name(), current, value, false});
    ZVireoAnimationContext ctx;
    ctx.actions = &m_actions;
    ctx.defaultTarget = target;
    ctx.defaultProperty = m_property.name();
    anim->claim(ctx);
    // Nothing took the action, as when a number changes under a colour animation. Without this
    // write the new value would be lost.
    if (!m_actions.front().claimed) {
        m_property.write(value);
        return;
    }
    anim->begin();
    ZPointer<ZObject> a(anim);
    // The Behavior drives the animation itself and not through start(), so the animation's own
    // running flag and signals stay untouched. No done callback is needed: an ended run left in
    // m_run reads as not running.
    m_run = ZVireoAnimationRun::start(
        this,
        [a](double t) {
            auto *x = static_cast<ZVireoAbstractAnimation *>(a.data());
            return x ? x->advance(t) : 0.0;
        },
        nullptr);
}
