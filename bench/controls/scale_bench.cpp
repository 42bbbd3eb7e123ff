// How creating, destroying and restyling Buttons scales with their number, beside a
// plain C++ model of the same work (the floor).
//
// The real thing: a window with a Repeater of N Buttons, made from the compiled
// units or from the document text (a copy of Button.zml beside the application),
// for N = 1,000 and 10,000 (and 100,000 when the program is given --large).
// Creation and teardown are timed apart; the heap a Button takes is counted at
// 10,000; a theme switch runs over 10,000 Buttons.
//
// The floor does what a Button needs in plain C++: nine objects at the sizes the
// scene gives them, 280 property slots, 63 connections and 29 bindings, each
// evaluated once and recording what it read; a window's style object linked to
// every Button's, and a theme switch that passes the new theme down and re-runs
// the bindings that read a value that changed. Its switch re-runs 8 bindings a
// Button that each add two numbers: less than the real switch does.
//
// A second floor switch (BM_FloorThemeSwitchSameWork) does the work the real
// switch does a Button, in plain C++: the Button's style object takes the theme
// and announces its signal groups (theme, accent, background, foreground: 15
// signals); seven bindings run once each (the background colour with the
// style's button colour function, the layer's switch, the icon's colour, hasIcon,
// the icon label's icon and colour, the ripple's colour), every read recording
// or keeping its dependency record, every write compared and announced to the
// records of the bindings that read it, the icon read and written as one value
// of five members with two texts.
//
// Run each mode first in a process of its own (--benchmark_filter), with
// repetitions and random interleaving, so that the heap grown in a first
// iteration is not charged to one mode.
//
// --no-fastbins turns off the C library allocator's deferred small-chunk lists
// for the whole run. With them (the default), the small blocks freed in a
// teardown are merged with their neighbours only when a block of 64 KB or more
// is freed or requested, by then out of the cache. At 1,000 Buttons no block
// freed in the teardown is that large, so the merge falls into the next
// (untimed) creation; at 10,000 the window's last tables are, so the teardown
// pays it. That is most of the growth in teardown per Button between 1,000 and
// 10,000, for the floor and the real thing alike; the option times teardown with
// every block merged as it is freed.
#include <zglobal.h>
#include <zmlengine.h>

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The floor.

namespace floor {

struct Binding;

// What a binding read: one record in the slot's list and the binding's own list.
struct Dependency {
    Binding *binding;
    Dependency *nextInSlot;
    Dependency *nextInBinding;
};

struct Slot {
    double value = 0;
    Dependency *readers = nullptr;
};

// A connection: a sender's signal to a receiver's handler.
struct Connection {
    Connection *next;
    void (*handler)(void *receiver);
    void *receiver;
    int signal;
};

struct Object {
    explicit Object(std::size_t payloadBytes, int slotCount) : payload(new char[payloadBytes]), slots(slotCount)
    {
        std::memset(payload.get(), 0, payloadBytes);
    }
    std::unique_ptr<char[]> payload;  // the rest of the object's members
    std::vector<Slot> slots;
    Connection *connections = nullptr;
};

struct Binding {
    Slot *target;
    Slot *sources[3];
    int sourceCount;
    Dependency *deps = nullptr;
    int evaluations = 0;

    void clearDeps()
    {
        while (deps) {
            Dependency *d = deps;
            deps = d->nextInBinding;
            // Unlink from the slot it was recorded in.
            for (int i = 0; i < sourceCount; ++i) {
                for (Dependency **p = &sources[i]->readers; *p; p = &(*p)->nextInSlot)
                    if (*p == d) {
                        *p = d->nextInSlot;
                        break;
                    }
            }
            delete d;
        }
    }
    void evaluate()
    {
        double v = 0;
        for (int i = 0; i < sourceCount; ++i) {
            v += sources[i]->value;
            if (evaluations == 0) {
                auto *d = new Dependency{this, sources[i]->readers, deps};
                sources[i]->readers = d;
                deps = d;
            }
        }
        ++evaluations;
        target->value = v;
    }
};

// The nine objects of a Button and the sizes they have in the scene.
constexpr std::size_t kObjectBytes[9] = {480, 180, 260, 420, 320, 270, 180, 150, 120};
constexpr int kSlots[9] = {70, 40, 30, 40, 30, 25, 20, 15, 10};  // 280
constexpr int kConnections = 63;
constexpr int kBindings = 29;
constexpr int kThemeBindings = 8;  // the bindings that read a value the theme sets

struct Style;

struct Button {
    std::unique_ptr<Object> objects[9];
    std::unique_ptr<Connection[]> connectionStore;
    std::unique_ptr<Binding[]> bindings;
    Style *style = nullptr;

    void create(Slot *themeSlot)
    {
        for (int i = 0; i < 9; ++i)
            objects[i] = std::make_unique<Object>(kObjectBytes[i], kSlots[i]);
        connectionStore.reset(new Connection[kConnections]);
        for (int i = 0; i < kConnections; ++i) {
            Object *sender = objects[i % 9].get();
            connectionStore[i] = {sender->connections, [](void *r) { ++static_cast<Slot *>(r)->value; },
                                  &objects[(i + 1) % 9]->slots[0], i};
            sender->connections = &connectionStore[i];
        }
        bindings.reset(new Binding[kBindings]);
        for (int i = 0; i < kBindings; ++i) {
            Binding &b = bindings[i];
            b.target = &objects[i % 9]->slots[1 + i / 9];
            b.sources[0] = &objects[(i + 3) % 9]->slots[5 + i % 4];
            b.sources[1] = i < kThemeBindings ? themeSlot + i : &objects[(i + 5) % 9]->slots[9];
            b.sourceCount = 2;
            b.evaluate();
        }
    }
    ~Button()
    {
        for (int i = 0; i < kBindings && bindings; ++i)
            bindings[i].clearDeps();
    }
};

// The style object a window and every Button carry: the Button's holds its own
// copy of the theme's values, which its bindings read.
struct Style {
    Style *parent = nullptr;
    std::vector<Style *> children;
    std::size_t indexInParent = 0;
    Slot values[kThemeBindings];
    int theme = 0;

    void setTheme(int t)
    {
        if (t == theme)
            return;
        theme = t;
        for (int i = 0; i < kThemeBindings; ++i) {
            const double v = t * 10.0 + i;
            if (values[i].value == v)
                continue;
            values[i].value = v;
            for (Dependency *d = values[i].readers; d; d = d->nextInSlot)
                d->binding->evaluate();
        }
        for (Style *c : children)
            c->setTheme(t);
    }
};

// One Button and its style object, linked under `parent` when one is given.
void addButton(std::vector<std::unique_ptr<Style>> &styles, std::vector<std::unique_ptr<Button>> &buttons,
               Style *parent)
{
    auto s = std::make_unique<Style>();
    if (parent) {
        s->parent = parent;
        s->indexInParent = parent->children.size();
        parent->children.push_back(s.get());
    }
    auto b = std::make_unique<Button>();
    b->style = s.get();
    b->create(s->values);
    styles.push_back(std::move(s));
    buttons.push_back(std::move(b));
}

struct Window {
    Style style;
    std::vector<std::unique_ptr<Style>> styles;
    std::vector<std::unique_ptr<Button>> buttons;

    void create(int n)
    {
        styles.reserve(n);
        buttons.reserve(n);
        for (int i = 0; i < n; ++i)
            addButton(styles, buttons, &style);
    }
    ~Window()
    {
        buttons.clear();
        styles.clear();
    }
};

// ---------------------------------------------------------------------------
// The same work as the real theme switch, Button by Button. Each Button carries
// the creation floor's nine objects above (so the switch walks memory spread as
// theirs is) and, beside them, the parts the switch touches: the control, its
// style object, the background Rectangle, the icon label and the ripple, with
// the seven bindings that read a value the switch changes.
//
// A property a binding reads is a 32-bit value (an ARGB colour, a truth value,
// the theme) or a text; each has a change signal, a list of the records of the
// bindings that read it. Announcing walks the list; a write compares, stores and
// announces only a change.

struct SameBinding;
struct SameButton;
struct Signal;

// One read of a binding: linked in the signal's list, and kept with the value
// it read when that value is a 32-bit one (a text or a whole icon keeps none).
struct ReadRecord {
    SameBinding *binding = nullptr;
    ReadRecord *nextInSignal = nullptr;
    Signal *signal = nullptr;
    const std::uint32_t *value = nullptr;
    std::uint32_t seen = 0;
};

struct Signal {
    ReadRecord *readers = nullptr;
    void announce();
    void unlink(ReadRecord *r)
    {
        for (ReadRecord **p = &readers; *p; p = &(*p)->nextInSignal)
            if (*p == r) {
                *p = r->nextInSignal;
                return;
            }
    }
};

constexpr int kMostReads = 7;

// A binding: its expression, and the records of what its last run read, in the
// order it read them. A run compares each read with the record at its place and
// keeps the record when it names the same signal (as the real bindings keep an
// unchanged record), relinking only a read that moved to another signal; records
// past its last read are dropped. A signal that reaches a binding whose kept
// value is still the property's runs nothing: the run would give what the
// binding already holds (the real bindings skip the same runs; they keep their
// values in a ring of recent bindings rather than in each record). Two reads in
// a row of one signal share one record, which then keeps no value.
struct SameBinding {
    void (*expression)(SameBinding &) = nullptr;
    SameButton *button = nullptr;
    ReadRecord records[kMostReads];
    int recordCount = 0;
    int reading = 0;

    void track(Signal &s, const std::uint32_t *value)
    {
        if (reading > 0 && records[reading - 1].signal == &s) {
            records[reading - 1].value = nullptr;
            return;
        }
        ReadRecord &r = records[reading];
        if (reading < recordCount) {
            if (r.signal != &s) {
                r.signal->unlink(&r);
                r.signal = &s;
                r.nextInSignal = s.readers;
                s.readers = &r;
            }
        } else {
            r.binding = this;
            r.signal = &s;
            r.nextInSignal = s.readers;
            s.readers = &r;
            recordCount = reading + 1;
        }
        r.value = value;
        r.seen = value ? *value : 0;
        ++reading;
    }
    std::uint32_t read(Signal &s, const std::uint32_t &value)
    {
        track(s, &value);
        return value;
    }
    void evaluate()
    {
        reading = 0;
        expression(*this);
        while (recordCount > reading) {
            ReadRecord &r = records[--recordCount];
            r.signal->unlink(&r);
            r.signal = nullptr;
        }
    }
    void heard(const ReadRecord &r)
    {
        if (r.value && *r.value == r.seen)
            return;
        evaluate();
    }
};

void Signal::announce()
{
    for (ReadRecord *r = readers; r;) {
        ReadRecord *next = r->nextInSignal;
        r->binding->heard(*r);
        r = next;
    }
}

// Compares, stores and announces only a change.
template <class T, class V>
void write(T &property, Signal &changed, V &&value)
{
    if (property == value)
        return;
    property = std::forward<V>(value);
    changed.announce();
}

// A Button's icon: one value of five members, read and written whole.
struct Icon {
    std::string name;
    std::string source;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t color = 0;

    bool operator==(const Icon &) const = default;
};

// The style's signals, in the order of the real style's, and the groups a theme
// change announces.
enum StyleSignal {
    ThemeSignal,
    PrimarySignal,
    AccentSignal,
    ForegroundSignal,
    BackgroundSignal,
    ElevationSignal,
    ThemeOrAccentSignal,
    PrimaryHighlightedTextColorSignal,
    DialogColorSignal,
    TooltipColorSignal,
    ToolBarColorSignal,
    ToolTextColorSignal,
    StyleSignalCount
};
constexpr int kThemeGroup[] = {ThemeSignal,       ThemeOrAccentSignal, PrimaryHighlightedTextColorSignal,
                               DialogColorSignal, TooltipColorSignal,  ToolBarColorSignal,
                               ToolTextColorSignal};
constexpr int kAccentGroup[] = {AccentSignal, ThemeOrAccentSignal};
constexpr int kBackgroundGroup[] = {BackgroundSignal, DialogColorSignal, TooltipColorSignal, ToolBarColorSignal};
constexpr int kForegroundGroup[] = {ForegroundSignal, PrimaryHighlightedTextColorSignal};

// The colours a theme gives, light and dark.
struct ThemeColours {
    std::uint32_t accent, background, foreground, hintText, accentColor, primaryHighlightedText, ripple,
        highlightedRipple;
};
constexpr ThemeColours kThemeColours[2] = {
    {0xFFE91E63, 0xFFFAFAFA, 0xDD000000, 0x61000000, 0xFFE91E63, 0xFFFFFFFF, 0x10000000, 0x40E91E63},
    {0xFFF48FB1, 0xFF303030, 0xFFFFFFFF, 0x4DFFFFFF, 0xFFF48FB1, 0xFFFFFFFF, 0x20FFFFFF, 0x40F48FB1}};

// A Button's style object: its theme and the values that follow it.
struct ButtonStyle {
    std::uint32_t theme = 0;
    ThemeColours colours{};
    bool explicitBackground = false;
    Signal signals[StyleSignalCount];

    void take(int t)
    {
        theme = static_cast<std::uint32_t>(t);
        colours = kThemeColours[t];
    }
    template <std::size_t N>
    void announce(const int (&group)[N])
    {
        for (int s : group)
            signals[s].announce();
    }
    // Every value is set before the first signal, so a binding brought up to
    // date by the first signal it hears finds its kept values at the later ones.
    void inheritTheme(int t)
    {
        if (theme == static_cast<std::uint32_t>(t))
            return;
        take(t);
        announce(kThemeGroup);
        announce(kAccentGroup);
        announce(kBackgroundGroup);
        announce(kForegroundGroup);
    }
};

std::uint32_t blend(std::uint32_t over, std::uint32_t under)
{
    const std::uint32_t a = over >> 24;
    std::uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t o = (over >> shift) & 0xFF, u = (under >> shift) & 0xFF;
        out |= ((o * a + u * (255 - a)) / 255) << shift;
    }
    return out;
}

// The Button's background colour, by theme and state: a few branches and an
// alpha blend, as the style's own function picks and blends.
std::uint32_t buttonColor(std::uint32_t theme, std::uint32_t background, std::uint32_t accent, bool explicitBackground,
                          bool enabled, bool flat, bool highlighted, bool checked)
{
    const bool light = theme == 0;
    if (!enabled && !flat)
        return light ? 0x1E000000 : 0x1EFFFFFF;
    if (explicitBackground)
        return background;
    if (highlighted) {
        std::uint32_t c = checked && light ? blend(0x80FFFFFF, accent) : accent;
        if (flat)
            c = (c & 0x00FFFFFF) | 0x40000000;
        return c;
    }
    if (flat)
        return 0;
    return blend(light ? 0x29000000 : 0x3FCCCCCC, background);
}

struct SameButton {
    // The control.
    std::uint32_t enabled = 1, flat = 0, highlighted = 0, checked = 0, hasIcon = 0;
    Icon icon;
    Signal enabledChanged, flatChanged, highlightedChanged, checkedChanged, hasIconChanged, iconChanged;
    ButtonStyle style;
    // The background Rectangle and its layer.
    std::uint32_t backgroundColor = 0, layerEnabled = 0;
    Signal backgroundColorChanged, layerEnabledChanged;
    // The icon label.
    Icon labelIcon;
    std::uint32_t labelColor = 0;
    Signal labelIconChanged, labelColorChanged;
    // The ripple.
    std::uint32_t rippleColor = 0;
    Signal rippleColorChanged;

    SameBinding bindings[7];

    // The text colour of the icon and the label: the branch taken reads the
    // four states and then the foreground.
    static std::uint32_t textColor(SameBinding &b)
    {
        SameButton &c = *b.button;
        ButtonStyle &s = c.style;
        if (!b.read(c.enabledChanged, c.enabled))
            return b.read(s.signals[ThemeSignal], s.colours.hintText);
        const bool flat = b.read(c.flatChanged, c.flat);
        if (flat && b.read(c.highlightedChanged, c.highlighted))
            return b.read(s.signals[AccentSignal], s.colours.accentColor);
        if (b.read(c.checkedChanged, c.checked) && !b.read(c.highlightedChanged, c.highlighted))
            return b.read(s.signals[AccentSignal], s.colours.accentColor);
        if (b.read(c.highlightedChanged, c.highlighted))
            return b.read(s.signals[PrimaryHighlightedTextColorSignal], s.colours.primaryHighlightedText);
        return b.read(s.signals[ForegroundSignal], s.colours.foreground);
    }

    void create(int initialTheme)
    {
        style.take(initialTheme);
        icon.width = icon.height = 24;
        // hasIcon: a text member of the icon each, copied out of the value.
        bindings[0].expression = [](SameBinding &b) {
            SameButton &c = *b.button;
            b.track(c.iconChanged, nullptr);
            const std::string name = c.icon.name;
            bool has = !name.empty();
            if (!has) {
                b.track(c.iconChanged, nullptr);
                const std::string source = c.icon.source;
                has = !source.empty();
            }
            write(c.hasIcon, c.hasIconChanged, has);
        };
        // icon.color: the icon taken whole (not a read the binding follows), its
        // colour changed, written back whole.
        bindings[1].expression = [](SameBinding &b) {
            SameButton &c = *b.button;
            const std::uint32_t colour = textColor(b);
            Icon value = c.icon;
            value.color = colour;
            write(c.icon, c.iconChanged, std::move(value));
        };
        // The icon label's icon: a copy of the Button's.
        bindings[2].expression = [](SameBinding &b) {
            SameButton &c = *b.button;
            b.track(c.iconChanged, nullptr);
            write(c.labelIcon, c.labelIconChanged, Icon(c.icon));
        };
        // The icon label's colour.
        bindings[3].expression = [](SameBinding &b) {
            SameButton &c = *b.button;
            write(c.labelColor, c.labelColorChanged, textColor(b));
        };
        // The background colour.
        bindings[4].expression = [](SameBinding &b) {
            SameButton &c = *b.button;
            ButtonStyle &s = c.style;
            const std::uint32_t theme = b.read(s.signals[ThemeSignal], s.theme);
            const std::uint32_t background = b.read(s.signals[BackgroundSignal], s.colours.background);
            const std::uint32_t accent = b.read(s.signals[AccentSignal], s.colours.accent);
            const bool enabled = b.read(c.enabledChanged, c.enabled);
            const bool flat = b.read(c.flatChanged, c.flat);
            const bool highlighted = b.read(c.highlightedChanged, c.highlighted);
            const bool checked = b.read(c.checkedChanged, c.checked);
            write(c.backgroundColor, c.backgroundColorChanged,
                  buttonColor(theme, background, accent, s.explicitBackground, enabled, flat, highlighted, checked));
        };
        // layer.enabled: no shadow for a transparent or flat background.
        bindings[5].expression = [](SameBinding &b) {
            SameButton &c = *b.button;
            const bool on = b.read(c.enabledChanged, c.enabled) &&
                            (b.read(c.backgroundColorChanged, c.backgroundColor) >> 24) > 0 &&
                            !b.read(c.flatChanged, c.flat);
            write(c.layerEnabled, c.layerEnabledChanged, on);
        };
        // The ripple's colour.
        bindings[6].expression = [](SameBinding &b) {
            SameButton &c = *b.button;
            ButtonStyle &s = c.style;
            const bool flat = b.read(c.flatChanged, c.flat);
            const bool highlighted = b.read(c.highlightedChanged, c.highlighted);
            write(c.rippleColor, c.rippleColorChanged,
                  flat && highlighted ? b.read(s.signals[ThemeOrAccentSignal], s.colours.highlightedRipple)
                                      : b.read(s.signals[ThemeSignal], s.colours.ripple));
        };
        for (SameBinding &b : bindings) {
            b.button = this;
            b.evaluate();
        }
    }
};

// The window's style object passes the theme to every Button's.
struct SameWindowStyle {
    int theme = 0;
    std::vector<ButtonStyle *> children;

    // Out of line, so that a profile can single out the switch (one call for
    // all the Buttons).
    [[gnu::noinline]] void setTheme(int t)
    {
        if (t == theme)
            return;
        theme = t;
        for (ButtonStyle *c : children)
            c->inheritTheme(t);
    }
};

struct SameWorkWindow {
    SameWindowStyle style;
    std::vector<std::unique_ptr<Style>> creationStyles;
    std::vector<std::unique_ptr<Button>> creationButtons;
    std::vector<std::unique_ptr<SameButton>> buttons;

    void create(int n)
    {
        creationStyles.reserve(n);
        creationButtons.reserve(n);
        buttons.reserve(n);
        style.children.reserve(n);
        for (int i = 0; i < n; ++i) {
            addButton(creationStyles, creationButtons, nullptr);
            auto same = std::make_unique<SameButton>();
            same->create(style.theme);
            style.children.push_back(&same->style);
            buttons.push_back(std::move(same));
        }
    }
    // Members go in reverse order: the Buttons before the style objects they read.
};

}  // namespace floor

// The time per Button of a round over n Buttons.
void perButtonTime(benchmark::State &state, int n)
{
    state.counters["per_button"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// The memory one Button took over the rounds, and the time per Button.
void perButtonCounters(benchmark::State &state, std::size_t bytes, int n)
{
    state.counters["bytes_per_button"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations()) / static_cast<double>(n);
    perButtonTime(state, n);
}

// ---------------------------------------------------------------------------
// The real thing.

using verdantbench::Quiet;

std::filesystem::path appDirectory(bool interpreted, int n)
{
    auto dir = std::filesystem::temp_directory_path() / (std::string("verdant-scale-") +
                                                         (interpreted ? "text-" : "units-") + std::to_string(n) +
                                                         "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "App.zml") << "import ZuVireo\nimport ZuVireo.Controls.Verdant\n\n"
                                      "Window {\n    width: 1000\n    height: 1000\n"
                                      "    Repeater {\n        model: "
                                   << n << "\n        Button { text: \"Button\" }\n    }\n}\n";
    if (interpreted)
        std::filesystem::copy_file(std::filesystem::path(VERDANT_CONTROLS_DIR) / "Button.zml", dir / "Button.zml",
                                   std::filesystem::copy_options::overwrite_existing);
    return dir;
}

struct App {
    Quiet quiet;
    std::filesystem::path dir;
    ZZmlEngine engine;
    ZZmlComponent *component = nullptr;

    App(bool interpreted, int n) : dir(appDirectory(interpreted, n))
    {
        engine.addImportPath(VERDANT_IMPORT_PATH);
        load();
    }
    ~App() { std::filesystem::remove_all(dir); }
    bool load()
    {
        engine.clearComponentCache();  // each round loads the Button document again
        component = engine.loadComponent((dir / "App.zml").string());
        return component->isReady();
    }
};

void createButtons(benchmark::State &state, bool interpreted)
{
    const int n = static_cast<int>(state.range(0));
    App app(interpreted, n);
    if (!app.component->isReady()) {
        state.SkipWithError(app.component->errorString().c_str());
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.load();
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        ZObject *root = app.component->create();
        state.PauseTiming();
        bytes += mallinfo2().uordblks - before;
        delete root;
        state.ResumeTiming();
    }
    perButtonCounters(state, bytes, n);
}

void destroyButtons(benchmark::State &state, bool interpreted)
{
    const int n = static_cast<int>(state.range(0));
    App app(interpreted, n);
    if (!app.component->isReady()) {
        state.SkipWithError(app.component->errorString().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ZObject *root = app.component->create();
        state.ResumeTiming();
        delete root;
    }
    perButtonTime(state, n);
}

void BM_CreateButtonsFromUnits(benchmark::State &state)
{
    createButtons(state, false);
}
void BM_CreateButtonsFromText(benchmark::State &state)
{
    createButtons(state, true);
}
void BM_DestroyButtonsFromUnits(benchmark::State &state)
{
    destroyButtons(state, false);
}

void BM_ThemeSwitchOverButtons(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    App app(false, n);
    std::unique_ptr<ZObject> root(app.component->isReady() ? app.component->create() : nullptr);
    if (!root) {
        state.SkipWithError("the application was not created");
        return;
    }
    int theme = 0;
    for (auto _ : state) {
        theme = 1 - theme;
        zmlSetProperty(root.get(), "Verdant.theme", ZVariant(theme));
    }
    perButtonTime(state, n);
}

void BM_FloorCreateButtons(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        auto *w = new floor::Window;
        w->create(n);
        benchmark::DoNotOptimize(w);
        state.PauseTiming();
        bytes += mallinfo2().uordblks - before;
        delete w;
        state.ResumeTiming();
    }
    perButtonCounters(state, bytes, n);
}

void BM_FloorDestroyButtons(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto *w = new floor::Window;
        w->create(n);
        state.ResumeTiming();
        delete w;
    }
    perButtonTime(state, n);
}

// A floor window of n Buttons switching between the two themes.
template <class Window>
void floorThemeSwitch(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    Window w;
    w.create(n);
    int theme = 0;
    for (auto _ : state) {
        theme = 1 - theme;
        w.style.setTheme(theme);
    }
    perButtonTime(state, n);
}

void BM_FloorThemeSwitchOverButtons(benchmark::State &state)
{
    floorThemeSwitch<floor::Window>(state);
}

void BM_FloorThemeSwitchSameWork(benchmark::State &state)
{
    floorThemeSwitch<floor::SameWorkWindow>(state);
}

void registerAll(bool large)
{
    for (auto [name, fn] : {std::pair{"BM_CreateButtonsFromUnits", &BM_CreateButtonsFromUnits},
                            std::pair{"BM_CreateButtonsFromText", &BM_CreateButtonsFromText},
                            std::pair{"BM_DestroyButtonsFromUnits", &BM_DestroyButtonsFromUnits},
                            std::pair{"BM_FloorCreateButtons", &BM_FloorCreateButtons},
                            std::pair{"BM_FloorDestroyButtons", &BM_FloorDestroyButtons}}) {
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000);
        // One round of 100,000 is long enough to time on its own.
        if (large)
            benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Arg(100000)->Iterations(1);
    }
    for (auto [name, fn] : {std::pair{"BM_ThemeSwitchOverButtons", &BM_ThemeSwitchOverButtons},
                            std::pair{"BM_FloorThemeSwitchOverButtons", &BM_FloorThemeSwitchOverButtons},
                            std::pair{"BM_FloorThemeSwitchSameWork", &BM_FloorThemeSwitchSameWork}})
        benchmark::RegisterBenchmark(name, fn)->Arg(10000)->Unit(benchmark::kMillisecond);
}

}  // namespace

// --large adds the 100,000 Buttons cases (one round each); --no-fastbins runs
// everything with the allocator's deferred small-chunk lists turned off.
int main(int argc, char **argv)
{
    bool large = false;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0)
            large = true;
        else if (std::strcmp(argv[i], "--no-fastbins") == 0)
            mallopt(M_MXFAST, 0);
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    registerAll(large);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
