// Popups: T.Popup and the templates built on it (T.Dialog, T.Drawer, T.ToolTip),
// the window overlay (T.Overlay) and the attached `T.Overlay` object of popups.
//
// A popup is not an item: it belongs to a `parent` item (the item it was declared in,
// or a window's content item; x and y are in its coordinates) and shows itself
// through its popup item, a page-like control that the popup lays into the overlay
// of its parent's window while it is open. The popup's geometry, paddings, insets,
// background, content item, font, opacity, scale, z and enabled state are those of
// its popup item (read and written through the popup, with the same change
// signals); the objects declared inside a popup are its content (`contentData`).
//
// Opening (open(), or `visible` set true): `aboutToShow`; the popup item goes into the
// overlay, positioned at the popup's x, y mapped from its parent (and kept `margins`
// inside the window when margins >= 0); `visible` turns true; the dimming item is laid
// behind it; the item takes focus when `focus` is set; then the `enter` transition
// runs on the popup item (animations that name no target act on it) and `opened` is
// emitted when it ends (at once without a transition).
// Closing (close(), `visible` set false, the close policy): `aboutToHide`; the dimming
// item is told to fade (opacity written 0), the `exit` transition runs; when it ends
// the item leaves the overlay, the dimming item is destroyed, `visible` turns false and
// `closed` is emitted. Opening while closing (or closing while opening) stops the
// running transition where it is and runs the other from there.
//
// Dimming: a modal popup shows the overlay item's `T.Overlay.modal` component, a
// popup that dims (`dim`, which follows `modal` unless set) without being modal its
// `T.Overlay.modeless` one; the popup's attached T.Overlay components are used first,
// then those of the overlay item. The dimming item is created in the component's own
// context, fills the window behind the popup, starts at opacity 0 and gets opacity
// written 1 (through its Behavior, so documents animate it) when the popup opens.
//
// Close policy (flags): a press outside the popup closes it with CloseOnPressOutside,
// a press outside the popup and its parent item with CloseOnPressOutsideParent; the
// release counterparts act on the release of a press the overlay took (a modal
// popup's); Escape closes it with CloseOnEscape while the focus is inside it. A modal
// popup keeps presses outside it from reaching the items below.
//
// Attached style objects: the popup's ancestor is its parent item, and its popup
// item's ancestor is the popup (ZVireoTemplates::installSceneHooks()).
#pragma once

#include "zvireopane.h"

#include <zvireoanimation.h>

#include <string>
#include <vector>

class ZVireoPopup;
class ZVireoTransition;
class ZZmlComponent;

// The window overlay (`T.Overlay`): the item above a window's content where popups
// and their dimming items go. Made for every window by the templates' overlay
// factory. `modal` and `modeless` are the dimming components of popups that do not
// bring their own; `pressed` and `released` are emitted for the presses it sees.
class ZVireoOverlay : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int { ModalChanged, ModelessChanged, Pressed, Released };
    ZVIREO_SIGNALS
    explicit ZVireoOverlay(ZVireoItem *parent = nullptr);
    ~ZVireoOverlay() override;

    ZZmlComponent *modal() const;
    void setModal(ZZmlComponent *c);
    ZZmlComponent *modeless() const;
    void setModeless(ZZmlComponent *c);

    // The overlay of a window (made when asked).
    static ZVireoOverlay *of(ZVireoWindow *window);
    // The open popups, the first opened first.
    std::vector<ZVireoPopup *> popups() const;
    void addPopup(ZVireoPopup *popup);
    void removePopup(ZVireoPopup *popup);

    bool contains(const ZVireoPoint &p) const override;

protected:
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void mouseUngrabEvent() override;

private:
    ZPointer<ZZmlComponent> m_modal, m_modeless;
    std::vector<ZPointer<ZVireoPopup>> m_popups;
    bool m_pressTaken = false;
};

// The attached `T.Overlay` object: `modal` and `modeless` dimming components (set on
// a popup) and `overlay`, the overlay of the carrier's window (a popup's: its parent
// item's window), null until it is in a window.
class ZVireoOverlayAttached : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { ModalChanged, ModelessChanged, OverlayChanged };
    ZVIREO_SIGNALS
    explicit ZVireoOverlayAttached(ZObject *carrier);
    ~ZVireoOverlayAttached() override;
    static ZObject *create(ZObject *carrier);
    static ZVireoOverlayAttached *of(ZObject *carrier, bool create);

    ZZmlComponent *modal() const;
    void setModal(ZZmlComponent *c);
    ZZmlComponent *modeless() const;
    void setModeless(ZZmlComponent *c);
    ZVireoItem *overlay() const;

private:
    void follow();
    ZPointer<ZZmlComponent> m_modal, m_modeless;
    ZPointer<ZVireoWindow> m_window;
    std::vector<ZConnection> m_connections;
};

// The item that shows a popup. Its layout is a page's (header, content, footer);
// the popup decides its font scope and handles Escape.
class ZVireoPopupItem : public ZVireoPage {
    Z_OBJECT
public:
    explicit ZVireoPopupItem(ZVireoPopup *popup = nullptr);
    ZVireoPopup *popup() const { return m_popup; }

protected:
    int fontScope() const override;
    void keyPressEvent(ZVireoKeyEvent *event) override;
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;
    void relayout() override;

private:
    friend class ZVireoPopup;
    ZVireoPopup *m_popup;
};

class ZVireoPopup : public ZObject, public ZZmlParserStatus {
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
        ContentWidthChanged,
        ContentHeightChanged,
        AvailableWidthChanged,
        AvailableHeightChanged,
        PaddingChanged,
        TopPaddingChanged,
        LeftPaddingChanged,
        RightPaddingChanged,
        BottomPaddingChanged,
        HorizontalPaddingChanged,
        VerticalPaddingChanged,
        SpacingChanged,
        TopInsetChanged,
        LeftInsetChanged,
        RightInsetChanged,
        BottomInsetChanged,
        ImplicitContentWidthChanged,
        ImplicitContentHeightChanged,
        ImplicitBackgroundWidthChanged,
        ImplicitBackgroundHeightChanged,
        BackgroundChanged,
        ContentItemChanged,
        ContentChildrenChanged,
        FontChanged,
        OpacityChanged,
        ScaleChanged,
        EnabledChanged,
        MirroredChanged,
        ActiveFocusChanged,
        FocusChanged,
        VisibleChanged,
        ParentChanged,
        WindowChanged,
        MarginsChanged,
        ModalChanged,
        DimChanged,
        ClosePolicyChanged,
        EnterChanged,
        ExitChanged,
        AboutToShow,
        AboutToHide,
        Opened,
        Closed,
        TransformOriginChanged,
        TopMarginChanged,
        BottomMarginChanged,
        LeftMarginChanged,
        RightMarginChanged,
        SignalCount
    };
    ZVIREO_SIGNALS

    enum ClosePolicy {
        NoAutoClose = 0,
        CloseOnPressOutside = 1,
        CloseOnPressOutsideParent = 2,
        CloseOnReleaseOutside = 4,
        CloseOnReleaseOutsideParent = 8,
        CloseOnEscape = 16,
    };
    enum State { Closed_, Opening, Open, Closing };

    ZVireoPopup();
    ~ZVireoPopup() override;

    ZVireoPopupItem *popupItem() const { return m_item; }

    // -- own members
    double x() const { return m_x; }
    void setX(double v);
    double y() const { return m_y; }
    void setY(double v);
    ZVireoItem *parentItem() const { return m_parentItem.data(); }
    void setParentItem(ZVireoItem *item);
    void resetParentItem();
    // The window of the parent item (null outside a window).
    ZVireoWindow *window() const;
    double margins() const { return m_margins; }
    void setMargins(double m);
    void resetMargins() { setMargins(-1); }
    // Side margins follow `margins` until set; -1 means none on that side.
    double topMargin() const { return m_sideSet[0] ? m_side[0] : m_margins; }
    double bottomMargin() const { return m_sideSet[1] ? m_side[1] : m_margins; }
    double leftMargin() const { return m_sideSet[2] ? m_side[2] : m_margins; }
    double rightMargin() const { return m_sideSet[3] ? m_side[3] : m_margins; }
    void setTopMargin(double m) { setSideMargin(0, m); }
    void setBottomMargin(double m) { setSideMargin(1, m); }
    void setLeftMargin(double m) { setSideMargin(2, m); }
    void setRightMargin(double m) { setSideMargin(3, m); }
    void resetTopMargin() { resetSideMargin(0); }
    void resetBottomMargin() { resetSideMargin(1); }
    void resetLeftMargin() { resetSideMargin(2); }
    void resetRightMargin() { resetSideMargin(3); }
    // The popup item's transform origin (scale animations grow about it).
    ZVireoItem::TransformOrigin transformOrigin() const { return m_item->transformOrigin(); }
    void setTransformOrigin(ZVireoItem::TransformOrigin o) { m_item->setTransformOrigin(o); }
    bool isModal() const { return m_modal; }
    void setModal(bool on);
    bool dim() const { return m_dimSet ? m_dim : m_modal; }
    void setDim(bool on);
    void resetDim();
    int closePolicy() const { return m_closePolicy; }
    void setClosePolicy(int p);
    void resetClosePolicy() { setClosePolicy(CloseOnEscape | CloseOnPressOutside); }
    ZVireoTransition *enter() const;
    void setEnter(ZVireoTransition *t);
    ZVireoTransition *exit() const;
    void setExit(ZVireoTransition *t);
    bool isVisible() const { return m_state != Closed_; }
    void setVisible(bool on);
    bool hasFocus() const { return m_focus; }
    void setFocus(bool on);
    State state() const { return m_state; }

    // -- members of the popup item
    double z() const { return m_item->z(); }
    void setZ(double v) { m_item->setZ(v); }
    double width() const { return m_item->width(); }
    void setWidth(double v) { m_item->setWidth(v); }
    void resetWidth() { m_item->resetWidth(); }
    double height() const { return m_item->height(); }
    void setHeight(double v) { m_item->setHeight(v); }
    void resetHeight() { m_item->resetHeight(); }
    double implicitWidth() const { return m_item->implicitWidth(); }
    void setImplicitWidth(double v) { m_item->setImplicitWidth(v); }
    void resetImplicitWidth() { m_item->resetImplicitWidth(); }
    double implicitHeight() const { return m_item->implicitHeight(); }
    void setImplicitHeight(double v) { m_item->setImplicitHeight(v); }
    void resetImplicitHeight() { m_item->resetImplicitHeight(); }
    double contentWidth() const { return m_item->contentWidth(); }
    void setContentWidth(double v) { m_item->setContentWidth(v); }
    void resetContentWidth() { m_item->resetContentWidth(); }
    double contentHeight() const { return m_item->contentHeight(); }
    void setContentHeight(double v) { m_item->setContentHeight(v); }
    void resetContentHeight() { m_item->resetContentHeight(); }
    double availableWidth() const { return m_item->availableWidth(); }
    double availableHeight() const { return m_item->availableHeight(); }
    double padding() const { return m_item->padding(); }
    void setPadding(double v) { m_item->setPadding(v); }
    void resetPadding() { m_item->resetPadding(); }
    double topPadding() const { return m_item->topPadding(); }
    void setTopPadding(double v) { m_item->setTopPadding(v); }
    void resetTopPadding() { m_item->resetTopPadding(); }
    double leftPadding() const { return m_item->leftPadding(); }
    void setLeftPadding(double v) { m_item->setLeftPadding(v); }
    void resetLeftPadding() { m_item->resetLeftPadding(); }
    double rightPadding() const { return m_item->rightPadding(); }
    void setRightPadding(double v) { m_item->setRightPadding(v); }
    void resetRightPadding() { m_item->resetRightPadding(); }
    double bottomPadding() const { return m_item->bottomPadding(); }
    void setBottomPadding(double v) { m_item->setBottomPadding(v); }
    void resetBottomPadding() { m_item->resetBottomPadding(); }
    double horizontalPadding() const { return m_item->horizontalPadding(); }
    void setHorizontalPadding(double v) { m_item->setHorizontalPadding(v); }
    void resetHorizontalPadding() { m_item->resetHorizontalPadding(); }
    double verticalPadding() const { return m_item->verticalPadding(); }
    void setVerticalPadding(double v) { m_item->setVerticalPadding(v); }
    void resetVerticalPadding() { m_item->resetVerticalPadding(); }
    double spacing() const { return m_item->spacing(); }
    void setSpacing(double v) { m_item->setSpacing(v); }
    void resetSpacing() { m_item->resetSpacing(); }
    double topInset() const { return m_item->topInset(); }
    void setTopInset(double v) { m_item->setTopInset(v); }
    void resetTopInset() { m_item->resetTopInset(); }
    double leftInset() const { return m_item->leftInset(); }
    void setLeftInset(double v) { m_item->setLeftInset(v); }
    void resetLeftInset() { m_item->resetLeftInset(); }
    double rightInset() const { return m_item->rightInset(); }
    void setRightInset(double v) { m_item->setRightInset(v); }
    void resetRightInset() { m_item->resetRightInset(); }
    double bottomInset() const { return m_item->bottomInset(); }
    void setBottomInset(double v) { m_item->setBottomInset(v); }
    void resetBottomInset() { m_item->resetBottomInset(); }
    double implicitContentWidth() const { return m_item->implicitContentWidth(); }
    double implicitContentHeight() const { return m_item->implicitContentHeight(); }
    double implicitBackgroundWidth() const { return m_item->implicitBackgroundWidth(); }
    double implicitBackgroundHeight() const { return m_item->implicitBackgroundHeight(); }
    ZVireoItem *background() const { return m_item->background(); }
    void setBackground(ZVireoItem *i) { m_item->setBackground(i); }
    ZVireoItem *contentItem() const { return m_item->contentItem(); }
    void setContentItem(ZVireoItem *i) { m_item->setContentItem(i); }
    ZVariantList contentData() const { return m_item->contentData(); }
    void setContentData(const ZVariantList &l);
    ZVariantList contentChildren() const { return m_item->contentChildren(); }
    ZFont font() const { return m_item->font(); }
    void setFont(const ZFont &f) { m_item->setFont(f); }
    void resetFont() { m_item->resetFont(); }
    double opacity() const { return m_item->opacity(); }
    void setOpacity(double v) { m_item->setOpacity(v); }
    double scale() const { return m_item->scale(); }
    void setScale(double v) { m_item->setScale(v); }
    bool isEnabled() const { return m_item->isEnabled(); }
    void setEnabled(bool on) { m_item->setEnabled(on); }
    bool isMirrored() const { return m_item->isMirrored(); }
    bool hasActiveFocus() const { return m_item->hasActiveFocus(); }

    void open();
    void close();
    // Forces the popup item into active focus (when open).
    void forceActiveFocus();

    // The theme scope of the popup's default font.
    virtual int fontScope() const { return ZVireoTheme::System; }

    void classBegin() override;
    void componentComplete() override;

protected:
    // The property changes the popup's transitions animate besides their own (a
    // drawer's position); the base has none.
    virtual std::vector<ZVireoAnimationAction> transitionActions(bool opening);
    // Places the popup item in the overlay (x, y from the parent, margins); subclasses
    // place it their own way (a drawer at its edge).
    virtual void reposition();
    // Layout of the popup item, after its own (a dialog's header and footer).
    virtual void itemRelayout() {}
    virtual void openedChange() {}
    // Called as the popup starts opening and after it closed.
    virtual void aboutToShowChange() {}
    virtual void closedChange() {}
    // A key that reached the popup item, before Escape closes the popup: true when
    // the popup took it (a menu's navigation).
    virtual bool popupKeyPress(ZVireoKeyEvent *) { return false; }
    bool isComplete() const { return m_complete; }

private:
    friend class ZVireoPopupItem;
    friend class ZVireoOverlay;
    void runTransition(bool opening);
    void finishOpen();
    void finishClose();
    void showDimmer();
    void hideDimmer(bool now);
    void placeDimmer();
    void pressedOutside(const ZVireoPoint &scene, bool release);

    ZVireoPopupItem *m_item;
    double m_x = 0, m_y = 0;
    ZPointer<ZVireoItem> m_parentItem;
    std::vector<ZConnection> m_parentConnections;
    ZPointer<ZVireoWindow> m_window;
    double m_margins = -1;
    double m_side[4] = {-1, -1, -1, -1};  // top, bottom, left, right
    bool m_sideSet[4] = {false, false, false, false};
    void setSideMargin(int side, double m);
    void resetSideMargin(int side);
    bool m_modal = false, m_dim = false, m_dimSet = false, m_focus = false;
    int m_closePolicy = CloseOnEscape | CloseOnPressOutside;
    ZPointer<ZObject> m_enter, m_exit;
    State m_state = Closed_;
    bool m_complete = true, m_pendingOpen = false;
    int m_runId = 0;
    int m_startingRun = 0;
    bool m_finishedWhileStarting = false;
    ZPointer<ZVireoItem> m_dimmer;
    ZPointer<ZVireoOverlay> m_overlay;
    std::vector<ZConnection> m_overlayConnections;
};

// `T.Dialog`: a popup with a title, a header and a footer (the page layout of its
// popup item) and standard buttons. A footer (or header) that is a DialogButtonBox
// gets its `position` (Footer, Header) and the dialog's `standardButtons`, and its
// accepted/rejected signals accept and reject the dialog. accept() and reject()
// close the dialog and emit `accepted`/`rejected`; `result` is 1 after accept, 0
// after reject.
class ZVireoDialog : public ZVireoPopup {
    Z_OBJECT
public:
    enum Signal : int {
        TitleChanged,
        HeaderChanged,
        FooterChanged,
        ImplicitHeaderWidthChanged,
        ImplicitHeaderHeightChanged,
        ImplicitFooterWidthChanged,
        ImplicitFooterHeightChanged,
        StandardButtonsChanged,
        ResultChanged,
        Accepted,
        Rejected,
    };
    ZVIREO_SIGNALS
    ZVireoDialog();
    std::string title() const { return popupItem()->title(); }
    void setTitle(const std::string &t) { popupItem()->setTitle(t); }
    ZVireoItem *header() const { return popupItem()->header(); }
    void setHeader(ZVireoItem *i) { popupItem()->setHeader(i); }
    ZVireoItem *footer() const { return popupItem()->footer(); }
    void setFooter(ZVireoItem *i) { popupItem()->setFooter(i); }
    double implicitHeaderWidth() const { return popupItem()->implicitHeaderWidth(); }
    double implicitHeaderHeight() const { return popupItem()->implicitHeaderHeight(); }
    double implicitFooterWidth() const { return popupItem()->implicitFooterWidth(); }
    double implicitFooterHeight() const { return popupItem()->implicitFooterHeight(); }
    int standardButtons() const { return m_standardButtons; }
    void setStandardButtons(int buttons);
    int result() const { return m_result; }
    void setResult(int r);

    void accept();
    void reject();
    void done(int result);

private:
    void connectBox(ZVireoItem *item, bool footer);
    int m_standardButtons = 0;
    int m_result = 0;
    std::vector<ZConnection> m_headerBox, m_footerBox;
};

// `T.Drawer`: a popup that slides in from a window edge (`edge`: Zu.TopEdge 1,
// Zu.LeftEdge 2 (default), Zu.RightEdge 4, Zu.BottomEdge 8). `position` goes from 0
// (shut) to 1 (open): the enter and exit transitions animate it (an animation without
// target or property animates the drawer's position towards 1 or 0; none: it jumps).
// Its popup item spans the window along the edge (its height for left and right
// drawers, its width for top and bottom ones) and lies `position` of its size out
// from the edge. An interactive drawer that is open follows a drag of it towards its
// edge; on release it closes when less than half open and opens again otherwise.
class ZVireoDrawer : public ZVireoPopup {
    Z_OBJECT
public:
    enum Signal : int { EdgeChanged, PositionChanged, InteractiveChanged, DragMarginChanged };
    ZVIREO_SIGNALS
    enum Edge { TopEdge = 1, LeftEdge = 2, RightEdge = 4, BottomEdge = 8 };
    ZVireoDrawer();
    int edge() const { return m_edge; }
    bool setEdge(int e);
    double position() const { return m_position; }
    void setPosition(double p);
    bool isInteractive() const { return m_interactive; }
    void setInteractive(bool on);
    double dragMargin() const { return m_dragMargin; }
    void setDragMargin(double m);

    // Drags in window coordinates (called by the popup item).
    void dragStart(const ZVireoPoint &scene);
    void dragMove(const ZVireoPoint &scene);
    void dragEnd();

protected:
    std::vector<ZVireoAnimationAction> transitionActions(bool opening) override;
    void reposition() override;

private:
    int m_edge = LeftEdge;
    double m_position = 0;
    bool m_interactive = true;
    double m_dragMargin = 20;
    bool m_dragging = false;
    ZVireoPoint m_dragStart;
    double m_dragStartPosition = 0;
};

// `T.ToolTip`: a popup with a `text`, shown `delay` ms after it is asked to show
// (`visible` true or show()) and hidden after `timeout` ms (when >= 0). Its font is
// the ToolTip theme font; its close policy presses outside its parent and Escape.
class ZVireoToolTip : public ZVireoPopup {
    Z_OBJECT
public:
    enum Signal : int { TextChanged, DelayChanged, TimeoutChanged };
    ZVIREO_SIGNALS
    ZVireoToolTip();
    ~ZVireoToolTip() override;
    std::string text() const { return m_text; }
    void setText(const std::string &t);
    int delay() const { return m_delay; }
    void setDelay(int ms);
    int timeout() const { return m_timeout; }
    void setTimeout(int ms);
    // `visible` for a tool tip asks it to show (after the delay) or hide.
    void setToolTipVisible(bool on);
    void show(const std::string &text, int ms = -1);
    void hide();
    int fontScope() const override { return ZVireoTheme::ToolTip; }

protected:
    void openedChange() override;
    void closedChange() override;

private:
    void startTimer(double ms, bool forOpening);
    void stopTimer();
    std::string m_text;
    int m_delay = 0, m_timeout = -1;
    std::shared_ptr<ZVireoAnimationRun> m_timer;
};
