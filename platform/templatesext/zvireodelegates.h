// The item delegate templates: `T.ItemDelegate` (a button with `highlighted`), the
// check, radio and switch delegates, `T.SwipeDelegate` with its `swipe` group, and
// `T.TreeViewDelegate`, the cell of a tree view.
#pragma once

#include "zvireotableview.h"

#include <zvireoabstractbutton.h>

class ZVireoTransition;

class ZVireoItemDelegate : public ZVireoAbstractButton {
    Z_OBJECT
public:
    enum Signal : int { HighlightedChanged };
    ZVIREO_SIGNALS
    explicit ZVireoItemDelegate(ZVireoItem *parent = nullptr);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

protected:
    int fontScope() const override { return ZVireoTheme::ItemView; }

private:
    bool m_highlighted = false;
};

// `T.CheckDelegate`: checkable, optionally tristate; `checkState` as the check box's
// (Zu.Unchecked 0, Zu.PartiallyChecked 1, Zu.Checked 2).
class ZVireoCheckDelegate : public ZVireoItemDelegate {
    Z_OBJECT
public:
    enum Signal : int { TristateChanged, CheckStateChanged };
    ZVIREO_SIGNALS
    enum CheckState { Unchecked = 0, PartiallyChecked = 1, Checked = 2 };
    explicit ZVireoCheckDelegate(ZVireoItem *parent = nullptr);
    bool isTristate() const { return m_tristate; }
    void setTristate(bool on);
    int checkState() const { return m_checkState; }
    bool setCheckState(int state);

protected:
    void nextCheckState() override;
    void buttonChange(ButtonChange change) override;

private:
    bool m_tristate = false, m_settingState = false;
    int m_checkState = Unchecked;
};

// `T.RadioDelegate`: checkable and auto-exclusive among its siblings.
class ZVireoRadioDelegate : public ZVireoItemDelegate {
    Z_OBJECT
public:
    explicit ZVireoRadioDelegate(ZVireoItem *parent = nullptr);
};

// `T.SwitchDelegate`: checkable; `position` 1 while checked, else 0; `visualPosition`
// seen from the leading side.
class ZVireoSwitchDelegate : public ZVireoItemDelegate {
    Z_OBJECT
public:
    enum Signal : int { PositionChanged, VisualPositionChanged };
    ZVIREO_SIGNALS
    explicit ZVireoSwitchDelegate(ZVireoItem *parent = nullptr);
    double position() const { return m_position; }
    double visualPosition() const { return isMirrored() ? 1.0 - m_position : m_position; }

protected:
    void buttonChange(ButtonChange change) override;
    void mirrorChange() override;

private:
    double m_position = 0;
};

class ZVireoSwipeDelegate;

// The `swipe` group of a swipe delegate. `position` runs from -1 (swiped fully to the
// left, uncovering `right`) to 1 (fully to the right, uncovering `left`); it is 0 at
// rest. A side can be swiped to only when it has an item (`behind` serves both).
class ZVireoSwipe : public ZObject {
    Z_OBJECT
public:
    enum Signal : int {
        PositionChanged,
        CompleteChanged,
        EnabledChanged,
        LeftChanged,
        RightChanged,
        BehindChanged,
        LeftItemChanged,
        RightItemChanged,
        BehindItemChanged,
        TransitionChanged,
        Completed,
        Opened,
        Closed,
    };
    ZVIREO_SIGNALS
    enum Side { Left = 1, Right = -1 };
    explicit ZVireoSwipe(ZVireoSwipeDelegate *delegate);
    ~ZVireoSwipe() override;

    double position() const { return m_position; }
    void setPosition(double p);
    bool isComplete() const { return m_complete; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    ZZmlComponent *left() const { return m_left.data(); }
    void setLeft(ZZmlComponent *c);
    ZZmlComponent *right() const { return m_right.data(); }
    void setRight(ZZmlComponent *c);
    ZZmlComponent *behind() const { return m_behind.data(); }
    void setBehind(ZZmlComponent *c);
    ZVireoItem *leftItem() const { return m_leftItem.data(); }
    ZVireoItem *rightItem() const { return m_rightItem.data(); }
    ZVireoItem *behindItem() const { return m_behindItem.data(); }
    ZVireoTransition *transition() const;
    void setTransition(ZVireoTransition *t);

    // Moves to a side (fully open) or back to 0, through the transition when one is set.
    void open(int side);
    void close();
    // The positions the swipe can take now.
    double minimum() const;
    double maximum() const;

private:
    friend class ZVireoSwipeDelegate;
    void animateTo(double target);
    void finished(double target);
    void createItems();
    void placeItems();
    ZVireoItem *createFrom(ZZmlComponent *c);

    ZVireoSwipeDelegate *m_delegate;
    double m_position = 0;
    bool m_complete = false, m_enabled = true;
    ZPointer<ZZmlComponent> m_left, m_right, m_behind;
    ZPointer<ZVireoItem> m_leftItem, m_rightItem, m_behindItem;
    ZPointer<ZObject> m_transition;
};

// `T.SwipeDelegate`: dragging sideways past the drag threshold swipes the content (the
// press no longer clicks); on release a swipe past half the width opens that side,
// otherwise it closes.
class ZVireoSwipeDelegate : public ZVireoItemDelegate {
    Z_OBJECT
public:
    explicit ZVireoSwipeDelegate(ZVireoItem *parent = nullptr);
    ZVireoSwipe *swipe() const { return m_swipe; }

protected:
    void handlePress(const ZVireoPoint &p, bool byPointer) override;
    void handleMove(const ZVireoPoint &p) override;
    void handleRelease(const ZVireoPoint &p, bool byPointer) override;
    void handleCancel() override;
    ZVireoRect contentRect() const override;
    void resizeBackground() override;
    void backgroundChange(ZVireoItem *newItem, ZVireoItem *oldItem) override;

private:
    friend class ZVireoSwipe;
    ZVireoSwipe *m_swipe;
    bool m_swiping = false, m_tracking = false;
    ZVireoPoint m_swipeStart;
    double m_startPosition = 0;
};

// `T.TreeViewDelegate`: a cell of a tree view. The view tells it its `row`, `column`,
// `depth`, whether it is in the tree column (`isTreeNode`), has children, is expanded,
// selected, current or being edited. A click on the indicator of a tree node with
// children expands or collapses it; so does a double click on the cell. The
// indicator is shown only on tree nodes that have children.
class ZVireoTreeViewDelegate : public ZVireoItemDelegate {
    Z_OBJECT
public:
    enum Signal : int {
        TreeViewChanged,
        DepthChanged,
        IsTreeNodeChanged,
        HasChildrenChanged,
        ExpandedChanged,
        SelectedChanged,
        CurrentChanged,
        EditingChanged,
        IndentationChanged,
        LeftMarginChanged,
        RightMarginChanged,
        CellChanged,
    };
    ZVIREO_SIGNALS
    explicit ZVireoTreeViewDelegate(ZVireoItem *parent = nullptr);

    ZVireoTreeView *treeView() const;
    int depth() const { return m_state.depth; }
    bool isTreeNode() const { return m_state.isTreeNode; }
    bool hasChildren() const { return m_state.hasChildren; }
    bool isExpanded() const { return m_state.expanded; }
    bool isSelected() const { return m_state.selected; }
    bool isCurrent() const { return m_state.current; }
    bool isEditing() const { return m_state.editing; }
    int cellRow() const { return m_state.row; }
    int cellColumn() const { return m_state.column; }
    double indentation() const { return m_indentation; }
    void setIndentation(double v);
    double leftMargin() const { return m_leftMargin; }
    void setLeftMargin(double v);
    double rightMargin() const { return m_rightMargin; }
    void setRightMargin(double v);

    void applyState(const ZVireoCellState &state);

protected:
    void handleRelease(const ZVireoPoint &p, bool byPointer) override;

private:
    void showIndicator();
    ZVireoCellState m_state;
    ZPointer<ZObject> m_view;
    double m_indentation = 18, m_leftMargin = 0, m_rightMargin = 0;
    double m_lastRelease = -1e9;
};
