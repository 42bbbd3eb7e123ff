// `T.SelectionRectangle`: the rectangle of the selected cells of its `target` table
// view, with a handle at its top-left and one at its bottom-right corner.
//
// While the target has a selection the rectangle is `active`, covers the selected
// cells (in its parent's coordinates) and shows one instance of each handle component,
// centred on its corner. Dragging a handle moves that corner to the cell under the
// pointer, reselecting the cells between the two corners; the handle's attached
// `SelectionRectangle.dragging` is true meanwhile. Every handle instance carries the
// attached `SelectionRectangle.control`, the rectangle it belongs to.
#pragma once

#include <zvireocontrol.h>

class ZVireoTableView;
class ZVireoSelectionRectangle;

class ZVireoSelectionRectangleAttached : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { ControlChanged, DraggingChanged };
    ZVIREO_SIGNALS
    explicit ZVireoSelectionRectangleAttached(ZObject *carrier);
    static ZObject *create(ZObject *carrier);
    static ZVireoSelectionRectangleAttached *of(ZObject *carrier, bool create = true);
    ZVireoSelectionRectangle *control() const;
    void setControl(ZVireoSelectionRectangle *c);
    bool dragging() const { return m_dragging; }
    void setDragging(bool on);

private:
    ZPointer<ZObject> m_control;
    bool m_dragging = false;
};

class ZVireoSelectionRectangle : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int { TargetChanged, TopLeftHandleChanged, BottomRightHandleChanged, ActiveChanged,
                        DraggingChanged, SelectionModeChanged };
    ZVIREO_SIGNALS
    enum SelectionMode { Drag, PressAndHold, Auto };
    explicit ZVireoSelectionRectangle(ZVireoItem *parent = nullptr);
    ~ZVireoSelectionRectangle() override;

    ZVireoTableView *target() const;
    void setTarget(ZVireoTableView *t);
    ZZmlComponent *topLeftHandle() const { return m_topLeft.data(); }
    void setTopLeftHandle(ZZmlComponent *c);
    ZZmlComponent *bottomRightHandle() const { return m_bottomRight.data(); }
    void setBottomRightHandle(ZZmlComponent *c);
    bool isActive() const { return m_active; }
    bool isDragging() const { return m_dragging; }
    SelectionMode selectionMode() const { return m_mode; }
    bool setSelectionMode(SelectionMode m);
    ZVireoItem *topLeftHandleItem() const { return m_topLeftItem.data(); }
    ZVireoItem *bottomRightHandleItem() const { return m_bottomRightItem.data(); }

    void componentComplete() override;

protected:
    bool childMouseEventFilter(ZVireoItem *target, int type, ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void createHandles();
    ZVireoItem *createHandle(ZZmlComponent *c);
    void update();
    void placeHandles();
    void setDraggingHandle(ZVireoItem *handle);

    ZPointer<ZObject> m_target;
    ZPointer<ZZmlComponent> m_topLeft, m_bottomRight;
    ZPointer<ZVireoItem> m_topLeftItem, m_bottomRightItem, m_draggedHandle;
    std::vector<ZConnection> m_targetConnections;
    bool m_active = false, m_dragging = false;
    SelectionMode m_mode = Auto;
    int m_anchorRow = 0, m_anchorColumn = 0;
};
