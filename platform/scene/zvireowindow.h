// ZVireoWindow: a window of the scene (`Window` in documents) and the attached
// `Window` object of items.
//
// A window has a root item, its contentItem, which is a focus scope sized to the
// window; items declared inside a window become its children. The overlay is an item
// above everything else in the root (popups put their dimming items there); it is
// created on first use, by the overlay factory when one is installed (the control
// templates install theirs).
//
// The window is where input arrives: pointer moves, presses and releases at points of
// the window, the pointer leaving it, and keys. It keeps the hover set, the pointer
// grabber and the active focus item, and delivers events to the items' handlers
// (docs/PLATFORM.md, "Scene items and animation", describes the rules).
#pragma once

#include "zvireoitem.h"

#include <string>
#include <vector>

class ZVireoPalette;

class ZVireoWindow : public ZObject {
    Z_OBJECT
public:
    enum Signal : int {
        WidthChanged,
        HeightChanged,
        VisibleChanged,
        TitleChanged,
        ColorChanged,
        ActiveFocusItemChanged,
        ActiveChanged,
        PaletteChanged,
        DevicePixelRatioChanged,
    };
    ZVIREO_SIGNALS

    explicit ZVireoWindow(ZObject *parent = nullptr);
    ~ZVireoWindow() override;

    double width() const { return m_width; }
    void setWidth(double w);
    double height() const { return m_height; }
    void setHeight(double h);
    bool isVisible() const { return m_visible; }
    void setVisible(bool v);
    std::string title() const { return m_title; }
    void setTitle(const std::string &t);
    ZColor color() const { return m_color; }
    void setColor(const ZColor &c);
    bool isActive() const { return m_active; }
    // Device pixels per scene pixel (image items pick their variant by it); default 1.
    double devicePixelRatio() const { return m_dpr; }
    bool setDevicePixelRatio(double r);
    ZVireoPalette *palette() const;
    ZVireoPalette *existingPalette() const { return m_palette; }

    ZVireoItem *contentItem() const { return m_root; }
    ZVireoItem *overlay() const;
    using OverlayFactory = ZVireoItem *(*)(ZVireoWindow *window);
    // Installs how overlays are made (null: a plain item).
    static void setOverlayFactory(OverlayFactory factory);

    ZVariantList data() const;
    void setData(const ZVariantList &objects);

    // The window that shows an item (through its root item).
    static ZVireoWindow *windowOf(const ZVireoItem *item);

    // -- focus
    ZVireoItem *activeFocusItem() const { return m_activeFocusItem.data(); }
    // Recomputes the active focus chain (after focus moved).
    void updateActiveFocus(int reason);
    int lastFocusReason() const { return m_lastReason; }

    // -- input, in window coordinates
    void pointerMove(const ZVireoPoint &p, int modifiers = ZVireo::NoModifier);
    void pointerPress(const ZVireoPoint &p, int button = ZVireo::LeftButton, int modifiers = ZVireo::NoModifier);
    void pointerRelease(const ZVireoPoint &p, int button = ZVireo::LeftButton, int modifiers = ZVireo::NoModifier);
    void pointerLeave();
    // Returns whether an item accepted the key. Tab and Backtab that no item takes
    // move the focus along the tab chain.
    bool keyPress(int key, const std::string &text = std::string(), int modifiers = ZVireo::NoModifier);
    bool keyRelease(int key, const std::string &text = std::string(), int modifiers = ZVireo::NoModifier);

    ZVireoPoint pointerPosition() const { return m_pointer; }
    bool pointerInside() const { return m_pointerInside; }
    int pressedButtons() const { return m_buttons; }
    ZVireoItem *pointerGrabber() const { return m_grabber.data(); }
    void setPointerGrabber(ZVireoItem *item);
    // The hovered items, innermost first.
    std::vector<ZVireoItem *> hoveredItems() const;

    // Items under a window point, topmost first (children before their parents).
    std::vector<ZVireoItem *> itemsAt(const ZVireoPoint &p) const;

    // The drag distance after which a press is a drag (pixels).
    static constexpr double dragThreshold() { return 10; }

    // Called by the items as they leave the window.
    void itemLeaving(ZVireoItem *item);
    // The hover set follows items that appear, disappear or move under the pointer.
    void updateHover();

private:
    void deliverPress(const ZVireoPoint &p, int button, int modifiers);
    void deliverToGrabber(int type, const ZVireoPoint &p, int button, int modifiers);
    bool filterFromAncestors(ZVireoItem *target, int type, ZVireoPointerEvent *ev, const ZVireoPoint &scene);
    void deliverToHandlers(int type, const ZVireoPoint &p, int button, int modifiers);
    ZVireoPointerEvent eventFor(const ZVireoItem *item, const ZVireoPoint &scene, int button, int modifiers) const;
    double now() const;

    ZVireoItem *m_root = nullptr;
    mutable ZPointer<ZVireoItem> m_overlay;
    mutable ZVireoPalette *m_palette = nullptr;
    double m_width = 0, m_height = 0, m_dpr = 1;
    bool m_visible = true, m_active = true;
    std::string m_title;
    ZColor m_color = ZColor::fromRgba(0xFFFFFFFF);
    ZPointer<ZVireoItem> m_activeFocusItem;
    int m_lastReason = ZVireo::OtherFocusReason;
    ZVireoPoint m_pointer;
    bool m_pointerInside = false;
    int m_buttons = 0;
    ZPointer<ZVireoItem> m_grabber;
    std::vector<ZPointer<ZVireoItem>> m_hovered;
    std::vector<ZPointer<ZVireoPointerHandler>> m_handlerGrabs;
    std::vector<ZPointer<ZVireoItem>> m_focusChain;
    bool m_updatingFocus = false;
    bool m_destroying = false;
};

// The attached `Window` object of an item: the window that shows it and that
// window's size and state, following the item into other windows.
class ZVireoWindowAttached : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { WindowChanged, WidthChanged, HeightChanged, ActiveChanged, ActiveFocusItemChanged, ContentItemChanged };
    ZVIREO_SIGNALS
    explicit ZVireoWindowAttached(ZObject *carrier);
    static ZObject *create(ZObject *carrier);

    ZVireoWindow *window() const { return m_window.data(); }
    double width() const;
    double height() const;
    bool active() const;
    ZVireoItem *activeFocusItem() const;
    ZVireoItem *contentItem() const;

private:
    void follow();
    ZObject *m_carrier;
    ZPointer<ZVireoWindow> m_window;
    std::vector<ZConnection> m_windowConnections;
};
