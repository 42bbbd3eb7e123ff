// ZVireoVerdantStyle: the attached style object `Verdant`.
//
// Any item, popup or window can carry one. It holds a theme and four colour slots
// (primary, accent, foreground, background), each a palette index or a free
// colour, plus a per-object elevation, corner rounding and container style. From
// these and the process-wide variant it derives the colours and metrics the
// control documents bind to. Theme and colours flow down the tree of attached
// style objects unless an object sets them itself.
#pragma once

#include <zcolor.h>
#include <zvariant.h>
#include <zvireoattachedpropertypropagator.h>

#include <cstdint>
#include <memory>

class ZSettings;

class ZVireoVerdantStyle : public ZVireoAttachedPropertyPropagator {
    Z_OBJECT
public:
    enum Theme { Light, Dark, System };
    enum Variant { Normal, Dense };
    enum Color {
        Red, Pink, Purple, DeepPurple, Indigo, Blue, LightBlue, Cyan, Teal, Green,
        LightGreen, Lime, Yellow, Amber, Orange, DeepOrange, Brown, Grey, BlueGrey,
    };
    enum Shade {
        Shade50, Shade100, Shade200, Shade300, Shade400, Shade500, Shade600, Shade700, Shade800, Shade900,
        ShadeA100, ShadeA200, ShadeA400, ShadeA700,
    };
    enum class RoundedScale : int {
        NotRounded = 0,
        ExtraSmallScale = 4,
        SmallScale = 8,
        MediumScale = 12,
        LargeScale = 16,
        ExtraLargeScale = 28,
        FullScale = 255,
    };
    enum class ContainerStyle : int { Filled, Outlined };

    // One stored colour: a palette index (custom false) or a free AARRGGBB value
    // (custom true). `present` matters for foreground and background only: false
    // means no colour was given and readers use the theme's default. The three
    // always travel together and are compared together.
    struct ColorSlot {
        ZRgb value = 0;
        bool custom = false;
        bool present = true;
        friend bool operator==(const ColorSlot &, const ColorSlot &) = default;
    };
    enum SlotKind { PrimarySlot, AccentSlot, ForegroundSlot, BackgroundSlot };

    explicit ZVireoVerdantStyle(ZObject *attachee = nullptr);
    ~ZVireoVerdantStyle() override;

    // The attached-object factory: a new style object owned by `attachee`.
    static ZObject *attachedProperties(ZObject *attachee);
    // The style object of `attachee` from the attached-object registry (keyed by
    // the class's meta-object), created through the factory when asked to.
    static ZVireoVerdantStyle *attachedStyle(ZObject *attachee, bool create = true);

    // Stored state, for inspection.
    ColorSlot slot(SlotKind kind) const { return m_slots[kind]; }
    bool isExplicit(SlotKind kind) const { return m_explicit[kind]; }
    bool isThemeExplicit() const { return m_explicitTheme; }

    // Writable properties.
    Theme theme() const { return static_cast<Theme>(m_theme); }
    void setTheme(Theme theme);
    void resetTheme();
    ZVariant primary() const { return ZVariant(primaryColor()); }
    void setPrimary(const ZVariant &value);
    void resetPrimary();
    ZVariant accent() const { return ZVariant(accentColor()); }
    void setAccent(const ZVariant &value);
    void resetAccent();
    ZVariant foreground() const { return ZVariant(foregroundColor()); }
    void setForeground(const ZVariant &value);
    void resetForeground();
    ZVariant background() const { return ZVariant(backgroundColor()); }
    void setBackground(const ZVariant &value);
    void resetBackground();
    int elevation() const { return m_elevation; }
    void setElevation(int elevation);
    void resetElevation();
    RoundedScale roundedScale() const { return static_cast<RoundedScale>(m_roundedScale); }
    void setRoundedScale(RoundedScale scale);
    void resetRoundedScale();
    ContainerStyle containerStyle() const { return static_cast<ContainerStyle>(m_containerStyle); }
    void setContainerStyle(ContainerStyle style);
    void resetContainerStyle();

    // Effective colours of the slots.
    ZColor primaryColor() const;
    ZColor accentColor() const { return accentColor(defaultShade()); }
    ZColor backgroundColor() const { return backgroundColor(defaultShade()); }
    ZColor foregroundColor() const;

    // Derived colours.
    ZColor primaryTextColor() const;
    ZColor primaryHighlightedTextColor() const;
    ZColor secondaryTextColor() const;
    ZColor hintTextColor() const;
    ZColor textSelectionColor() const;
    ZColor dropShadowColor() const;
    ZColor dividerColor() const;
    ZColor iconColor() const;
    ZColor iconDisabledColor() const;
    ZColor frameColor() const;
    ZColor rippleColor() const;
    ZColor highlightedRippleColor() const;
    ZColor switchUncheckedTrackColor() const;
    ZColor switchCheckedTrackColor() const;
    ZColor switchUncheckedHandleColor() const;
    ZColor switchUncheckedHoveredHandleColor() const;
    ZColor switchDisabledUncheckedTrackColor() const;
    ZColor switchDisabledCheckedTrackColor() const;
    ZColor switchDisabledUncheckedTrackBorderColor() const;
    ZColor switchCheckedHandleColor() const;
    ZColor switchDisabledUncheckedHandleColor() const;
    ZColor switchDisabledCheckedHandleColor() const;
    ZColor switchDisabledCheckedIconColor() const;
    ZColor switchDisabledUncheckedIconColor() const;
    ZColor scrollBarColor() const;
    ZColor scrollBarHoveredColor() const;
    ZColor scrollBarPressedColor() const;
    ZColor dialogColor() const;
    ZColor backgroundDimColor() const;
    ZColor listHighlightColor() const;
    ZColor tooltipColor() const;
    ZColor toolBarColor() const;
    ZColor toolTextColor() const;
    ZColor spinBoxDisabledIconColor() const;
    ZColor sliderDisabledColor() const;
    ZColor textFieldFilledContainerColor() const;

    // Metrics, from the process-wide variant at every read.
    int touchTarget() const;
    int buttonVerticalPadding() const;
    int buttonHeight() const;
    int delegateHeight() const;
    int dialogButtonBoxHeight() const;
    int dialogTitleFontPixelSize() const;
    RoundedScale dialogRoundedScale() const;
    int frameVerticalPadding() const;
    int menuItemHeight() const;
    int menuItemVerticalPadding() const;
    int switchIndicatorWidth() const;
    int switchIndicatorHeight() const;
    int switchNormalHandleHeight() const;
    int switchCheckedHandleHeight() const;
    int switchLargestHandleHeight() const;
    int switchDelegateVerticalPadding() const;
    int textFieldHeight() const;
    int textFieldHorizontalPadding() const;
    int textFieldVerticalPadding() const;
    int tooltipHeight() const;

    // Invokables. buttonColor's theme, background and accent arguments are not
    // read: documents pass them so that their bindings follow those properties.
    ZColor buttonColor(Theme theme, const ZVariant &background, const ZVariant &accent, bool enabled, bool flat,
                       bool highlighted, bool checked) const;
    ZColor color(Color color, Shade shade = Shade500) const;
    ZColor shade(const ZColor &color, Shade shade) const;
    // Computed once per process, from the variant in force at the first call.
    int buttonLeftPadding(bool flat, bool hasIcon) const;
    int buttonRightPadding(bool flat, bool hasIcon, bool hasText) const;

    // Signals.
    void themeChanged();
    void primaryChanged();
    void accentChanged();
    void foregroundChanged();
    void backgroundChanged();
    void elevationChanged();
    void themeOrAccentChanged();
    void primaryHighlightedTextColorChanged();
    void dialogColorChanged();
    void tooltipColorChanged();
    void toolBarColorChanged();
    void toolTextColorChanged();
    void roundedScaleChanged();
    void containerStyleChanged();

    // The local method index of a signal given as a member function (-1 when the
    // function is not one of the class's signals), answered by the static
    // meta-call's IndexOfMethod.
    using SignalFunction = void (ZVireoVerdantStyle::*)();
    static int signalIndex(SignalFunction signal);

    // Process-wide state.
    static Variant variant();
    // Reads the environment and the settings section "Verdant" into the
    // process-wide defaults; every call reads everything again.
    static void initGlobals();
    // The raw value of one configuration key: the environment variable when it
    // is set (even to the empty string), else the settings value (empty when the
    // key is absent), else null when there is no settings object.
    static ZByteArray resolveSetting(const char *env, const ZSettings *settings, const char *key);
    // Parses a value written to a colour property into a stored value and custom
    // flag; on failure writes the ZML warning for `name`, attributed to the
    // style's attachee, and returns false.
    static bool variantToRgba(const ZVireoVerdantStyle *style, const ZVariant &value, const char *name, ZRgb *rgba,
                              bool *custom);

protected:
    void attachedParentChange(ZVireoAttachedPropertyPropagator *newParent,
                              ZVireoAttachedPropertyPropagator *oldParent) override;

private:
    Shade defaultShade() const { return m_theme == Light ? Shade500 : Shade200; }
    ZColor accentColor(Shade shade) const;
    ZColor backgroundColor(Shade shade) const;
    ZColor slotColor(const ColorSlot &slot, Shade shade) const;

    // The liveness record of an object while it passes a value down and emits:
    // change handlers run in between and may destroy it.
    struct WalkFrame;

    // Take a value offered by the parent.
    void inheritTheme(int theme);
    void inheritPrimary(const ColorSlot &slot) { inheritSlot<PrimarySlot>(slot); }
    void inheritAccent(const ColorSlot &slot) { inheritSlot<AccentSlot>(slot); }
    void inheritForeground(const ColorSlot &slot) { inheritSlot<ForegroundSlot>(slot); }
    void inheritBackground(const ColorSlot &slot) { inheritSlot<BackgroundSlot>(slot); }
    template <SlotKind K>
    void inheritSlot(const ColorSlot &slot);

    // Pass a value down to the attached children.
    // `FarAhead`: the walk asks for memory further ahead, the listeners of `emits`
    // (the signals an offer may emit on a child) among it; a theme pass does, whose
    // children run the most. Otherwise `emits` is not used.
    template <bool FarAhead, class Offer>
    void forEachChild(const WalkFrame &self, const ZObject::SignalSet *emits, Offer offer);
    template <bool FarAhead, class Offer>
    [[gnu::noinline]] void walkChildren(const WalkFrame &self, const ZObject::SignalSet *emits, Offer &offer);
    void propagateTheme(const WalkFrame &self);
    void propagatePrimary(const WalkFrame &self) { propagateSlot<PrimarySlot>(self); }
    void propagateAccent(const WalkFrame &self) { propagateSlot<AccentSlot>(self); }
    void propagateForeground(const WalkFrame &self) { propagateSlot<ForegroundSlot>(self); }
    void propagateBackground(const WalkFrame &self) { propagateSlot<BackgroundSlot>(self); }
    template <SlotKind K>
    void propagateSlot(const WalkFrame &self);

    // Store a theme or a slot that differs from the current one, pass it down
    // and emit this object's signals (children first).
    void applyTheme(int theme);
    template <SlotKind K>
    void applySlot(const ColorSlot &slot);
    void applySlot(SlotKind kind, const ColorSlot &slot);
    void writeSlot(SlotKind kind, const ZVariant &value, const char *name);
    void resetSlot(SlotKind kind);

    // Signal groups; false when a handler destroyed the object on the way.
    bool themeChange(const WalkFrame &self);
    void themeChangeSequence(const WalkFrame &self);
    bool backgroundChange(const WalkFrame &self);
    template <SlotKind K>
    void emitSlotGroup(const WalkFrame &self);
    ZVireoVerdantStyle *parentStyle() const;

    bool m_explicitTheme = false;
    bool m_explicit[4] = {false, false, false, false};
    int m_theme = Light;
    ColorSlot m_slots[4];
    int m_elevation = 0;
    int m_roundedScale = 0;
    int m_containerStyle = 0;
};

// Installs the style's fonts on the controls theme: seven fonts over thirteen
// scopes, family "Roboto" when installed, else "Noto", sizes by variant.
class ZVireoTheme;
void initializeThemeFonts(ZVireoTheme *theme);
