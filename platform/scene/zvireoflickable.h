// `Flickable` (content larger than the view, moved by dragging) and `ListView` (a
// flickable that lays its model's items out in a column or a row, with a current
// item and a highlight that follows it), with the attached `ListView` object.
//
// Dragging: a press inside the flickable (also on a child that takes the press)
// becomes a drag once the pointer moved farther than the drag threshold along a
// direction the flickable can move in; the flickable then takes the pointer and moves
// the content with it, kept within the bounds under StopAtBounds. There is no inertia:
// on release the content stays where it is, or snaps (list views) as snapMode says.
#pragma once

#include "zvireomodels.h"

#include <deque>

class ZVireoAnimationRun;

// `visibleArea`: the visible part of the content, as fractions of the content size.
class ZVireoVisibleArea : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { Changed };
    ZVIREO_SIGNALS
    explicit ZVireoVisibleArea(ZObject *parent) : ZObject(parent) {}
    double xPosition() const { return m_x; }
    double yPosition() const { return m_y; }
    double widthRatio() const { return m_w; }
    double heightRatio() const { return m_h; }
    void set(double x, double y, double w, double h);

private:
    double m_x = 0, m_y = 0, m_w = 1, m_h = 1;
};

class ZVireoFlickable : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int {
        ContentWidthChanged,
        ContentHeightChanged,
        ContentXChanged,
        ContentYChanged,
        InteractiveChanged,
        BoundsBehaviorChanged,
        FlickableDirectionChanged,
        MaximumFlickVelocityChanged,
        DraggingChanged,
        MovingChanged,
        MovementStarted,
        MovementEnded,
    };
    ZVIREO_SIGNALS
    enum BoundsBehavior : int { StopAtBounds, DragOverBounds, OvershootBounds, DragAndOvershootBounds };
    enum FlickableDirection : int { AutoFlickDirection, HorizontalFlick, VerticalFlick, HorizontalAndVerticalFlick,
                              AutoFlickIfNeeded };

    explicit ZVireoFlickable(ZVireoItem *parent = nullptr);
    ~ZVireoFlickable() override;

    ZVireoItem *contentItem() const { return m_contentItem; }
    // -1: as large as the view.
    double contentWidth() const { return m_contentWidth; }
    void setContentWidth(double w);
    double contentHeight() const { return m_contentHeight; }
    void setContentHeight(double h);
    double contentX() const { return m_contentX; }
    void setContentX(double x);
    double contentY() const { return m_contentY; }
    void setContentY(double y);
    bool interactive() const { return m_interactive; }
    void setInteractive(bool on);
    BoundsBehavior boundsBehavior() const { return m_bounds; }
    void setBoundsBehavior(BoundsBehavior b);
    FlickableDirection flickableDirection() const { return m_direction; }
    void setFlickableDirection(FlickableDirection d);
    double maximumFlickVelocity() const { return m_maxVelocity; }
    void setMaximumFlickVelocity(double v);
    bool dragging() const { return m_dragging; }
    bool moving() const { return m_moving; }
    ZVireoVisibleArea *visibleArea() const { return m_visibleArea; }

    // `flickableData`: declared children go into the content item.
    ZVariantList flickableData() const;
    void setFlickableData(const ZVariantList &objects);

    // The content size used for bounds (contentWidth, or the view's width when -1).
    double effectiveContentWidth() const;
    double effectiveContentHeight() const;
    bool canMoveHorizontally() const;
    bool canMoveVertically() const;
    // Moves the content to (x, y) over `duration` ms (0: at once), linearly.
    void moveContent(double x, double y, double duration);

protected:
    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void mouseUngrabEvent() override;
    bool childMouseEventFilter(ZVireoItem *target, int type, ZVireoPointerEvent *event) override;
    // A drag ended after moving the content by (dx, dy) since the press.
    virtual void dragEnded(double dx, double dy);
    void updateVisibleArea();

private:
    void pressAt(const ZVireoPoint &scene);
    bool dragTo(const ZVireoPoint &scene);  // true once dragging
    void endDrag();
    double boundX(double x) const;
    double boundY(double y) const;

    ZVireoItem *m_contentItem;
    ZVireoVisibleArea *m_visibleArea;
    double m_contentWidth = -1, m_contentHeight = -1, m_contentX = 0, m_contentY = 0;
    bool m_interactive = true, m_dragging = false, m_moving = false, m_pressed = false;
    BoundsBehavior m_bounds = DragAndOvershootBounds;
    FlickableDirection m_direction = AutoFlickDirection;
    double m_maxVelocity = 2500;
    ZVireoPoint m_pressScene;
    double m_pressContentX = 0, m_pressContentY = 0;
    std::shared_ptr<ZVireoAnimationRun> m_move;
};

class ZVireoListView : public ZVireoFlickable {
    Z_OBJECT
public:
    enum Signal : int {
        ModelChanged,
        DelegateChanged,
        CountChanged,
        CurrentIndexChanged,
        CurrentItemChanged,
        HighlightChanged,
        HighlightItemChanged,
        HighlightFollowsCurrentItemChanged,
        HighlightMoveDurationChanged,
        HighlightMoveVelocityChanged,
        HighlightResizeDurationChanged,
        HighlightResizeVelocityChanged,
        HighlightRangeModeChanged,
        PreferredHighlightBeginChanged,
        PreferredHighlightEndChanged,
        OrientationChanged,
        SpacingChanged,
        SnapModeChanged,
    };
    ZVIREO_SIGNALS
    enum Orientation : int { Horizontal = 1, Vertical = 2 };
    enum SnapMode : int { NoSnap, SnapToItem, SnapOneItem };
    enum HighlightRangeMode : int { NoHighlightRange, ApplyRange, StrictlyEnforceRange };
    enum PositionMode : int { Beginning, Center, End, Visible, Contain };

    explicit ZVireoListView(ZVireoItem *parent = nullptr);
    ~ZVireoListView() override;

    ZVariant model() const { return m_adaptor.model(); }
    void setModel(const ZVariant &m);
    ZZmlComponent *delegate() const { return m_adaptor.delegate(); }
    void setDelegate(ZZmlComponent *c);
    int count() const { return m_count; }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int i);
    ZVireoItem *currentItem() const;
    ZVireoItem *itemAtIndex(int i) const;
    ZZmlComponent *highlight() const;
    void setHighlight(ZZmlComponent *c);
    ZVireoItem *highlightItem() const { return m_highlightItem.data(); }
    bool highlightFollowsCurrentItem() const { return m_follow; }
    void setHighlightFollowsCurrentItem(bool on);
    int highlightMoveDuration() const { return m_moveDuration; }
    void setHighlightMoveDuration(int ms);
    double highlightMoveVelocity() const { return m_moveVelocity; }
    void setHighlightMoveVelocity(double v);
    int highlightResizeDuration() const { return m_resizeDuration; }
    void setHighlightResizeDuration(int ms);
    double highlightResizeVelocity() const { return m_resizeVelocity; }
    void setHighlightResizeVelocity(double v);
    HighlightRangeMode highlightRangeMode() const { return m_rangeMode; }
    void setHighlightRangeMode(HighlightRangeMode m);
    double preferredHighlightBegin() const { return m_rangeBegin; }
    void setPreferredHighlightBegin(double v);
    double preferredHighlightEnd() const { return m_rangeEnd; }
    void setPreferredHighlightEnd(double v);
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation o);
    double spacing() const { return m_spacing; }
    void setSpacing(double s);
    SnapMode snapMode() const { return m_snapMode; }
    void setSnapMode(SnapMode m);
    // Moves the content so that entry `index` lies where `mode` says (Contain: fully
    // in view with the least movement; Visible: partly in view), within the bounds.
    void positionViewAtIndex(int index, int mode);
    // The entries that have an item now: [firstShown, firstShown + shownCount).
    int firstShown() const { return m_first; }
    int shownCount() const { return static_cast<int>(m_items.size()); }

    void componentComplete() override;

protected:
    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;
    void dragEnded(double dx, double dy) override;

private:
    struct Shown {
        ZPointer<ZVireoItem> item;
        std::vector<ZConnection> connections;
    };
    void regenerate();
    void layout();
    void fillOnce();
    double layoutShown(double *cross);
    double averageStride() const;
    void entryGeometry(int index, double *pos, double *size) const;
    Shown take(int index);
    void letGo(Shown &entry);
    void updateHighlight(bool animate);
    void applyRange(bool animate);
    void setCurrentIndexInternal(int i, bool explicitly);
    double itemPos(const ZVireoItem *item) const;
    double itemSize(const ZVireoItem *item) const;

    ZVireoModelAdaptor m_adaptor;
    // The entries with an item: [m_first, m_first + m_items.size()), laid out one
    // after the other from m_firstPos. A model that makes its items gets asked only
    // for those in view and a cache beyond; other models' items are all laid out.
    std::deque<Shown> m_items;
    int m_first = 0, m_count = 0;
    double m_firstPos = 0, m_stride = 0;
    bool m_virtual = false, m_filling = false, m_fillAgain = false;
    int m_currentIndex = -1;
    bool m_currentSet = false;
    ZPointer<ZZmlComponent> m_highlight;
    ZPointer<ZVireoItem> m_highlightItem;
    bool m_follow = true;
    int m_moveDuration = -1, m_resizeDuration = -1;
    double m_moveVelocity = 400, m_resizeVelocity = 400;
    HighlightRangeMode m_rangeMode = NoHighlightRange;
    double m_rangeBegin = 0, m_rangeEnd = 0;
    Orientation m_orientation = Vertical;
    double m_spacing = 0;
    SnapMode m_snapMode = NoSnap;
    bool m_regenerating = false, m_layingOut = false;
    std::shared_ptr<ZVireoAnimationRun> m_highlightMove;
};

// The attached `ListView` object of a delegate: the view that shows it.
class ZVireoListViewAttached : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { ViewChanged };
    ZVIREO_SIGNALS
    explicit ZVireoListViewAttached(ZObject *carrier);
    static ZObject *create(ZObject *carrier);
    // The attached object of an item (created when asked).
    static ZVireoListViewAttached *of(ZObject *carrier, bool create = true);
    ZVireoListView *view() const { return m_view.data(); }
    void setView(ZVireoListView *v);

private:
    ZPointer<ZVireoListView> m_view;
};

// `Path { startX; startY; PathLine { x; y } ... }`: a polyline (path elements are
// straight segments to absolute points).
class ZVireoPathLine : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { XChanged, YChanged };
    ZVIREO_SIGNALS
    ZVireoPathLine() = default;
    double x() const { return m_x; }
    void setX(double v);
    double y() const { return m_y; }
    void setY(double v);

private:
    double m_x = 0, m_y = 0;
};

class ZVireoPath : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { StartXChanged, StartYChanged, PathElementsChanged, Changed };
    ZVIREO_SIGNALS
    ZVireoPath() = default;
    double startX() const { return m_startX; }
    void setStartX(double v);
    double startY() const { return m_startY; }
    void setStartY(double v);
    ZVariantList pathElements() const;
    void setPathElements(const ZVariantList &list);
    double length() const;
    // The point at a fraction of the path's length (clamped to [0, 1]).
    ZVireoPoint pointAt(double fraction) const;
    ZVariant pointAtPercent(double fraction) const;  // {x, y}

private:
    std::vector<ZVireoPoint> points() const;
    double m_startX = 0, m_startY = 0;
    std::vector<ZPointer<ZObject>> m_elements;
};
