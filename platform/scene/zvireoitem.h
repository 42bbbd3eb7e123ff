// ZVireoItem: the base of everything visual in the scene (`Item` in documents).
//
// An item has a geometry (x, y, width, height; width and height follow the implicit
// size until they are set), an ordered list of child items, and flags that children
// inherit: `visible` and `enabled` read as the item's own flag and-ed with its
// parent's. It takes part in focus (focus inside the nearest focus scope; active
// focus along the window's chain of scopes), receives pointer, hover and key input
// from its window through virtual handlers, carries a palette that its children
// inherit role by role, a layer group whose effect component is instantiated while
// the layer is enabled, and states with transitions.
//
// Subclasses (the control templates) hook in through:
//   - geometryChange(), itemChange(), componentComplete(): geometry, tree, flags;
//   - setImplicitSize(): their own implicit size (an assignment of implicitWidth or
//     implicitHeight in a document or from outside wins over it);
//   - setAcceptedMouseButtons() / setAcceptHoverEvents() and the mouse*, hover*,
//     key* and focus* handlers: input. A handler that does not want an event sets
//     `accepted` false; a pressed item that accepts becomes the pointer grabber and
//     gets the moves and the release;
//   - setFiltersChildMouseEvents() and childMouseEventFilter(): seeing the pointer
//     events bound for descendants first (a flickable taking over a drag).
// Overrides of componentComplete() and of the handlers call the base class first.
#pragma once

#include "zvireogeometry.h"
#include "zvireometa.h"

#include <zmlregister.h>

#include <memory>
#include <string>
#include <vector>

class ZVireoItem;
class ZVireoWindow;
class ZVireoPalette;
class ZVireoItemLayer;
class ZVireoStateGroup;
class ZVireoTransform;
class ZVireoPointerHandler;
class ZZmlComponent;

namespace ZVireo {
enum MouseButton { NoButton = 0, LeftButton = 1, RightButton = 2, MiddleButton = 4, AllButtons = 7 };
enum KeyboardModifier { NoModifier = 0, ShiftModifier = 1, ControlModifier = 2, AltModifier = 4, MetaModifier = 8 };
// Key codes: printable keys are their upper-case ASCII code; the rest follow.
enum Key {
    Key_Space = 0x20,
    Key_0 = 0x30,
    Key_9 = 0x39,
    Key_A = 0x41,
    Key_Z = 0x5a,
    Key_Escape = 0x1000000,
    Key_Tab,
    Key_Backtab,
    Key_Backspace,
    Key_Return,
    Key_Enter,
    Key_Insert,
    Key_Delete,
    Key_Home = 0x1000010,
    Key_End,
    Key_Left,
    Key_Up,
    Key_Right,
    Key_Down,
    Key_PageUp,
    Key_PageDown,
};
enum FocusReason {
    MouseFocusReason,
    TabFocusReason,
    BacktabFocusReason,
    ActiveWindowFocusReason,
    PopupFocusReason,
    ShortcutFocusReason,
    MenuBarFocusReason,
    OtherFocusReason,
};
}  // namespace ZVireo

// A pointer event (press, move, release, hover) as an item receives it.
struct ZVireoPointerEvent {
    ZVireoPoint position;       // in the receiving item's coordinates
    ZVireoPoint scenePosition;  // in the window's coordinates
    int button = ZVireo::NoButton;  // the button that was pressed or released
    int buttons = ZVireo::NoButton;  // the buttons held after the event
    int modifiers = ZVireo::NoModifier;
    double timestamp = 0;  // the animation clock's time, ms
    bool accepted = true;
};

struct ZVireoKeyEvent {
    int key = 0;
    std::string text;  // the text the key produces (UTF-8), empty for keys that produce none
    int modifiers = ZVireo::NoModifier;
    bool autoRepeat = false;
    bool accepted = true;
};

struct ZVireoFocusEvent {
    int reason = ZVireo::OtherFocusReason;
};

class ZVireoItem : public ZObject, public ZZmlParserStatus {
    Z_OBJECT
public:
    enum Signal : int {
        XChanged,
        YChanged,
        ZChanged,
        WidthChanged,
        HeightChanged,
        ImplicitWidthChanged,
        ImplicitHeightChanged,
        ParentChanged,
        ChildrenChanged,
        VisibleChanged,
        EnabledChanged,
        OpacityChanged,
        ScaleChanged,
        RotationChanged,
        TransformChanged,
        TransformOriginChanged,
        ClipChanged,
        FocusChanged,
        ActiveFocusChanged,
        ActiveFocusOnTabChanged,
        PaletteChanged,
        StateChanged,
        StatesChanged,
        TransitionsChanged,
        WindowChanged,
        SignalCount
    };
    ZVIREO_SIGNALS

    enum TransformOrigin : int { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

    // What itemChange() reports.
    enum ItemChange {
        ItemChildAddedChange,      // `item`: the new child
        ItemChildRemovedChange,    // `item`: the child that left
        ItemParentHasChanged,      // `item`: the new parent (may be null)
        ItemVisibleHasChanged,     // the effective visibility changed
        ItemEnabledHasChanged,     // the effective enabled state changed
        ItemActiveFocusHasChanged, // activeFocus changed
        ItemSceneChange,           // the window changed (window())
        ItemOpacityHasChanged,
    };

    explicit ZVireoItem(ZVireoItem *parentItem = nullptr);
    ~ZVireoItem() override;

    // -- geometry
    double x() const { return m_x; }
    void setX(double v);
    double y() const { return m_y; }
    void setY(double v);
    double z() const { return m_z; }
    void setZ(double v);
    double width() const { return m_width; }
    void setWidth(double v);
    void resetWidth();
    double height() const { return m_height; }
    void setHeight(double v);
    void resetHeight();
    void setPosition(const ZVireoPoint &p);
    void setSize(double w, double h);
    bool widthValid() const { return m_widthExplicit; }
    bool heightValid() const { return m_heightExplicit; }
    ZVireoRect boundingRect() const { return {0, 0, m_width, m_height}; }

    double implicitWidth() const { return m_implicitWidth; }
    void setImplicitWidth(double v);   // an assignment: wins over the item's own size
    void resetImplicitWidth();         // back to the item's own implicit size
    double implicitHeight() const { return m_implicitHeight; }
    void setImplicitHeight(double v);
    void resetImplicitHeight();

    // -- tree
    ZVireoItem *parentItem() const { return m_parentItem; }
    void setParentItem(ZVireoItem *parent);
    const std::vector<ZVireoItem *> &childItems() const { return m_childItems; }
    // Moves this item directly after / before a sibling in its parent's child order.
    void stackAfter(const ZVireoItem *sibling);
    void stackBefore(const ZVireoItem *sibling);
    // The window the item is shown in (through its root), or null.
    ZVireoWindow *window() const { return m_window; }

    // `data`: every object declared inside the item. Items become children, pointer
    // handlers act on this item, anything else is kept as a resource.
    ZVariantList data() const;
    void setData(const ZVariantList &objects);
    ZVariantList children() const;
    ZVariantList resources() const;
    void addData(ZObject *object);
    std::vector<ZVireoPointerHandler *> pointerHandlers() const;

    // -- inherited flags
    bool isVisible() const { return m_effectiveVisible; }  // own flag and every ancestor's
    bool explicitVisible() const { return m_visible; }
    void setVisible(bool v);
    bool isEnabled() const { return m_effectiveEnabled; }
    bool explicitEnabled() const { return m_enabled; }
    void setEnabled(bool v);

    // -- appearance
    double opacity() const { return m_opacity; }
    void setOpacity(double v);
    double scale() const { return m_scale; }
    void setScale(double v);
    double rotation() const { return m_rotation; }
    void setRotation(double v);
    TransformOrigin transformOrigin() const { return m_transformOrigin; }
    void setTransformOrigin(TransformOrigin o);
    ZVireoPoint transformOriginPoint() const;
    ZVariantList transform() const;
    void setTransform(const ZVariantList &list);
    std::vector<ZVireoTransform *> transforms() const;
    bool clip() const { return m_clip; }
    void setClip(bool v);
    ZVireoItemLayer *layer() const;
    ZVireoPalette *palette() const;   // created on first use
    ZVireoPalette *existingPalette() const { return m_palette; }
    void setPalette(ZVireoPalette *palette);  // takes the other palette's colours as its own
    void resetPalette();

    // -- coordinates (through x, y, the transform list, scale and rotation)
    ZVireoTransform2D itemToParentTransform() const;
    ZVireoTransform2D itemToSceneTransform() const;
    ZVireoPoint mapToScene(const ZVireoPoint &p) const;
    ZVireoPoint mapFromScene(const ZVireoPoint &p) const;
    ZVireoPoint mapToItem(const ZVireoItem *item, const ZVireoPoint &p) const;  // item null: the scene
    ZVireoPoint mapFromItem(const ZVireoItem *item, const ZVireoPoint &p) const;
    // Whether a point in the item's coordinates lies on it; the base tests the bounds.
    virtual bool contains(const ZVireoPoint &p) const;

    // -- focus
    bool hasFocus() const { return m_focus; }
    void setFocus(bool focus);
    void setFocus(bool focus, int reason);
    bool hasActiveFocus() const { return m_activeFocus; }
    void forceActiveFocus();
    void forceActiveFocus(int reason);
    bool isFocusScope() const { return m_isFocusScope; }
    // The item inside this focus scope that has focus there.
    ZVireoItem *scopedFocusItem() const;
    bool activeFocusOnTab() const { return m_activeFocusOnTab; }
    void setActiveFocusOnTab(bool v);
    // The reason of the last change of activeFocus to true.
    int focusReason() const { return m_focusReason; }
    // The next (or previous) item of the tab chain after this one, in the window.
    ZVireoItem *nextItemInFocusChain(bool forward = true) const;

    // -- states
    ZVariantList states() const;
    void setStates(const ZVariantList &list);
    ZVariantList transitions() const;
    void setTransitions(const ZVariantList &list);
    std::string state() const;
    void setState(const std::string &name);
    ZVireoStateGroup *stateGroup() const;

    // -- input flags
    int acceptedMouseButtons() const { return m_acceptedButtons; }
    void setAcceptedMouseButtons(int buttons) { m_acceptedButtons = buttons; }
    bool acceptHoverEvents() const { return m_acceptHover; }
    void setAcceptHoverEvents(bool on);
    bool filtersChildMouseEvents() const { return m_filtersChildMouse; }
    void setFiltersChildMouseEvents(bool on) { m_filtersChildMouse = on; }
    // Whether the pointer is over the item and the item takes hover (set by the window).
    bool isUnderPointer() const { return m_underPointer; }
    // Whether the item holds the pointer grab.
    bool isPointerGrabber() const;
    // Gives up (or takes) the pointer grab.
    void ungrabPointer();
    void grabPointer();

    bool isComponentComplete() const { return m_complete; }
    // True while the item's destructor runs (a parent told of a child leaving can
    // tell that it is going away).
    bool isDestroying() const { return m_destroying; }

    // ZZmlParserStatus
    void classBegin() override;
    void componentComplete() override;

    // -- hooks for subclasses, called by the scene
    virtual void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry);
    virtual void itemChange(ItemChange change, ZVireoItem *item);
    virtual void mousePressEvent(ZVireoPointerEvent *event);
    virtual void mouseMoveEvent(ZVireoPointerEvent *event);
    virtual void mouseReleaseEvent(ZVireoPointerEvent *event);
    // The grab ended without a release (another item took it, the item went away).
    virtual void mouseUngrabEvent();
    virtual void hoverEnterEvent(ZVireoPointerEvent *event);
    virtual void hoverMoveEvent(ZVireoPointerEvent *event);
    virtual void hoverLeaveEvent(ZVireoPointerEvent *event);
    virtual void keyPressEvent(ZVireoKeyEvent *event);
    virtual void keyReleaseEvent(ZVireoKeyEvent *event);
    virtual void focusInEvent(ZVireoFocusEvent *event);
    virtual void focusOutEvent(ZVireoFocusEvent *event);
    // Pointer events bound for `target` (a descendant) reach this item first when it
    // filters them; returning true keeps the event from the target.
    virtual bool childMouseEventFilter(ZVireoItem *target, int type, ZVireoPointerEvent *event);
    enum PointerEventType { PointerPress, PointerMove, PointerRelease };

protected:
    // The item's own implicit size (a subclass's content size). Ignored for a
    // dimension whose implicit size was assigned.
    void setImplicitSize(double w, double h);
    void setImplicitWidthFromContent(double w);
    void setImplicitHeightFromContent(double h);
    void setFocusScope(bool on) { m_isFocusScope = on; }

private:
    friend class ZVireoWindow;
    friend class ZVireoPalette;
    void setGeometryInternal(double x, double y, double w, double h);
    void applyImplicitWidth(double v);
    void applyImplicitHeight(double v);
    void addChild(ZVireoItem *child);
    void removeChild(ZVireoItem *child);
    void updateEffectiveVisible();
    void updateEffectiveEnabled();
    void setWindowRecursive(ZVireoWindow *w);
    void setActiveFocusFlag(bool on, int reason);
    bool setFocusNoUpdate(bool focus);
    void parentDestroyed();
    void forgetWindow();
    void removeDataObject(ZObject *o);
    ZVireoItem *focusScopeOf() const;  // the nearest ancestor focus scope (or the root)
    void paletteRoleChanged(int role);

    // First, on the line the object's last members share (its declared properties'
    // values): whether it is enabled, which restyled bindings read again.
    bool m_enabled = true, m_effectiveEnabled = true;
    double m_x = 0, m_y = 0, m_z = 0, m_width = 0, m_height = 0;
    double m_implicitWidth = 0, m_implicitHeight = 0;
    double m_contentImplicitWidth = 0, m_contentImplicitHeight = 0;
    bool m_widthExplicit = false, m_heightExplicit = false;
    bool m_implicitWidthAssigned = false, m_implicitHeightAssigned = false;
    ZVireoItem *m_parentItem = nullptr;
    std::vector<ZVireoItem *> m_childItems;
    std::vector<ZPointer<ZObject>> m_data;       // everything declared inside, in order
    std::vector<ZPointer<ZVireoPointerHandler>> m_handlers;
    ZVireoWindow *m_window = nullptr;
    bool m_visible = true, m_effectiveVisible = true;
    double m_opacity = 1, m_scale = 1, m_rotation = 0;
    TransformOrigin m_transformOrigin = Center;
    std::vector<ZPointer<ZObject>> m_transformList;
    bool m_clip = false;
    mutable ZVireoItemLayer *m_layer = nullptr;
    mutable ZVireoPalette *m_palette = nullptr;
    mutable ZVireoStateGroup *m_stateGroup = nullptr;
    bool m_focus = false, m_activeFocus = false, m_isFocusScope = false, m_activeFocusOnTab = false;
    int m_focusReason = ZVireo::OtherFocusReason;
    ZPointer<ZVireoItem> m_subFocusItem;  // for focus scopes and roots
    int m_acceptedButtons = ZVireo::NoButton;
    bool m_acceptHover = false, m_filtersChildMouse = false, m_underPointer = false;
    bool m_complete = true;
    bool m_destroying = false;
};

// `layer`: an item drawn through an offscreen layer, optionally through an effect.
// While `enabled` is true (and the item is complete) the `effect` component is
// instantiated, as a child object of the item; effectItem() is that instance.
class ZVireoItemLayer : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { EnabledChanged, EffectChanged, EffectItemChanged };
    ZVIREO_SIGNALS
    explicit ZVireoItemLayer(ZVireoItem *item);
    ~ZVireoItemLayer() override;
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    ZZmlComponent *effect() const;
    void setEffect(ZZmlComponent *component);
    ZObject *effectItem() const { return m_effectItem.data(); }
    ZVireoItem *item() const { return m_item; }
    void update();  // creates or drops the effect instance as the state requires

private:
    ZVireoItem *m_item;
    bool m_enabled = false;
    ZPointer<ZZmlComponent> m_effect;
    ZPointer<ZObject> m_effectItem;
};

// The element of an item's `transform` list.
class ZVireoTransform : public ZObject {
    Z_OBJECT
public:
    explicit ZVireoTransform(ZObject *parent = nullptr) : ZObject(parent) {}
    // The transform this element applies, in the coordinates of the item using it.
    virtual ZVireoTransform2D matrix() const { return {}; }
};

// `Translate { x; y }`
class ZVireoTranslate : public ZVireoTransform {
    Z_OBJECT
public:
    enum Signal : int { XChanged, YChanged };
    ZVIREO_SIGNALS
    ZVireoTranslate() = default;
    double x() const { return m_x; }
    void setX(double v);
    double y() const { return m_y; }
    void setY(double v);
    ZVireoTransform2D matrix() const override;

private:
    double m_x = 0, m_y = 0;
};

// A point group (`origin.x`, `origin.y`) of a rotation.
class ZVireoVector : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { XChanged, YChanged };
    ZVIREO_SIGNALS
    explicit ZVireoVector(ZObject *parent = nullptr) : ZObject(parent) {}
    double x() const { return m_x; }
    void setX(double v);
    double y() const { return m_y; }
    void setY(double v);

private:
    double m_x = 0, m_y = 0;
};

// `Rotation { angle; origin.x; origin.y }`: a turn about `origin` (item coordinates).
class ZVireoRotation : public ZVireoTransform {
    Z_OBJECT
public:
    enum Signal : int { AngleChanged };
    ZVIREO_SIGNALS
    ZVireoRotation();
    double angle() const { return m_angle; }
    void setAngle(double v);
    ZVireoVector *origin() const { return m_origin; }
    ZVireoTransform2D matrix() const override;

private:
    double m_angle = 0;
    ZVireoVector *m_origin;
};

// `FocusScope`: an item whose children keep their focus among themselves.
class ZVireoFocusScope : public ZVireoItem {
    Z_OBJECT
public:
    explicit ZVireoFocusScope(ZVireoItem *parent = nullptr);
};
