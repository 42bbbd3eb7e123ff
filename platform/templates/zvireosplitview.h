// T.SplitView and the attached T.SplitHandle.
//
// A split view lays its content items side by side (`orientation` Zu.Horizontal 1,
// default) or one above the other (Zu.Vertical 2) inside its paddings, with one
// handle between each two visible items, made from the `handle` component (in its own
// context, as a child object of the view). Each item takes its implicit size along
// the split direction (or the size a drag of a handle gave it), the last visible
// item takes what remains, and every item and handle spans the available size across
// (the template sets only the geometry members they do not set themselves). A handle
// is as long as its implicit size along the split direction.
// The attached `T.SplitHandle` object of each handle instance tells whether the
// pointer is over it (`hovered`) and whether it is being dragged (`pressed`); a drag
// resizes the item before the handle, at least to 0 and at most to what the item after
// it leaves. `implicitContentWidth`/`Height` are the items' implicit sizes summed with
// the handles' along the split direction, and the largest across it.
#pragma once

#include "zvireocontainer.h"

#include <map>
#include <vector>

class ZZmlComponent;

class ZVireoSplitHandleAttached : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { HoveredChanged, PressedChanged };
    ZVIREO_SIGNALS
    explicit ZVireoSplitHandleAttached(ZObject *carrier);
    static ZObject *create(ZObject *carrier);
    // The attached object of a handle instance (the one documents read).
    static ZVireoSplitHandleAttached *of(ZObject *handle, bool create);
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    void setHovered(bool on);
    void setPressed(bool on);

private:
    bool m_hovered = false, m_pressed = false;
};

class ZVireoSplitView : public ZVireoContainer {
    Z_OBJECT
public:
    enum Signal : int { OrientationChanged, HandleChanged, ResizingChanged };
    ZVIREO_SIGNALS
    explicit ZVireoSplitView(ZVireoItem *parent = nullptr);
    ~ZVireoSplitView() override;

    int orientation() const { return m_orientation; }
    bool setOrientation(int o);
    ZZmlComponent *handle() const;
    void setHandle(ZZmlComponent *c);
    bool isResizing() const { return m_dragIndex >= 0; }
    // The handle instances, between item i and i + 1 of the visible items.
    std::vector<ZVireoItem *> handles() const;

protected:
    bool isContent(ZVireoItem *item) const override;
    void itemAdded(int index, ZVireoItem *item) override;
    void itemRemoved(int index, ZVireoItem *item) override;
    void itemMoved(int from, int to, ZVireoItem *item) override;
    void updateImplicitContentSize() override;
    void relayout() override;
    void hoverEnterEvent(ZVireoPointerEvent *event) override;
    void hoverMoveEvent(ZVireoPointerEvent *event) override;
    void hoverLeaveEvent(ZVireoPointerEvent *event) override;
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void rebuildHandles();
    void rewatch();
    std::vector<ZVireoItem *> visibleItems() const;
    int handleAt(const ZVireoPoint &p) const;
    void setHoveredHandle(int index);
    void endDrag();
    double extent(const ZVireoItem *item, bool along) const;

    int m_orientation = 1;
    ZPointer<ZZmlComponent> m_handleComponent;
    std::vector<ZPointer<ZVireoItem>> m_handles;
    std::vector<ZConnection> m_connections;
    std::map<const ZVireoItem *, double> m_dragged;  // sizes given by drags
    struct Placed {
        ZPointer<ZVireoItem> item;
        ZVireoPlacement placement;
    };
    std::vector<Placed> m_placed;
    int m_hovered = -1;
    int m_dragIndex = -1;
    double m_dragStart = 0, m_dragStartSize = 0, m_dragLimit = 0;
    bool m_building = false;
};
