// Containers: T.Container and the templates built on it, T.TabBar, T.SwipeView and
// T.DialogButtonBox.
//
// A container keeps its content items in `contentModel`, an object model that a
// list view in the content item shows as they are (`model: control.contentModel`).
// Items declared inside the container (`contentData`, its default property) and
// items added with addItem()/insertItem() join the model in order; other objects
// are kept. While the content item is not a list view the items are children of the
// content item (of the container itself when it has none).
// `currentIndex` starts at -1 and becomes 0 when the first item arrives; removing
// items keeps it on the same item where that item stays, and in range otherwise.
// `contentWidth`/`contentHeight` are, unless set, the content item's implicit size
// (subclasses: their own rule).
#pragma once

#include "zvireocontrol.h"

#include <string>
#include <vector>

class ZVireoObjectModel;
class ZVireoListView;
class ZVireoAbstractButton;
class ZZmlComponent;

class ZVireoContainer : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int {
        CountChanged,
        CurrentIndexChanged,
        CurrentItemChanged,
        ContentChildrenChanged,
        ContentWidthChanged,
        ContentHeightChanged,
    };
    ZVIREO_SIGNALS
    explicit ZVireoContainer(ZVireoItem *parent = nullptr);
    ~ZVireoContainer() override;

    ZVireoObjectModel *contentModel() const { return m_model; }
    int count() const;
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    ZVireoItem *currentItem() const;
    ZVariantList contentData() const;
    void setContentData(const ZVariantList &objects);
    ZVariantList contentChildren() const;
    double contentWidth() const { return m_contentWidth; }
    void setContentWidth(double w);
    void resetContentWidth();
    double contentHeight() const { return m_contentHeight; }
    void setContentHeight(double h);
    void resetContentHeight();

    ZVireoItem *itemAt(int index) const;
    ZObject *itemAtObject(int index) const;
    void addItem(ZVireoItem *item);
    void insertItem(int index, ZVireoItem *item);
    void moveItem(int from, int to);
    void removeItem(ZObject *item);
    ZObject *takeItem(int index);
    void incrementCurrentIndex();
    void decrementCurrentIndex();
    // The content items in order.
    std::vector<ZVireoItem *> items() const;

protected:
    // Whether an item joins the content (the base: every item).
    virtual bool isContent(ZVireoItem *item) const;
    virtual void itemAdded(int index, ZVireoItem *item);
    virtual void itemRemoved(int index, ZVireoItem *item);
    virtual void itemMoved(int from, int to, ZVireoItem *item);
    virtual void currentIndexChange();
    // The content size by the container's rule; the base: the content item's
    // implicit size.
    virtual void updateContentSize();
    void setContentSizeInternal(double w, double h);
    void contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem) override;
    void updateImplicitContentSize() override;
    // The content item as a list view (null when it is another item).
    ZVireoListView *listView() const;
    void placeItem(ZVireoItem *item);
    // Orders the items' child order as the model's (while no list view shows them).
    void restack();

private:
    void setCurrentIndexInternal(int index);
    ZVireoObjectModel *m_model;
    std::vector<ZPointer<ZObject>> m_data;
    int m_currentIndex = -1;
    bool m_contentWidthSet = false, m_contentHeightSet = false;
    double m_contentWidth = 0, m_contentHeight = 0;
    std::vector<ZConnection> m_itemConnections;
};

// `T.TabBar`: a container of tab buttons. Clicking a tab makes it current; the
// current tab is checked and the others not. `position` Header (default) or Footer.
// `contentWidth` is the sum of the tabs' implicit widths and the spacings between
// them, `contentHeight` the largest implicit height. Tabs that set no width of their
// own share the bar's available width equally; every tab takes the available height
// unless it sets its own.
class ZVireoTabBar : public ZVireoContainer {
    Z_OBJECT
public:
    enum Signal : int { PositionChanged };
    ZVIREO_SIGNALS
    enum Position : int { Header = 0, Footer = 1 };
    explicit ZVireoTabBar(ZVireoItem *parent = nullptr);
    ~ZVireoTabBar() override;
    Position position() const { return m_position; }
    bool setPosition(Position p);

protected:
    int fontScope() const override { return ZVireoTheme::TabBar; }
    void itemAdded(int index, ZVireoItem *item) override;
    void itemRemoved(int index, ZVireoItem *item) override;
    void itemMoved(int from, int to, ZVireoItem *item) override;
    void currentIndexChange() override;
    void updateContentSize() override;
    void relayout() override;

private:
    void rewatch();
    void updateChecked();
    Position m_position = Header;
    std::vector<ZConnection> m_tabConnections;
    std::vector<ZPointer<ZVireoItem>> m_placed;
    std::vector<ZVireoPlacement> m_placements;
};

// `T.SwipeView`: a container of pages shown one at a time. `orientation` Zu.Horizontal
// (1, default) or Zu.Vertical (2), with the read-only `horizontal` and `vertical`;
// `interactive` (default true). Every page is sized to the view's available size
// (where it sets no size of its own). `contentWidth`/`Height` are the largest implicit
// size of the pages. When the content item is a list view, a change of the list's
// current index (a flick) is carried back to `currentIndex`.
class ZVireoSwipeView : public ZVireoContainer {
    Z_OBJECT
public:
    enum Signal : int { InteractiveChanged, OrientationChanged, HorizontalChanged, VerticalChanged };
    ZVIREO_SIGNALS
    explicit ZVireoSwipeView(ZVireoItem *parent = nullptr);
    ~ZVireoSwipeView() override;
    bool isInteractive() const { return m_interactive; }
    void setInteractive(bool on);
    int orientation() const { return m_orientation; }
    bool setOrientation(int o);
    bool isHorizontal() const { return m_orientation == 1; }
    bool isVertical() const { return m_orientation == 2; }

protected:
    void contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem) override;
    void itemAdded(int index, ZVireoItem *item) override;
    void itemRemoved(int index, ZVireoItem *item) override;
    void updateContentSize() override;
    void relayout() override;

private:
    void rewatch();
    bool m_interactive = true;
    int m_orientation = 1;
    std::vector<ZConnection> m_listConnections, m_pageConnections;
    std::vector<ZPointer<ZVireoItem>> m_placed;
    std::vector<ZVireoPlacement> m_placements;
};

// `T.DialogButtonBox`: a row of dialog buttons. For every flag of `standardButtons`
// it creates a button from `delegate` (in the delegate's own context, as a child
// object of the box), gives it the button's `text` and keeps its role; the buttons
// and the box's own content items are ordered by `buttonLayout` (see PLATFORM.md).
// A click emits `clicked(button)` and then, by the button's role, `accepted`,
// `rejected`, `helpRequested`, `applied`, `reset` or `discarded`.
// `alignment` 0 (default) stretches the buttons equally over the available width;
// any other alignment keeps them at their implicit widths and aligns the content
// item (at the list's implicit width) inside the paddings. `position` is Header or
// Footer (default), set by the dialog or page the box belongs to. `contentWidth` is
// the content item's implicit width, `contentHeight` the largest implicit height of
// the buttons.
class ZVireoDialogButtonBox : public ZVireoContainer {
    Z_OBJECT
public:
    enum Signal : int {
        StandardButtonsChanged,
        DelegateChanged,
        AlignmentChanged,
        ButtonLayoutChanged,
        PositionChanged,
        Accepted,
        Rejected,
        HelpRequested,
        Applied,
        Reset,
        Discarded,
        Clicked,
    };
    ZVIREO_SIGNALS
    enum StandardButton {
        NoButton = 0x0,
        Ok = 0x00000400,
        Save = 0x00000800,
        SaveAll = 0x00001000,
        Open = 0x00002000,
        Yes = 0x00004000,
        YesToAll = 0x00008000,
        No = 0x00010000,
        NoToAll = 0x00020000,
        Abort = 0x00040000,
        Retry = 0x00080000,
        Ignore = 0x00100000,
        Close = 0x00200000,
        Cancel = 0x00400000,
        Discard = 0x00800000,
        Help = 0x01000000,
        Apply = 0x02000000,
        Reset_ = 0x04000000,
        RestoreDefaults = 0x08000000,
    };
    enum ButtonRole {
        InvalidRole = -1,
        AcceptRole,
        RejectRole,
        DestructiveRole,
        ActionRole,
        HelpRole,
        YesRole,
        NoRole,
        ResetRole,
        ApplyRole,
    };
    enum ButtonLayout { WinLayout, MacLayout, KdeLayout, GnomeLayout, AndroidLayout };
    enum Position : int { Header = 0, Footer = 1 };

    explicit ZVireoDialogButtonBox(ZVireoItem *parent = nullptr);
    ~ZVireoDialogButtonBox() override;

    int standardButtons() const { return m_standardButtons; }
    void setStandardButtons(int buttons);
    ZZmlComponent *delegate() const;
    void setDelegate(ZZmlComponent *c);
    int alignment() const { return m_alignment; }
    void setAlignment(int a);
    int buttonLayout() const { return m_layout; }
    bool setButtonLayout(int l);
    int position() const { return m_position; }
    bool setPosition(int p);
    // The button made for a standard button (null when there is none).
    ZObject *standardButton(int button) const;
    // The role of a content button (a standard one's, else ActionRole).
    int buttonRole(const ZObject *button) const;

    static ButtonRole roleOf(int standardButton);
    static std::string textOf(int standardButton);

protected:
    void itemAdded(int index, ZVireoItem *item) override;
    void itemRemoved(int index, ZVireoItem *item) override;
    void updateContentSize() override;
    void relayout() override;
    ZVireoRect contentRect() const override;
    void updateImplicitContentSize() override;

public:
    void componentComplete() override;

private:
    void rebuild();
    void reorder();
    void buttonClicked(ZVireoAbstractButton *button);
    void rewatch();
    int m_standardButtons = 0;
    ZPointer<ZZmlComponent> m_delegate;
    int m_alignment = 0;
    int m_layout = AndroidLayout;
    int m_position = Footer;
    struct Standard {
        int flag;
        ZPointer<ZVireoItem> button;
    };
    std::vector<Standard> m_standard;
    std::vector<ZConnection> m_buttonConnections;
    std::vector<ZPointer<ZVireoItem>> m_placed;
    std::vector<ZVireoPlacement> m_placements;
    bool m_reordering = false;
    bool m_pendingBuild = false;
};
