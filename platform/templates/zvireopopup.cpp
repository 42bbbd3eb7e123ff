/*
 * Runs popups: a window-wide overlay that holds the open ones, the popup with its item, the
 * dialog, drawer and tool tip built on it, and the tables that expose them to documents. A popup
 * is not an item itself; it owns a popup item, relays that item's change signals as its own, and
 * puts it into the overlay of its parent item's window while shown. open() and close() move a
 * state through Closed_, Opening, Open and Closing, with runTransition() playing the enter or exit
 * transition and finishOpen() or finishClose() completing the step. A run counter lets the end of
 * an outdated transition be ignored. The overlay hands presses and releases to the popups from the
 * newest down, and their close policy decides whether they close.
 */
#include "zvireopopup.h"

#include "zvireocontainer.h"
#include "zvireotemplateshelpers.h"

#include <zglobal.h>
#include <zmlengine.h>
#include <zvireoattachedpropertypropagator.h>
#include <zvireostates.h>
#include <zvireowindow.h>

#include <algorithm>

// ---------------------------------------------------------------------------
// Meta-objects

namespace {
using OV = ZVireoOverlay;
constexpr ZMetaMethodData kOverlayMethods[] = {zvSignal("modalChanged()"), zvSignal("modelessChanged()"),
                                               zvSignal("pressed()"), zvSignal("released()")};
constexpr ZMetaPropertyData kOverlayProperties[] = {
    zvProperty<&OV::modal, &OV::setModal>("modal", OV::ModalChanged, "ZZmlComponent*"),
    zvProperty<&OV::modeless, &OV::setModeless>("modeless", OV::ModelessChanged, "ZZmlComponent*"),
};
constexpr ZClassInfoData kOverlayInfo[] = {{"ZML.Element", "Overlay"}};

using OA = ZVireoOverlayAttached;
constexpr ZMetaMethodData kAttachedMethods[] = {zvSignal("modalChanged()"), zvSignal("modelessChanged()"),
                                                zvSignal("overlayChanged()")};
constexpr ZMetaPropertyData kAttachedProperties[] = {
    zvProperty<&OA::modal, &OA::setModal>("modal", OA::ModalChanged, "ZZmlComponent*"),
    zvProperty<&OA::modeless, &OA::setModeless>("modeless", OA::ModelessChanged, "ZZmlComponent*"),
    zvProperty<&OA::overlay>("overlay", OA::OverlayChanged, "ZVireoItem*"),
};
constexpr ZClassInfoData kAttachedInfo[] = {{"ZML.Element", "anonymous"}};

// The popup item adds no signals or properties of its own. Being a page, it brings the title,
// header and footer whose change signals ZVireoDialog passes on.
constexpr ZClassInfoData kPopupItemInfo[] = {{"ZML.Element", "anonymous"}};

using PP = ZVireoPopup;
// Signals are raised by their position in this table: the popup's constructor activates them with
// the value of ZVireoPopup::Signal as the local index. The rows must therefore keep the order of
// that enum, and invokable methods come after the signals. A row put in the middle without the
// matching enumerator would make later signals fire under the wrong name.
constexpr ZMetaMethodData kPopupMethods[] = {
    zvSignal("xChanged()"),
    zvSignal("yChanged()"),
    zvSignal("zChanged()"),
    zvSignal("widthChanged()"),
    zvSignal("heightChanged()"),
    zvSignal("implicitWidthChanged()"),
    zvSignal("implicitHeightChanged()"),
    zvSignal("contentWidthChanged()"),
    zvSignal("contentHeightChanged()"),
    zvSignal("availableWidthChanged()"),
    zvSignal("availableHeightChanged()"),
    zvSignal("paddingChanged()"),
    zvSignal("topPaddingChanged()"),
    zvSignal("leftPaddingChanged()"),
    zvSignal("rightPaddingChanged()"),
    zvSignal("bottomPaddingChanged()"),
    zvSignal("horizontalPaddingChanged()"),
    zvSignal("verticalPaddingChanged()"),
    zvSignal("spacingChanged()"),
    zvSignal("topInsetChanged()"),
    zvSignal("leftInsetChanged()"),
    zvSignal("rightInsetChanged()"),
    zvSignal("bottomInsetChanged()"),
    zvSignal("implicitContentWidthChanged()"),
    zvSignal("implicitContentHeightChanged()"),
    zvSignal("implicitBackgroundWidthChanged()"),
    zvSignal("implicitBackgroundHeightChanged()"),
    zvSignal("backgroundChanged()"),
    zvSignal("contentItemChanged()"),
    zvSignal("contentChildrenChanged()"),
    zvSignal("fontChanged()"),
    zvSignal("opacityChanged()"),
    zvSignal("scaleChanged()"),
    zvSignal("enabledChanged()"),
    zvSignal("mirroredChanged()"),
    zvSignal("activeFocusChanged()"),
    zvSignal("focusChanged()"),
    zvSignal("visibleChanged()"),
    zvSignal("parentChanged()"),
    zvSignal("windowChanged()"),
    zvSignal("marginsChanged()"),
    zvSignal("modalChanged()"),
    zvSignal("dimChanged()"),
    zvSignal("closePolicyChanged()"),
    zvSignal("enterChanged()"),
    zvSignal("exitChanged()"),
    zvSignal("aboutToShow()"),
    zvSignal("aboutToHide()"),
    zvSignal("opened()"),
    zvSignal("closed()"),
    zvSignal("transformOriginChanged()"),
    zvSignal("topMarginChanged()"),
    zvSignal("bottomMarginChanged()"),
    zvSignal("leftMarginChanged()"),
    zvSignal("rightMarginChanged()"),
    zvMethod<&PP::open>("open()"),
    zvMethod<&PP::close>("close()"),
    zvMethod<&PP::forceActiveFocus>("forceActiveFocus()"),
};
const char *const kPolicyKeys[] = {"NoAutoClose",           "CloseOnPressOutside",         "CloseOnPressOutsideParent",
                                   "CloseOnReleaseOutside", "CloseOnReleaseOutsideParent", "CloseOnEscape"};
// Paired with kPolicyKeys by index. The values are single bits, so policies combine: close on
// Escape or on a press outside is 16 | 1 = 17, and 0 closes on neither.
const int kPolicyValues[] = {0, 1, 2, 4, 8, 16};
constexpr ZMetaEnumData kPopupEnums[] = {zvEnum("ClosePolicy", kPolicyKeys, kPolicyValues, ZEnumFlags::IsFlag)};
// Rows without a setter are read-only for documents, and rows with a third function can be reset
// to their default. The notify signal named in a row must be one that the setter, or the item
// behind the popup, really raises; otherwise bindings on that property go stale.
constexpr ZMetaPropertyData kPopupProperties[] = {
    zvProperty<&PP::x, &PP::setX>("x", PP::XChanged),
    zvProperty<&PP::y, &PP::setY>("y", PP::YChanged),
    zvProperty<&PP::z, &PP::setZ>("z", PP::ZChanged),
    zvProperty<&PP::width, &PP::setWidth, &PP::resetWidth>("width", PP::WidthChanged),
    zvProperty<&PP::height, &PP::setHeight, &PP::resetHeight>("height", PP::HeightChanged),
    zvProperty<&PP::implicitWidth, &PP::setImplicitWidth, &PP::resetImplicitWidth>("implicitWidth",
                                                                                   PP::ImplicitWidthChanged),
    zvProperty<&PP::implicitHeight, &PP::setImplicitHeight, &PP::resetImplicitHeight>("implicitHeight",
                                                                                      PP::ImplicitHeightChanged),
    zvProperty<&PP::contentWidth, &PP::setContentWidth, &PP::resetContentWidth>("contentWidth",
                                                                                PP::ContentWidthChanged),
    zvProperty<&PP::contentHeight, &PP::setContentHeight, &PP::resetContentHeight>("contentHeight",
                                                                                   PP::ContentHeightChanged),
    zvProperty<&PP::availableWidth>("availableWidth", PP::AvailableWidthChanged),
    zvProperty<&PP::availableHeight>("availableHeight", PP::AvailableHeightChanged),
    zvProperty<&PP::padding, &PP::setPadding, &PP::resetPadding>("padding", PP::PaddingChanged),
    zvProperty<&PP::topPadding, &PP::setTopPadding, &PP::resetTopPadding>("topPadding", PP::TopPaddingChanged),
    zvProperty<&PP::leftPadding, &PP::setLeftPadding, &PP::resetLeftPadding>("leftPadding", PP::LeftPaddingChanged),
    zvProperty<&PP::rightPadding, &PP::setRightPadding, &PP::resetRightPadding>("rightPadding",
                                                                                PP::RightPaddingChanged),
    zvProperty<&PP::bottomPadding, &PP::setBottomPadding, &PP::resetBottomPadding>("bottomPadding",
                                                                                   PP::BottomPaddingChanged),
    zvProperty<&PP::horizontalPadding, &PP::setHorizontalPadding, &PP::resetHorizontalPadding>(
        "horizontalPadding", PP::HorizontalPaddingChanged),
    zvProperty<&PP::verticalPadding, &PP::setVerticalPadding, &PP::resetVerticalPadding>("verticalPadding",
                                                                                         PP::VerticalPaddingChanged),
    zvProperty<&PP::spacing, &PP::setSpacing, &PP::resetSpacing>("spacing", PP::SpacingChanged),
    zvProperty<&PP::topInset, &PP::setTopInset, &PP::resetTopInset>("topInset", PP::TopInsetChanged),
    zvProperty<&PP::leftInset, &PP::setLeftInset, &PP::resetLeftInset>("leftInset", PP::LeftInsetChanged),
    zvProperty<&PP::rightInset, &PP::setRightInset, &PP::resetRightInset>("rightInset", PP::RightInsetChanged),
    zvProperty<&PP::bottomInset, &PP::setBottomInset, &PP::resetBottomInset>("bottomInset", PP::BottomInsetChanged),
    zvProperty<&PP::implicitContentWidth>("implicitContentWidth", PP::ImplicitContentWidthChanged),
    zvProperty<&PP::implicitContentHeight>("implicitContentHeight", PP::ImplicitContentHeightChanged),
    zvProperty<&PP::implicitBackgroundWidth>("implicitBackgroundWidth", PP::ImplicitBackgroundWidthChanged),
    zvProperty<&PP::implicitBackgroundHeight>("implicitBackgroundHeight", PP::ImplicitBackgroundHeightChanged),
    zvProperty<&PP::background, &PP::setBackground>("background", PP::BackgroundChanged, "ZVireoItem*"),
    zvProperty<&PP::contentItem, &PP::setContentItem>("contentItem", PP::ContentItemChanged, "ZVireoItem*"),
    zvProperty<&PP::contentData, &PP::setContentData>("contentData", PP::ContentChildrenChanged),
    zvProperty<&PP::contentChildren>("contentChildren", PP::ContentChildrenChanged),
    zvProperty<&PP::font, &PP::setFont, &PP::resetFont>("font", PP::FontChanged),
    zvProperty<&PP::opacity, &PP::setOpacity>("opacity", PP::OpacityChanged),
    zvProperty<&PP::scale, &PP::setScale>("scale", PP::ScaleChanged),
    zvProperty<&PP::isEnabled, &PP::setEnabled>("enabled", PP::EnabledChanged),
    zvProperty<&PP::isMirrored>("mirrored", PP::MirroredChanged),
    zvProperty<&PP::hasActiveFocus>("activeFocus", PP::ActiveFocusChanged),
    zvProperty<&PP::hasFocus, &PP::setFocus>("focus", PP::FocusChanged),
    zvProperty<&PP::isVisible, &PP::setVisible>("visible", PP::VisibleChanged),
    zvProperty<&PP::parentItem, &PP::setParentItem, &PP::resetParentItem>("parent", PP::ParentChanged,
                                                                         "ZVireoItem*"),
    zvProperty<&PP::margins, &PP::setMargins, &PP::resetMargins>("margins", PP::MarginsChanged),
    zvProperty<&PP::topMargin, &PP::setTopMargin, &PP::resetTopMargin>("topMargin", PP::TopMarginChanged),
    zvProperty<&PP::bottomMargin, &PP::setBottomMargin, &PP::resetBottomMargin>("bottomMargin",
                                                                                 PP::BottomMarginChanged),
    zvProperty<&PP::leftMargin, &PP::setLeftMargin, &PP::resetLeftMargin>("leftMargin", PP::LeftMarginChanged),
    zvProperty<&PP::rightMargin, &PP::setRightMargin, &PP::resetRightMargin>("rightMargin", PP::RightMarginChanged),
    zvProperty<&PP::transformOrigin, &PP::setTransformOrigin>("transformOrigin", PP::TransformOriginChanged,
                                                              "ZVireoItem::TransformOrigin"),
    zvProperty<&PP::isModal, &PP::setModal>("modal", PP::ModalChanged),
    zvProperty<&PP::dim, &PP::setDim, &PP::resetDim>("dim", PP::DimChanged),
    zvProperty<&PP::closePolicy, &PP::setClosePolicy, &PP::resetClosePolicy>("closePolicy", PP::ClosePolicyChanged),
    zvProperty<&PP::enter, &PP::setEnter>("enter", PP::EnterChanged, "ZVireoTransition*"),
    zvProperty<&PP::exit, &PP::setExit>("exit", PP::ExitChanged, "ZVireoTransition*"),
};
// The default property makes objects declared inside a popup arrive in setContentData(), which
// also gives nested popups their parent item.
constexpr ZClassInfoData kPopupInfo[] = {{"ZML.Element", "Popup"}, {"DefaultProperty", "contentData"}};

using DL = ZVireoDialog;
constexpr ZMetaMethodData kDialogMethods[] = {
    zvSignal("titleChanged()"),
    zvSignal("headerChanged()"),
    zvSignal("footerChanged()"),
    zvSignal("implicitHeaderWidthChanged()"),
    zvSignal("implicitHeaderHeightChanged()"),
    zvSignal("implicitFooterWidthChanged()"),
    zvSignal("implicitFooterHeightChanged()"),
    zvSignal("standardButtonsChanged()"),
    zvSignal("resultChanged()"),
    zvSignal("accepted()"),
    zvSignal("rejected()"),
    zvMethod<&DL::accept>("accept()"),
    zvMethod<&DL::reject>("reject()"),
    zvMethod<&DL::done>("done(int)", "result"),
};
constexpr ZMetaPropertyData kDialogProperties[] = {
    zvProperty<&DL::title, &DL::setTitle>("title", DL::TitleChanged),
    zvProperty<&DL::header, &DL::setHeader>("header", DL::HeaderChanged, "ZVireoItem*"),
    zvProperty<&DL::footer, &DL::setFooter>("footer", DL::FooterChanged, "ZVireoItem*"),
    zvProperty<&DL::implicitHeaderWidth>("implicitHeaderWidth", DL::ImplicitHeaderWidthChanged),
    zvProperty<&DL::implicitHeaderHeight>("implicitHeaderHeight", DL::ImplicitHeaderHeightChanged),
    zvProperty<&DL::implicitFooterWidth>("implicitFooterWidth", DL::ImplicitFooterWidthChanged),
    zvProperty<&DL::implicitFooterHeight>("implicitFooterHeight", DL::ImplicitFooterHeightChanged),
    zvProperty<&DL::standardButtons, &DL::setStandardButtons>("standardButtons", DL::StandardButtonsChanged),
    zvProperty<&DL::result, &DL::setResult>("result", DL::ResultChanged),
};
// The dialog button box's standard buttons, reachable as `Dialog.Ok` too.
const char *const kButtonKeys[] = {"NoButton", "Ok",     "Save",    "SaveAll", "Open",  "Yes",
                                   "YesToAll", "No",     "NoToAll", "Abort",   "Retry", "Ignore",
                                   "Close",    "Cancel", "Discard", "Help",    "Apply", "Reset",
                                   "RestoreDefaults"};
// Paired with kButtonKeys by index. One bit for each button lets a document combine them: Ok with
// Cancel is 0x00000400 | 0x00400000 = 0x00400400.
const int kButtonValues[] = {0,          0x00000400, 0x00000800, 0x00001000, 0x00002000, 0x00004000, 0x00008000,
                             0x00010000, 0x00020000, 0x00040000, 0x00080000, 0x00100000, 0x00200000, 0x00400000,
                             0x00800000, 0x01000000, 0x02000000, 0x04000000, 0x08000000};
constexpr ZMetaEnumData kDialogEnums[] = {zvEnum("StandardButton", kButtonKeys, kButtonValues, ZEnumFlags::IsFlag)};
constexpr ZClassInfoData kDialogInfo[] = {{"ZML.Element", "Dialog"}};

using DR = ZVireoDrawer;
constexpr ZMetaMethodData kDrawerMethods[] = {zvSignal("edgeChanged()"), zvSignal("positionChanged()"),
                                              zvSignal("interactiveChanged()"), zvSignal("dragMarginChanged()")};
constexpr ZMetaPropertyData kDrawerProperties[] = {
    zvProperty<&DR::edge, &DR::setEdge>("edge", DR::EdgeChanged),
    zvProperty<&DR::position, &DR::setPosition>("position", DR::PositionChanged),
    zvProperty<&DR::isInteractive, &DR::setInteractive>("interactive", DR::InteractiveChanged),
    zvProperty<&DR::dragMargin, &DR::setDragMargin>("dragMargin", DR::DragMarginChanged),
};
constexpr ZClassInfoData kDrawerInfo[] = {{"ZML.Element", "Drawer"}};

using TT = ZVireoToolTip;
// show() is overloaded, so the cast picks the form that takes a text and a timeout.
constexpr ZMetaMethodData kToolTipMethods[] = {
    zvSignal("textChanged()"),
    zvSignal("delayChanged()"),
    zvSignal("timeoutChanged()"),
    zvMethod<static_cast<void (TT::*)(const std::string &, int)>(&TT::show)>("show(ZString,int)", "text,timeout"),
    zvMethod<&TT::hide>("hide()"),
};
// The tool tip declares `visible` again so that writing it goes through setToolTipVisible(), which
// honours the delay. Reading and the change signal stay those of the popup.
constexpr ZMetaPropertyData kToolTipProperties[] = {
    zvProperty<&TT::text, &TT::setText>("text", TT::TextChanged),
    zvProperty<&TT::delay, &TT::setDelay>("delay", TT::DelayChanged),
    zvProperty<&TT::timeout, &TT::setTimeout>("timeout", TT::TimeoutChanged),
    zvPropertyWithBaseSignal<&PP::isVisible, &TT::setToolTipVisible>("visible", "visibleChanged"),
};
constexpr ZClassInfoData kToolTipInfo[] = {{"ZML.Element", "ToolTip"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoOverlay, ZVireoItem, kOverlayInfo, zvNone, kOverlayMethods, kOverlayProperties)
ZVIREO_META_OBJECT(ZVireoOverlayAttached, ZObject, kAttachedInfo, zvNone, kAttachedMethods, kAttachedProperties)
ZVIREO_META_OBJECT(ZVireoPopupItem, ZVireoPage, kPopupItemInfo, zvNone, zvNone, zvNone)
ZVIREO_META_OBJECT(ZVireoPopup, ZObject, kPopupInfo, kPopupEnums, kPopupMethods, kPopupProperties)
ZVIREO_META_OBJECT(ZVireoDialog, ZVireoPopup, kDialogInfo, kDialogEnums, kDialogMethods, kDialogProperties)
ZVIREO_META_OBJECT(ZVireoDrawer, ZVireoPopup, kDrawerInfo, zvNone, kDrawerMethods, kDrawerProperties)
ZVIREO_META_OBJECT(ZVireoToolTip, ZVireoPopup, kToolTipInfo, zvNone, kToolTipMethods, kToolTipProperties)

// ---------------------------------------------------------------------------
// Overlay

ZVireoOverlay::ZVireoOverlay(ZVireoItem *parent) : ZVireoItem(parent)
{
    // Presses of any button have to reach the overlay, as a press outside a popup can close it
    // whichever button made it.
    setAcceptedMouseButtons(ZVireo::AllButtons);
}

ZVireoOverlay::~ZVireoOverlay() = default;

ZZmlComponent *ZVireoOverlay::modal() const
{
    return m_modal.data();
}

void ZVireoOverlay::setModal(ZZmlComponent *c)
{
    if (m_modal.data() == c)
        return;
    m_modal = c;
    zvNotify(this, ModalChanged);
}

ZZmlComponent *ZVireoOverlay::modeless() const
{
    return m_modeless.data();
}

void ZVireoOverlay::setModeless(ZZmlComponent *c)
{
    if (m_modeless.data() == c)
        return;
    m_modeless = c;
    zvNotify(this, ModelessChanged);
}

// Null when there is no window or when the window's overlay item is of another type; open() relies
// on this to find out whether it can show the popup yet.
ZVireoOverlay *ZVireoOverlay::of(ZVireoWindow *window)
{
    return window ? zobject_cast<ZVireoOverlay>(window->overlay()) : nullptr;
}

std::vector<ZVireoPopup *> ZVireoOverlay::popups() const
{
    std::vector<ZVireoPopup *> out;
    for (const auto &p : m_popups)
        if (ZVireoPopup *pp = p.data())
            out.push_back(pp);
    return out;
}

// Takes the popup out before appending it, so it appears once and at the end. The end of the list
// is the newest popup, which the mouse handlers ask first. Entries whose popup has been destroyed
// are dropped on the way.
void ZVireoOverlay::addPopup(ZVireoPopup *popup)
{
    std::erase_if(m_popups, [popup](const ZPointer<ZVireoPopup> &p) { return !p.data() || p.data() == popup; });
    m_popups.emplace_back(popup);
}

void ZVireoOverlay::removePopup(ZVireoPopup *popup)
{
    std::erase_if(m_popups, [popup](const ZPointer<ZVireoPopup> &p) { return !p.data() || p.data() == popup; });
}

// With no live popup in the list the overlay covers no point, so it does not catch presses
// although it lies over the window's content. One live popup is enough to make its whole area
// count.
bool ZVireoOverlay::contains(const ZVireoPoint &p) const
{
    for (const auto &pp : m_popups)
        if (pp.data())
            return ZVireoItem::contains(p);
    return false;
}

// Tells the popups about a press that hit none of them, newest first, and stops after the first
// modal one, so popups beneath a modal popup do not hear of it. With the list [A, B] and B modal,
// B is told and A is not; with A modal and B not, both are told. The press is accepted if a modal
// popup was met, which keeps it from the content below; otherwise it is left unaccepted.
void ZVireoOverlay::mousePressEvent(ZVireoPointerEvent *event)
{
    // Works on a copy, because a popup that closes removes itself from m_popups during the loop.
    // The copied guarded pointers read null for a popup destroyed in the meantime.
    std::vector<ZPointer<ZVireoPopup>> list = m_popups;
    bool block = false;
    for (auto it = list.rbegin(); it != list.rend() && !block; ++it)
        if (ZVireoPopup *p = it->data()) {
            p->pressedOutside(event->scenePosition, false);
            block = p->isModal();
        }
    zvNotify(this, Pressed);
    m_pressTaken = block;
    event->accepted = block;
}

// Acts on a release that follows a press a modal popup blocked, which m_pressTaken remembers. It
// walks the popups in the same order as the press and also stops at the first modal one, passing
// true so that the release flags of the close policy apply.
void ZVireoOverlay::mouseReleaseEvent(ZVireoPointerEvent *event)
{
    if (!m_pressTaken)
        return;
    m_pressTaken = false;
    std::vector<ZPointer<ZVireoPopup>> list = m_popups;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (ZVireoPopup *p = it->data()) {
            p->pressedOutside(event->scenePosition, true);
            if (p->isModal())
                break;
        }
    zvNotify(this, Released);
}

// The release will not come to the overlay any more, so the remembered press is forgotten; a
// later, unrelated release must not be matched with it.
void ZVireoOverlay::mouseUngrabEvent()
{
    m_pressTaken = false;
}

// ---------------------------------------------------------------------------
// Attached T.Overlay

ZVireoOverlayAttached::ZVireoOverlayAttached(ZObject *carrier) : ZObject(carrier)
{
    // A popup or item can move to another window, so its window change is followed. A window as
    // carrier needs no connection, since follow() takes it as it is.
    if (auto *popup = zobject_cast<ZVireoPopup>(carrier))
        m_connections.push_back(zvWatch(popup, ZVireoPopup::WindowChanged, this, [this] { follow(); }));
    else if (auto *item = zobject_cast<ZVireoItem>(carrier))
        m_connections.push_back(zvWatch(item, ZVireoItem::WindowChanged, this, [this] { follow(); }));
    follow();
}

ZVireoOverlayAttached::~ZVireoOverlayAttached()
{
    zvDisconnectAll(m_connections);
}

ZObject *ZVireoOverlayAttached::create(ZObject *carrier)
{
    return new ZVireoOverlayAttached(carrier);
}

// With `create` false the result can be null when nothing was attached; showDimmer() asks this way
// so that showing a popup does not make attached objects nobody declared.
ZVireoOverlayAttached *ZVireoOverlayAttached::of(ZObject *carrier, bool create)
{
    if (!carrier)
        return nullptr;
    return static_cast<ZVireoOverlayAttached *>(
        ZObject::attachedObject(carrier, &staticMetaObject, &ZVireoOverlayAttached::create, create));
}

ZZmlComponent *ZVireoOverlayAttached::modal() const
{
    return m_modal.data();
}

void ZVireoOverlayAttached::setModal(ZZmlComponent *c)
{
    if (m_modal.data() == c)
        return;
    m_modal = c;
    zvNotify(this, ModalChanged);
}

ZZmlComponent *ZVireoOverlayAttached::modeless() const
{
    return m_modeless.data();
}

void ZVireoOverlayAttached::setModeless(ZZmlComponent *c)
{
    if (m_modeless.data() == c)
        return;
    m_modeless = c;
    zvNotify(this, ModelessChanged);
}

// The window is held by a guarded pointer, so this gives null after the window is gone as well as
// before the carrier has one.
ZVireoItem *ZVireoOverlayAttached::overlay() const
{
    ZVireoWindow *w = m_window.data();
    return w ? w->overlay() : nullptr;
}

// Finds the window by the kind of carrier and signals a change only if it differs from the last
// one seen. Any other kind of carrier ends up with no window, hence a null overlay.
void ZVireoOverlayAttached::follow()
{
    ZVireoWindow *w = nullptr;
    if (auto *popup = zobject_cast<ZVireoPopup>(parent()))
        w = popup->window();
    else if (auto *item = zobject_cast<ZVireoItem>(parent()))
        w = item->window();
    else if (auto *win = zobject_cast<ZVireoWindow>(parent()))
        w = win;
    if (m_window.data() == w)
        return;
    m_window = w;
    zvNotify(this, OverlayChanged);
}

// ---------------------------------------------------------------------------
// Popup item

ZVireoPopupItem::ZVireoPopupItem(ZVireoPopup *popup) : m_popup(popup)
{
    setObjectName("popupItem");
}

// Lets the popup choose the theme font for its item. m_popup is null while the popup is being
// destroyed, which is why this and the handlers below test it.
int ZVireoPopupItem::fontScope() const
{
    return m_popup ? m_popup->fontScope() : ZVireoTheme::System;
}

// The popup's own key handling goes first and can use up even Escape. After that Escape closes the
// popup if the close policy has that bit; every other key is marked unaccepted so that it can go
// on to someone else.
void ZVireoPopupItem::keyPressEvent(ZVireoKeyEvent *event)
{
    if (m_popup && m_popup->popupKeyPress(event))
        return;
    if (m_popup && event->key == ZVireo::Key_Escape && (m_popup->closePolicy() & ZVireoPopup::CloseOnEscape)) {
        m_popup->close();
        return;
    }
    event->accepted = false;
}

// The page's handling comes first, as it takes the press; a drawer then notes where a drag would
// begin. For other popups the cast gives null and no drag starts.
void ZVireoPopupItem::mousePressEvent(ZVireoPointerEvent *event)
{
    ZVireoPage::mousePressEvent(event);
    if (auto *d = zobject_cast<ZVireoDrawer>(m_popup))
        d->dragStart(event->scenePosition);
}

void ZVireoPopupItem::mouseMoveEvent(ZVireoPointerEvent *event)
{
    if (auto *d = zobject_cast<ZVireoDrawer>(m_popup))
        d->dragMove(event->scenePosition);
}

// The last movement is applied before the drag ends, because dragEnd() decides by the position
// reached.
void ZVireoPopupItem::mouseReleaseEvent(ZVireoPointerEvent *event)
{
    if (auto *d = zobject_cast<ZVireoDrawer>(m_popup)) {
        d->dragMove(event->scenePosition);
        d->dragEnd();
    }
}

// A new size can break the margins or, for a drawer on the right or bottom edge, its alignment, so
// the popup is placed again. Pure moves are left out: reposition() moves this item itself, and
// reacting to that would call it again without need.
void ZVireoPopupItem::geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry)
{
    ZVireoPage::geometryChange(newGeometry, oldGeometry);
    if (m_popup && m_popup->isVisible() &&
        (!zvSame(newGeometry.width, oldGeometry.width) || !zvSame(newGeometry.height, oldGeometry.height)))
        m_popup->reposition();
}

void ZVireoPopupItem::relayout()
{
    ZVireoPage::relayout();
    if (m_popup)
        m_popup->itemRelayout();
}

// ---------------------------------------------------------------------------
// Popup

namespace {
// Links one signal of the popup item to the popup signal that repeats it. The two indexes count
// differently: one over the whole class chain, the other within ZVireoPopup alone.
struct Relay {
    int itemSignal;  // absolute
    int popupSignal;  // local
};

// Each class numbers its signals from its own start, so the number alone is ambiguous; the enum
// type S tells which class it belongs to. ZVireoPane::ContentHeightChanged, for example, is 1 in
// its enum; if the pane's methods began at 40, the absolute index would be 41.
template <class S>
Relay relay(S itemSignal, ZVireoPopup::Signal popupSignal)
{
    return {zvSignalOwner(itemSignal)->methodOffset() + static_cast<int>(itemSignal), popupSignal};
}

// The item signals that the popup repeats as its own. Missing on purpose are x and y, since the
// item's position is in overlay coordinates and differs from the popup's x and y, and also focus,
// visible, parent and margins, which the popup keeps and announces itself. The list is built once,
// on the first call, because it needs offsets from the meta-objects.
const std::vector<Relay> &relays()
{
    using I = ZVireoItem;
    using C = ZVireoControl;
    using N = ZVireoPane;
    using P = ZVireoPopup;
    static const std::vector<Relay> r = {
        relay(I::ZChanged, P::ZChanged),
        relay(I::WidthChanged, P::WidthChanged),
        relay(I::HeightChanged, P::HeightChanged),
        relay(I::ImplicitWidthChanged, P::ImplicitWidthChanged),
        relay(I::ImplicitHeightChanged, P::ImplicitHeightChanged),
        relay(I::OpacityChanged, P::OpacityChanged),
        relay(I::ScaleChanged, P::ScaleChanged),
        relay(I::TransformOriginChanged, P::TransformOriginChanged),
        relay(I::EnabledChanged, P::EnabledChanged),
        relay(I::ActiveFocusChanged, P::ActiveFocusChanged),
        relay(N::ContentWidthChanged, P::ContentWidthChanged),
        relay(N::ContentHeightChanged, P::ContentHeightChanged),
        relay(N::ContentChildrenChanged, P::ContentChildrenChanged),
        relay(C::AvailableWidthChanged, P::AvailableWidthChanged),
        relay(C::AvailableHeightChanged, P::AvailableHeightChanged),
        relay(C::PaddingChanged, P::PaddingChanged),
        relay(C::TopPaddingChanged, P::TopPaddingChanged),
        relay(C::LeftPaddingChanged, P::LeftPaddingChanged),
        relay(C::RightPaddingChanged, P::RightPaddingChanged),
        relay(C::BottomPaddingChanged, P::BottomPaddingChanged),
        relay(C::HorizontalPaddingChanged, P::HorizontalPaddingChanged),
        relay(C::VerticalPaddingChanged, P::VerticalPaddingChanged),
        relay(C::SpacingChanged, P::SpacingChanged),
        relay(C::TopInsetChanged, P::TopInsetChanged),
        relay(C::LeftInsetChanged, P::LeftInsetChanged),
        relay(C::RightInsetChanged, P::RightInsetChanged),
        relay(C::BottomInsetChanged, P::BottomInsetChanged),
        relay(C::ImplicitContentWidthChanged, P::ImplicitContentWidthChanged),
        relay(C::ImplicitContentHeightChanged, P::ImplicitContentHeightChanged),
        relay(C::ImplicitBackgroundWidthChanged, P::ImplicitBackgroundWidthChanged),
        relay(C::ImplicitBackgroundHeightChanged, P::ImplicitBackgroundHeightChanged),
        relay(C::BackgroundChanged, P::BackgroundChanged),
        relay(C::ContentItemChanged, P::ContentItemChanged),
        relay(C::FontChanged, P::FontChanged),
        relay(C::MirroredChanged, P::MirroredChanged),
    };
    return r;
}
}  // namespace

// The item exists from the start, so properties can be set before the popup is shown. It has the
// popup as its object parent but no parent item until open() puts it into an overlay.
ZVireoPopup::ZVireoPopup() : m_item(new ZVireoPopupItem(this))
{
    m_item->setParent(this);
    for (const Relay &r : relays()) {
        const int local = r.popupSignal;
        ZObject::connect(m_item, r.itemSignal, this, [this, local](ZVariant **) {
            ZMetaObject::activate(this, &ZVireoPopup::staticMetaObject, local, nullptr);
        });
    }
}

ZVireoPopup::~ZVireoPopup()
{
    // Makes the end call of any running transition stale before it is stopped below, so that it
    // cannot finish an opening or closing on a popup that is being destroyed.
    ++m_runId;
    // A running transition ends (its end call sees a stale run) while the popup is still
    // whole: left running, it would end from the base destructor, with the transitions
    // among the children, after this part is gone.
    if (ZVireoTransition *t = enter())
        t->stop();
    if (ZVireoTransition *t = exit())
        t->stop();
    zvDisconnectAll(m_parentConnections);
    zvDisconnectAll(m_overlayConnections);
    if (ZVireoOverlay *ov = m_overlay.data())
        ov->removePopup(this);
    delete m_dimmer.data();
    // Cut the way back before the item is detached and deleted: both can cause relayouts and
    // geometry changes, and the item's handlers would otherwise call into a popup that is half
    // gone.
    m_item->m_popup = nullptr;
    m_item->setParentItem(nullptr);
    delete m_item;
}

void ZVireoPopup::setX(double v)
{
    // x is the wished place relative to the parent item. The item's real position is worked out
    // again from it, and the margins may shift it, so x itself does not change when the popup is
    // pushed inwards.
    if (zvAssign(this, m_x, v, XChanged) && isVisible())
        reposition();
}

void ZVireoPopup::setY(double v)
{
    if (zvAssign(this, m_y, v, YChanged) && isVisible())
        reposition();
}

// The window comes from the parent item, not from the popup item, so it is known while the popup
// is closed and null without a parent item. m_window holds the last value announced, to tell real
// changes apart.
ZVireoWindow *ZVireoPopup::window() const
{
    ZVireoItem *p = m_parentItem.data();
    return p ? p->window() : nullptr;
}

// Drops the connections to the old parent, follows the new one's window, geometry and destruction,
// and then treats the change of parent like a change of window. A popup waiting to open does so as
// soon as a window is there; one that is shown but whose overlay no longer matches is closed at
// once; otherwise it is just placed again.
void ZVireoPopup::setParentItem(ZVireoItem *item)
{
    if (m_parentItem.data() == item)
        return;
    zvDisconnectAll(m_parentConnections);
    m_parentItem = item;
    if (item) {
        // Runs when the parent item enters, leaves or changes its window. The new window is stored
        // and announced before open() is tried, so listeners are up to date when the popup starts
        // to show.
        auto windowChanged = [this] {
            ZVireoWindow *w = window();
            if (m_window.data() == w)
                return;
            m_window = w;
            zvNotify(this, WindowChanged);
            if (w && m_pendingOpen && m_complete)
                open();
            if (isVisible()) {
                // Shown in another window now, or in none.
                if (!w || ZVireoOverlay::of(w) != m_overlay.data()) {
                    // Closes without the exit transition, as the overlay the popup was shown in is
                    // no longer the right one. Raising the run counter first makes a transition
                    // still running end without effect.
                    ++m_runId;
                    finishClose();
                }
            }
        };
        m_parentConnections.push_back(zvWatch(item, ZVireoItem::WindowChanged, this, windowChanged));
        auto moved = [this] {
            if (isVisible())
                reposition();
        };
        m_parentConnections.push_back(zvWatch(item, ZVireoItem::XChanged, this, moved));
        m_parentConnections.push_back(zvWatch(item, ZVireoItem::YChanged, this, moved));
        m_parentConnections.push_back(zvWatch(item, ZVireoItem::WidthChanged, this, moved));
        m_parentConnections.push_back(zvWatch(item, ZVireoItem::HeightChanged, this, moved));
        // The parent item is being destroyed, so its connections are just forgotten and the
        // pointer is cleared first; from then on window() gives null. Listeners hear of the lost
        // parent and window, and a visible popup closes at once without its exit transition.
        m_parentConnections.push_back(ZObject::connect(item, ZObject::DestroyedSignal, this, [this](ZVariant **) {
            m_parentConnections.clear();
            m_parentItem.clear();
            ZVireoAttachedPropertyPropagator::reparented(this);
            zvNotify(this, ParentChanged);
            if (m_window.data()) {
                m_window.clear();
                zvNotify(this, WindowChanged);
            }
            if (isVisible()) {
                ++m_runId;
                finishClose();
            }
        }));
    }
    ZVireoAttachedPropertyPropagator::reparented(this);
    zvNotify(this, ParentChanged);
    ZVireoWindow *w = window();
    if (m_window.data() != w) {
        m_window = w;
        zvNotify(this, WindowChanged);
        if (w && m_pendingOpen && m_complete)
            open();
        if (isVisible() && (!w || ZVireoOverlay::of(w) != m_overlay.data())) {
            ++m_runId;
            finishClose();
        }
    }
    if (isVisible())
        reposition();
}

void ZVireoPopup::resetParentItem()
{
    setParentItem(nullptr);
}

// Changes the common margin and also signals the sides that have no value of their own. If the
// left margin was set to 20 and `margins` goes from 10 to 15, top, bottom and right are signalled
// while left stays 20.
void ZVireoPopup::setMargins(double m)
{
    if (!zvAssign(this, m_margins, m, MarginsChanged))
        return;
    // The sides that follow `margins` change with it.
    const Signal sides[4] = {TopMarginChanged, BottomMarginChanged, LeftMarginChanged, RightMarginChanged};
    for (int i = 0; i < 4; ++i)
        if (!m_sideSet[i])
            zvNotify(this, sides[i]);
    if (isVisible())
        reposition();
}

// Sides are numbered 0 top, 1 bottom, 2 left, 3 right; the signal arrays here and in setMargins()
// and resetSideMargin() must keep that order. The side counts as set even when the value equals
// the current one, so it no longer follows `margins`.
void ZVireoPopup::setSideMargin(int side, double m)
{
    const Signal sides[4] = {TopMarginChanged, BottomMarginChanged, LeftMarginChanged, RightMarginChanged};
    const double old = (side == 0) ? topMargin() : side == 1 ? bottomMargin() : side == 2 ? leftMargin() : rightMargin();
    m_sideSet[side] = true;
    m_side[side] = m;
    if (!zvSame(old, m)) {
        zvNotify(this, sides[side]);
        if (isVisible())
            reposition();
    }
}

// The side goes back to following `margins`, and a change is signalled only if the two values
// differ. A side that was not set has nothing to undo.
void ZVireoPopup::resetSideMargin(int side)
{
    if (!m_sideSet[side])
        return;
    const double old = m_side[side];
    m_sideSet[side] = false;
    m_side[side] = -1;
    if (!zvSame(old, m_margins)) {
        const Signal sides[4] = {TopMarginChanged, BottomMarginChanged, LeftMarginChanged, RightMarginChanged};
        zvNotify(this, sides[side]);
        if (isVisible())
            reposition();
    }
}

void ZVireoPopup::setModal(bool on)
{
    // The effective dim value is compared before and after, because it can change together with
    // `modal` as long as it is not set explicitly.
    const bool oldDim = dim();
    if (!zvAssign(this, m_modal, on, ModalChanged))
        return;
    if (oldDim != dim())
        zvNotify(this, DimChanged);
}

void ZVireoPopup::setDim(bool on)
{
    const bool old = dim();
    m_dimSet = true;
    m_dim = on;
    if (old != on)
        zvNotify(this, DimChanged);
}

// Compares the effective value instead of the stored one: once the explicit setting is gone, dim()
// may still give the same answer, and then nothing is signalled.
void ZVireoPopup::resetDim()
{
    const bool old = dim();
    m_dimSet = false;
    if (old != dim())
        zvNotify(this, DimChanged);
}

void ZVireoPopup::setClosePolicy(int p)
{
    zvAssign(this, m_closePolicy, p, ClosePolicyChanged);
}

ZVireoTransition *ZVireoPopup::enter() const
{
    return zobject_cast<ZVireoTransition>(m_enter.data());
}

void ZVireoPopup::setEnter(ZVireoTransition *t)
{
    if (m_enter.data() == t)
        return;
    m_enter = t;
    zvNotify(this, EnterChanged);
}

ZVireoTransition *ZVireoPopup::exit() const
{
    return zobject_cast<ZVireoTransition>(m_exit.data());
}

void ZVireoPopup::setExit(ZVireoTransition *t)
{
    if (m_exit.data() == t)
        return;
    m_exit = t;
    zvNotify(this, ExitChanged);
}

// Writing `visible` starts an opening or closing and does not flip a flag. With an exit transition
// the popup stays visible until that has ended and finishClose() signals the change.
void ZVireoPopup::setVisible(bool on)
{
    if (on)
        open();
    else
        close();
}

// Stores the wish for focus, which open() acts on. Changing it on an open popup does not move the
// focus; forceActiveFocus() does that.
void ZVireoPopup::setFocus(bool on)
{
    zvAssign(this, m_focus, on, FocusChanged);
}

void ZVireoPopup::setContentData(const ZVariantList &l)
{
    m_item->setContentData(l);
    // Popups declared inside a popup belong to its popup item.
    for (const ZVariant &v : l)
        if (auto *inner = zobject_cast<ZVireoPopup>(v.toObject()); inner && !inner->parentItem())
            inner->setParentItem(m_item);
}

void ZVireoPopup::forceActiveFocus()
{
    if (isVisible())
        m_item->forceActiveFocus(ZVireo::PopupFocusReason);
}

// Until componentComplete() an open() is only remembered, so the popup does not show with half of
// its properties set. The parent item is taken from the object parent, unless one was given
// before: an item directly, a window's content item, or the item of an outer popup.
void ZVireoPopup::classBegin()
{
    m_complete = false;
    m_item->classBegin();
    if (!m_parentItem.data()) {
        ZObject *p = parent();
        if (auto *item = zobject_cast<ZVireoItem>(p))
            setParentItem(item);
        else if (auto *w = zobject_cast<ZVireoWindow>(p))
            setParentItem(w->contentItem());
        else if (auto *outer = zobject_cast<ZVireoPopup>(p))
            setParentItem(outer->popupItem());
    }
}

void ZVireoPopup::componentComplete()
{
    m_complete = true;
    m_item->componentComplete();
    if (m_pendingOpen) {
        // Cleared before open(), which may set it again when the parent item is not in a window
        // yet.
        m_pendingOpen = false;
        open();
    }
}

std::vector<ZVireoAnimationAction> ZVireoPopup::transitionActions(bool)
{
    return {};
}

// Maps x and y from the parent item into the overlay, where the popup item lives, and then shifts
// the result to respect the margins. A negative margin means no limit on that side. With an
// overlay 400 wide, a popup 300 wide and margins of 10, a mapped x of 200 becomes min(200, 400 -
// 10 - 300) = 90.
void ZVireoPopup::reposition()
{
    ZVireoOverlay *ov = m_overlay.data();
    if (!ov)
        return;
    ZVireoPoint p{m_x, m_y};
    if (ZVireoItem *parent = m_parentItem.data())
        p = parent->mapToItem(ov, p);
    // Keep the popup inside the overlay by the margins of each side that has one.
    const double w = m_item->width(), h = m_item->height();
    if (rightMargin() >= 0)
        p.x = std::min(p.x, ov->width() - rightMargin() - w);
    // Left is applied after right, and top after bottom, so in a tight space the start of the
    // popup stays in view. An overlay 200 wide and a popup 300 wide give -110 from the right
    // margin of 10, which the left margin of 10 then lifts to 10.
    if (leftMargin() >= 0)
        p.x = std::max(p.x, leftMargin());
    if (bottomMargin() >= 0)
        p.y = std::min(p.y, ov->height() - bottomMargin() - h);
    if (topMargin() >= 0)
        p.y = std::max(p.y, topMargin());
    m_item->setPosition(p);
}

// Before completion, or while the parent item has no window, the request is kept in m_pendingOpen
// and repeated by componentComplete() or by the window change. Without any parent item there is
// nothing to wait for, so it warns instead. Calls while opening or open do nothing.
void ZVireoPopup::open()
{
    if (!m_complete) {
        m_pendingOpen = true;
        return;
    }
    if (m_state == Open || m_state == Opening)
        return;
    ZVireoWindow *w = window();
    ZVireoOverlay *ov = ZVireoOverlay::of(w);
    if (!ov) {
        if (m_parentItem.data()) {
            // Opens once its parent item is shown in a window.
            m_pendingOpen = true;
            return;
        }
        zmlWarning(this, std::string(metaObject()->className()) + ": cannot open without a parent item");
        return;
    }
    m_pendingOpen = false;
    // False when the popup is reopened during its exit transition. It is then still in the overlay
    // with its connections in place, so those are not made a second time and no change of
    // `visible` is signalled.
    const bool wasClosed = m_state == Closed_;
    zvNotify(this, AboutToShow);
    aboutToShowChange();
    if (wasClosed) {
        m_overlay = ov;
        m_item->setParentItem(ov);
        ov->addPopup(this);
        auto resized = [this] {
            reposition();
            placeDimmer();
        };
        m_overlayConnections.push_back(zvWatch(ov, ZVireoItem::WidthChanged, this, resized));
        m_overlayConnections.push_back(zvWatch(ov, ZVireoItem::HeightChanged, this, resized));
    }
    m_state = Opening;
    // Placed before the change of `visible` is signalled, so that listeners find the popup at its
    // final place and not where it last was.
    reposition();
    if (wasClosed)
        zvNotify(this, VisibleChanged);
    showDimmer();
    if (m_focus)
        m_item->forceActiveFocus(ZVireo::PopupFocusReason);
    runTransition(true);
}

// Also withdraws an opening that is still waiting. The popup stays in the overlay in state Closing
// until finishClose(), while the dimmer starts to fade along with the exit transition.
void ZVireoPopup::close()
{
    m_pendingOpen = false;
    if (!m_complete)
        return;
    if (m_state == Closed_ || m_state == Closing)
        return;
    zvNotify(this, AboutToHide);
    m_state = Closing;
    hideDimmer(false);
    runTransition(false);
}

// Starts the transition for one direction and finishes the state change when it ends, or at once
// if there is none. The subclass's actions are offered to the transition; those it did not claim
// are written directly. A drawer without an exit transition thus has its position set to 0 and is
// closed before this returns.
void ZVireoPopup::runTransition(bool opening)
{
    ZVireoTransition *t = opening ? enter() : exit();
    ZVireoTransition *other = opening ? exit() : enter();
    // Each run gets a new number. An end call whose number is no longer current belongs to a run
    // that a newer open or close has replaced.
    const int id = ++m_runId;
    // Stopping a run calls its end with a stale id: it is ignored.
    if (other && other != t)
        other->stop();
    std::vector<ZVireoAnimationAction> actions = transitionActions(opening);
    m_startingRun = id;
    m_finishedWhileStarting = false;
    if (t) {
        // The popup can be destroyed while the transition runs, so the end call reaches it through
        // a guarded pointer. A run that was stopped instead of finished does not complete the
        // state change either.
        ZPointer<ZObject> self(this);
        t->start(actions, m_item, [self, id, opening](bool finished) {
            auto *p = static_cast<ZVireoPopup *>(self.data());
            if (!p || p->m_runId != id || !finished)
                return;
            if (p->m_startingRun == id) {
                // Ended within start() (nothing to animate): finished below, after
                // the changes no animation took were applied.
                p->m_finishedWhileStarting = true;
                return;
            }
            if (opening)
                p->finishOpen();
            else
                p->finishClose();
        });
    }
    m_startingRun = 0;
    // These writes make sure the popup reaches its end values even if the transition covers other
    // properties or is missing. The target is guarded, as it may be gone by now.
    for (const ZVireoAnimationAction &a : actions)
        if (!a.claimed)
            if (ZObject *o = a.target.data())
                ZZmlProperty(o, a.property).write(a.to);
    // Starting the transition or writing the values can run handlers that open or close the popup
    // again. The newer run then owns the state, and this one must not finish it.
    if (m_runId != id)
        return;
    if (!t || m_finishedWhileStarting) {
        if (opening)
            finishOpen();
        else
            finishClose();
    }
}

void ZVireoPopup::finishOpen()
{
    // An end that arrives after close() has changed the state is dropped here.
    if (m_state != Opening)
        return;
    m_state = Open;
    // The hook runs before the signal, so a subclass has done its part, such as the tool tip
    // starting its timeout, when listeners are told.
    openedChange();
    zvNotify(this, Opened);
}

// Takes the popup out of the overlay in whatever visible state it is; a lost window or parent item
// leads here even from Opening. The state is set first, which blocks a second entry and keeps the
// changes from detaching the item from placing it again. Both signals come last, when the popup is
// fully out of the overlay.
void ZVireoPopup::finishClose()
{
    if (m_state == Closed_)
        return;
    m_state = Closed_;
    // The next open() from the closed state connects to its overlay again; leaving these would
    // place the popup twice for each resize.
    zvDisconnectAll(m_overlayConnections);
    if (ZVireoOverlay *ov = m_overlay.data())
        ov->removePopup(this);
    m_overlay.clear();
    m_item->setParentItem(nullptr);
    hideDimmer(true);
    closedChange();
    zvNotify(this, VisibleChanged);
    zvNotify(this, Closed);
}

// Shows the item that darkens the content behind the popup. The component comes from the Overlay
// object attached to this popup if it has a fitting one, otherwise from the window's overlay;
// without a component there is no dimmer.
void ZVireoPopup::showDimmer()
{
    ZVireoOverlay *ov = m_overlay.data();
    if (!ov)
        return;
    if (ZVireoItem *d = m_dimmer.data()) {
        // Re-opened while closing: the same item fades back in.
        ZVireoBehavior::writeThrough(d, "opacity", 1.0);
        return;
    }
    ZVireoOverlayAttached *att = ZVireoOverlayAttached::of(this, false);
    ZZmlComponent *c = nullptr;
    if (m_modal)
        c = att && att->modal() ? att->modal() : ov->modal();
    else if (dim())
        c = att && att->modeless() ? att->modeless() : ov->modeless();
    if (!c)
        return;
    ZObject *o = c->create(this);
    auto *item = zobject_cast<ZVireoItem>(o);
    // If create() gave nothing the popup shows without a dimmer and without a warning here; an
    // object that is not an item is reported and deleted.
    if (!item) {
        if (o)
            zmlWarning(this, "the dimming component of a popup must make an item");
        delete o;
        return;
    }
    m_dimmer = item;
    item->setParentItem(ov);
    // Directly beneath the popup item, so the dimmer covers the content and the popups opened
    // earlier but not this popup.
    item->stackBefore(m_item);
    placeDimmer();
    // Starting from 0 makes the write to 1 a real change, which a behavior on `opacity` can turn
    // into a fade.
    item->setOpacity(0);
    ZVireoBehavior::writeThrough(item, "opacity", 1.0);
}

// Without `now` the dimmer fades but is kept, so that a reopening can use it again; finishClose()
// then calls with `now` true to delete it. The pointer is cleared before the delete so that
// nothing run by the deletion finds the item through m_dimmer.
void ZVireoPopup::hideDimmer(bool now)
{
    ZVireoItem *d = m_dimmer.data();
    if (!d)
        return;
    if (now) {
        m_dimmer.clear();
        delete d;
        return;
    }
    ZVireoBehavior::writeThrough(d, "opacity", 0.0);
}

// The dimmer's size is set by hand, so this has to run again on each resize of the overlay, not
// just when the dimmer is made.
void ZVireoPopup::placeDimmer()
{
    ZVireoItem *d = m_dimmer.data();
    ZVireoOverlay *ov = m_overlay.data();
    if (!d || !ov)
        return;
    d->setPosition({0, 0});
    d->setSize(ov->width(), ov->height());
}

// Closes the popup if its policy asks for it. A press has its own pair of flags and a release
// another: one closes for any point outside the popup, the other only if the point is outside the
// parent item too. With CloseOnPressOutsideParent (2), a press on the button that is the popup's
// parent leaves it open and a press elsewhere outside closes it. A popup already closing is left
// alone.
void ZVireoPopup::pressedOutside(const ZVireoPoint &scene, bool release)
{
    if (m_state == Closed_ || m_state == Closing)
        return;
    const bool outside = !m_item->contains(m_item->mapFromScene(scene));
    if (!outside)
        return;
    ZVireoItem *parent = m_parentItem.data();
    // Without a parent item, every point outside the popup counts as outside the parent.
    const bool outsideParent = !parent || !parent->contains(parent->mapFromScene(scene));
    const int flagOutside = release ? CloseOnReleaseOutside : CloseOnPressOutside;
    const int flagParent = release ? CloseOnReleaseOutsideParent : CloseOnPressOutsideParent;
    if ((m_closePolicy & flagOutside) || ((m_closePolicy & flagParent) && outsideParent))
        close();
}

// ---------------------------------------------------------------------------
// Dialog

ZVireoDialog::ZVireoDialog()
{
    using PG = ZVireoPage;
    // The title, header and footer live in the page behind the dialog, so their signals are
    // repeated as the dialog's own. The enums of the two classes number them differently, hence
    // the pairs.
    ZVireoPopupItem *item = popupItem();
    struct {
        PG::Signal from;
        Signal to;
    } const pairs[] = {
        {PG::TitleChanged, TitleChanged},
        {PG::HeaderChanged, HeaderChanged},
        {PG::FooterChanged, FooterChanged},
        {PG::ImplicitHeaderWidthChanged, ImplicitHeaderWidthChanged},
        {PG::ImplicitHeaderHeightChanged, ImplicitHeaderHeightChanged},
        {PG::ImplicitFooterWidthChanged, ImplicitFooterWidthChanged},
        {PG::ImplicitFooterHeightChanged, ImplicitFooterHeightChanged},
    };
    for (const auto &p : pairs) {
        const Signal to = p.to;
        zvWatch(item, p.from, this, [this, to] { zvNotify(this, to); });
    }
    // Each new header or footer is looked at again, since either may be a button box that has to
    // be connected.
    zvWatch(item, PG::HeaderChanged, this, [this] { connectBox(header(), false); });
    zvWatch(item, PG::FooterChanged, this, [this] { connectBox(footer(), true); });
}

// Ties a button box used as header or footer to accept() and reject(). The connections to the
// previous one are cut first, so a replaced box can no longer close the dialog. An item of another
// kind stays unconnected.
void ZVireoDialog::connectBox(ZVireoItem *item, bool isFooter)
{
    std::vector<ZConnection> &list = isFooter ? m_footerBox : m_headerBox;
    zvDisconnectAll(list);
    auto *box = zobject_cast<ZVireoDialogButtonBox>(item);
    if (!box)
        return;
    box->setPosition(isFooter ? ZVireoDialogButtonBox::Footer : ZVireoDialogButtonBox::Header);
    // With no buttons set on the dialog, the box keeps the ones it was declared with.
    if (m_standardButtons)
        box->setStandardButtons(m_standardButtons);
    list.push_back(zvWatch(box, ZVireoDialogButtonBox::Accepted, this, [this] { accept(); }));
    list.push_back(zvWatch(box, ZVireoDialogButtonBox::Rejected, this, [this] { reject(); }));
}

void ZVireoDialog::setStandardButtons(int buttons)
{
    if (m_standardButtons == buttons)
        return;
    m_standardButtons = buttons;
    // A button box in the footer takes precedence; one in the header gets the buttons if the
    // footer is not a button box. With neither, the value waits for connectBox().
    if (auto *box = zobject_cast<ZVireoDialogButtonBox>(footer()))
        box->setStandardButtons(buttons);
    else if (auto *hbox = zobject_cast<ZVireoDialogButtonBox>(header()))
        hbox->setStandardButtons(buttons);
    zvNotify(this, StandardButtonsChanged);
}

void ZVireoDialog::setResult(int r)
{
    zvAssign(this, m_result, r, ResultChanged);
}

void ZVireoDialog::done(int result)
{
    // The result is stored before closing, so that handlers of aboutToHide and closed can read it.
    // 1 also signals accepted and 0 rejected; any other number just closes with that result.
    // Without an exit transition, closed is signalled before accepted or rejected.
    setResult(result);
    close();
    if (result == 1)
        zvNotify(this, Accepted);
    else if (result == 0)
        zvNotify(this, Rejected);
}

void ZVireoDialog::accept()
{
    done(1);
}

void ZVireoDialog::reject()
{
    done(0);
}

// ---------------------------------------------------------------------------
// Drawer

ZVireoDrawer::ZVireoDrawer()
{
    setModal(true);
}

bool ZVireoDrawer::setEdge(int e)
{
    // An unknown edge is refused and the old one kept, so the switches over m_edge below meet just
    // these four values.
    if (e != TopEdge && e != LeftEdge && e != RightEdge && e != BottomEdge)
        return zvRefuse(this, "edge", e, "Zu.TopEdge 1, Zu.LeftEdge 2, Zu.RightEdge 4, Zu.BottomEdge 8");
    if (zvAssign(this, m_edge, e, EdgeChanged) && isVisible())
        reposition();
    return true;
}

void ZVireoDrawer::setPosition(double p)
{
    // Written this way so that NaN, which fails every comparison, becomes 0 just like negative
    // numbers. A value above 1, such as 1.2, becomes 1.
    if (!(p >= 0))
        p = 0;
    p = std::min(1.0, p);
    if (zvAssign(this, m_position, p, PositionChanged) && isVisible())
        reposition();
}

void ZVireoDrawer::setInteractive(bool on)
{
    zvAssign(this, m_interactive, on, InteractiveChanged);
}

void ZVireoDrawer::setDragMargin(double m)
{
    zvAssign(this, m_dragMargin, m, DragMarginChanged);
}

// Offers the move of the drawer as a change of `position` from its current value, not from a fixed
// end. After a drag to 0.4 the exit transition thus runs from 0.4 to 0 without a jump. Each step
// goes through setPosition(), which moves the item.
std::vector<ZVireoAnimationAction> ZVireoDrawer::transitionActions(bool opening)
{
    std::vector<ZVireoAnimationAction> actions(1);
    actions[0].target = this;
    actions[0].property = "position";
    actions[0].from = m_position;
    actions[0].to = opening ? 1.0 : 0.0;
    return actions;
}

// Replaces the popup's placing: x, y and the margins play no part. The drawer fills the overlay
// along its edge and slides out by `position`. For a drawer 300 wide at position 0.5 in an overlay
// 800 wide, the left edge gives x = -150 and the right edge x = 800 - 150 = 650.
void ZVireoDrawer::reposition()
{
    ZVireoPopupItem *item = popupItem();
    ZVireoWindow *w = window();
    ZVireoItem *ov = w ? w->overlay() : nullptr;
    if (!ov)
        return;
    const double W = ov->width(), H = ov->height();
    switch (m_edge) {
    case LeftEdge:
        item->setHeight(H);
        item->setPosition({-(1 - m_position) * item->width(), 0});
        break;
    case RightEdge:
        item->setHeight(H);
        item->setPosition({W - m_position * item->width(), 0});
        break;
    case TopEdge:
        item->setWidth(W);
        item->setPosition({0, -(1 - m_position) * item->height()});
        break;
    case BottomEdge:
        item->setWidth(W);
        item->setPosition({0, H - m_position * item->height()});
        break;
    default: break;
    }
}

// Dragging needs an interactive drawer that is fully open, so it cannot compete with a running
// transition. The start point is in scene coordinates because the item moves under the pointer,
// and its own coordinates would shift with it.
void ZVireoDrawer::dragStart(const ZVireoPoint &scene)
{
    m_dragging = m_interactive && state() == Open;
    m_dragStart = scene;
    m_dragStartPosition = m_position;
}

// Turns the way since the start into a share of the drawer's size, counted positive when it leads
// further out. A right-edge drawer 300 wide dragged 90 to the right gives -90 / 300 = -0.3, so
// from position 1 it goes to 0.7. Working from the start point keeps rounding errors from adding
// up, and setPosition() clamps the result.
void ZVireoDrawer::dragMove(const ZVireoPoint &scene)
{
    if (!m_dragging)
        return;
    ZVireoPopupItem *item = popupItem();
    const double dx = scene.x - m_dragStart.x, dy = scene.y - m_dragStart.y;
    double delta = 0, size = 1;
    switch (m_edge) {
    case LeftEdge: delta = dx; size = item->width(); break;
    case RightEdge: delta = -dx; size = item->width(); break;
    case TopEdge: delta = dy; size = item->height(); break;
    case BottomEdge: delta = -dy; size = item->height(); break;
    default: break;
    }
    // A drawer with no size has no share to work out; this avoids a division by zero.
    if (size > 0)
        setPosition(m_dragStartPosition + delta / size);
}

void ZVireoDrawer::dragEnd()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // Less than half out closes the drawer: one 300 wide pushed in by 160 stands at about 0.47 and
    // closes, while exactly 0.5 does not.
    if (m_position < 0.5)
        close();
    else if (m_position < 1)
        open();
}

// ---------------------------------------------------------------------------
// ToolTip

ZVireoToolTip::ZVireoToolTip()
{
    // Adds up to 16 | 2 | 8 = 26. Presses and releases on the parent item do not close the tip, as
    // it usually explains that very item.
    setClosePolicy(CloseOnEscape | CloseOnPressOutsideParent | CloseOnReleaseOutsideParent);
}

ZVireoToolTip::~ZVireoToolTip()
{
    stopTimer();
}

void ZVireoToolTip::setText(const std::string &t)
{
    zvAssign(this, m_text, t, TextChanged);
}

void ZVireoToolTip::setDelay(int ms)
{
    zvAssign(this, m_delay, ms, DelayChanged);
}

void ZVireoToolTip::setTimeout(int ms)
{
    zvAssign(this, m_timeout, ms, TimeoutChanged);
}

void ZVireoToolTip::stopTimer()
{
    // Moving the timer out first leaves m_timer empty while stop() runs its end call, so code
    // reached from there does not find the old timer.
    if (auto t = std::move(m_timer))
        t->stop();
}

// One timer serves both the delay before opening and the timeout after it, so starting one
// replaces the other. The run gives -1 until `ms` have passed. A timer that was stopped, or whose
// tip is gone, does nothing at its end.
void ZVireoToolTip::startTimer(double ms, bool forOpening)
{
    stopTimer();
    ZPointer<ZObject> self(this);
    m_timer = ZVireoAnimationRun::start(
        this, [ms](double t) { return t >= ms ? ms : -1.0; },
        [self, forOpening](bool finished) {
            auto *tip = static_cast<ZVireoToolTip *>(self.data());
            if (!tip || !finished)
                return;
            // Must come before open(): without an enter transition that call reaches
            // openedChange() at once, which stores the timeout timer in m_timer, and a later reset
            // would throw it away.
            tip->m_timer.reset();
            if (forOpening)
                tip->open();
            else
                tip->close();
        });
}

// Hiding also cancels a delay that has not run out yet. A tip already shown is left as it is, so
// its timeout is not restarted, while one that is closing can be asked for again. Asking again
// during the delay starts the delay anew.
void ZVireoToolTip::setToolTipVisible(bool on)
{
    if (!on) {
        stopTimer();
        close();
        return;
    }
    if (isVisible() && state() != Closing)
        return;
    // Before completion open() is used, which just remembers the request until
    // componentComplete().
    if (m_delay > 0 && isComplete())
        startTimer(m_delay, true);
    else
        open();
}

void ZVireoToolTip::show(const std::string &text, int ms)
{
    // A negative time keeps the timeout as it is. A time given here is stored in the property, so
    // it also holds for later showings.
    if (ms >= 0)
        setTimeout(ms);
    setText(text);
    stopTimer();
    open();
}

void ZVireoToolTip::hide()
{
    stopTimer();
    close();
}

// The timeout counts from the end of the enter transition, so a slow fade does not shorten the
// reading time. A negative timeout leaves the tip open until something else closes it.
void ZVireoToolTip::openedChange()
{
    ZVireoPopup::openedChange();
    if (m_timeout >= 0)
        startTimer(m_timeout, false);
}

// The tip may have been closed by Escape or by a press, with its timeout still running; left
// alone, that timer could close the tip too early the next time it is shown.
void ZVireoToolTip::closedChange()
{
    ZVireoPopup::closedChange();
    stopTimer();
}
