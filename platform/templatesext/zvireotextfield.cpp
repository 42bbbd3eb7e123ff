/*
 * Implements a text input that manages a background item, and a multi-line variant that can lend
 * that background to an enclosing flickable. Changes of background, inset or geometry all end in
 * the virtual placeBackground(), so the variant only overrides that one step to place against the
 * flickable instead of itself. The background's implicit size is mirrored into the field through
 * connections that are replaced along with the background. Hover state passes through
 * setHovered(), which combines the event with the enabled flags. Event overrides call the base
 * class first and then update their own state or emit.
 */
#include "zvireotextfield.h"

#include <zvireoflickable.h>
#include <zvireotheme.h>

#include <zmlengine.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
using TF = ZVireoTextField;
// Listed in the same order as the Signal enum of the class, starting with backgroundChanged() at
// 0; keep the two in step when adding a signal.
constexpr ZMetaMethodData kFieldMethods[] = {
    zvSignal("backgroundChanged()"),
    zvSignal("implicitBackgroundWidthChanged()"),
    zvSignal("implicitBackgroundHeightChanged()"),
    zvSignal("topInsetChanged()"),
    zvSignal("bottomInsetChanged()"),
    zvSignal("leftInsetChanged()"),
    zvSignal("rightInsetChanged()"),
    zvSignal("placeholderTextChanged()"),
    zvSignal("placeholderTextColorChanged()"),
    zvSignal("hoveredChanged()"),
    zvSignal("hoverEnabledChanged()"),
    zvSignal("effectiveHorizontalAlignmentChanged()"),
    zvSignal("pressed()"),
    zvSignal("released()"),
};
// An entry with only a getter is read-only, and a third accessor makes it resettable: insets go
// back to 0, hoverEnabled to true. effectiveHorizontalAlignment returns the inherited
// horizontalAlignment(), so it borrows that property's change signal.
constexpr ZMetaPropertyData kFieldProperties[] = {
    zvProperty<&TF::background, &TF::setBackground>("background", TF::BackgroundChanged, "ZVireoItem*"),
    zvProperty<&TF::implicitBackgroundWidth>("implicitBackgroundWidth", TF::ImplicitBackgroundWidthChanged),
    zvProperty<&TF::implicitBackgroundHeight>("implicitBackgroundHeight", TF::ImplicitBackgroundHeightChanged),
    zvProperty<&TF::topInset, &TF::setTopInset, &TF::resetTopInset>("topInset", TF::TopInsetChanged),
    zvProperty<&TF::bottomInset, &TF::setBottomInset, &TF::resetBottomInset>("bottomInset", TF::BottomInsetChanged),
    zvProperty<&TF::leftInset, &TF::setLeftInset, &TF::resetLeftInset>("leftInset", TF::LeftInsetChanged),
    zvProperty<&TF::rightInset, &TF::setRightInset, &TF::resetRightInset>("rightInset", TF::RightInsetChanged),
    zvProperty<&TF::placeholderText, &TF::setPlaceholderText>("placeholderText", TF::PlaceholderTextChanged),
    zvProperty<&TF::placeholderTextColor, &TF::setPlaceholderTextColor>("placeholderTextColor",
                                                                        TF::PlaceholderTextColorChanged),
    zvProperty<&TF::isHovered>("hovered", TF::HoveredChanged),
    zvProperty<&TF::hoverEnabled, &TF::setHoverEnabled, &TF::resetHoverEnabled>("hoverEnabled",
                                                                                TF::HoverEnabledChanged),
    zvPropertyWithBaseSignal<&TF::effectiveHorizontalAlignment>("effectiveHorizontalAlignment",
                                                                "horizontalAlignmentChanged"),
};
constexpr ZClassInfoData kFieldInfo[] = {{"ZML.Element", "TextField"}};
constexpr ZClassInfoData kAreaInfo[] = {{"ZML.Element", "TextArea"}};

}  // namespace

ZVIREO_META_OBJECT(ZVireoTextField, ZVireoTextInput, kFieldInfo, zvNone, kFieldMethods, kFieldProperties)
ZVIREO_META_OBJECT(ZVireoTextArea, ZVireoTextField, kAreaInfo, zvNone, zvNone, zvNone)

ZVireoTextField::ZVireoTextField(ZVireoItem *parent) : ZVireoTextInput(parent)
{
    setAcceptHoverEvents(true);
    setActiveFocusOnTab(true);
    setFont(ZVireoTheme::instance()->font(ZVireoTheme::TextField));
}

ZVireoTextField::~ZVireoTextField()
{
    // The connected lambdas capture this, and the background may outlive the field.
    for (auto &c : m_backgroundConnections)
        ZObject::disconnect(c);
}

// Swaps the background in a fixed order: detach the old item, adopt the new one, connect to it,
// then announce and place it. Null is allowed and leaves the field without a background, with
// implicit background sizes of 0.
void ZVireoTextField::setBackground(ZVireoItem *item)
{
    if (item == m_background.data())
        return;
    for (auto &c : m_backgroundConnections)
        ZObject::disconnect(c);
    m_backgroundConnections.clear();
    if (ZVireoItem *old = m_background.data()) {
        // A replaced background the document created goes away with the field.
        old->setParentItem(nullptr);
    }
    m_background = item;
    // The placement is kept per background, so it starts afresh for the new item.
    m_placement.reset();
    if (item) {
        // An item that already has a visual parent keeps it; the base placeBackground() then
        // leaves its geometry alone.
        if (!item->parentItem())
            item->setParentItem(this);
        // First among the children means drawn beneath its siblings. front() is valid here because
        // the item itself is already a child.
        if (item->parentItem() == this && childItems().front() != item)
            item->stackBefore(childItems().front());
        // Object ownership is separate from the visual parent: the field takes it only when nobody
        // else owns the item.
        if (!item->parent())
            item->setParent(this);
        m_backgroundConnections.push_back(
            zvConnect(item, ZVireoItem::ImplicitWidthChanged, this, [this](ZVariant **) { updateImplicitBackground(); }));
        m_backgroundConnections.push_back(zvConnect(item, ZVireoItem::ImplicitHeightChanged, this,
                                                           [this](ZVariant **) { updateImplicitBackground(); }));
    }
    // Handlers of this signal still read the previous implicit background sizes, which are
    // refreshed on the next line.
    zvNotify(this, BackgroundChanged);
    updateImplicitBackground();
    placeBackground();
}

void ZVireoTextField::updateImplicitBackground()
{
    ZVireoItem *bg = m_background.data();
    zvAssign(this, m_implicitBackgroundWidth, bg ? bg->implicitWidth() : 0.0, ImplicitBackgroundWidthChanged);
    zvAssign(this, m_implicitBackgroundHeight, bg ? bg->implicitHeight() : 0.0, ImplicitBackgroundHeightChanged);
}

// The side indexes both m_insets and kSignals, so both must keep the order top, bottom, left,
// right. For example, setLeftInset(8) stores into slot 2 and emits LeftInsetChanged. An unchanged
// value triggers no new placement.
void ZVireoTextField::setInset(int side, double v)
{
    static constexpr Signal kSignals[] = {TopInsetChanged, BottomInsetChanged, LeftInsetChanged, RightInsetChanged};
    if (zvAssign(this, m_insets[side], v, kSignals[side]))
        placeBackground();
}

void ZVireoTextField::placeBackground()
{
    ZVireoItem *bg = m_background.data();
    if (!bg || bg->parentItem() != this)
        return;
    // With a width of 100, a left inset of 8 and a right inset of 12, the background starts at x 8
    // and is 80 wide. Insets of 60 on both sides would give -20, which is clamped to 0.
    m_placement.place(bg, {leftInset(), topInset(), std::max(0.0, width() - leftInset() - rightInset()),
                           std::max(0.0, height() - topInset() - bottomInset())});
}

void ZVireoTextField::setPlaceholderText(const std::string &t)
{
    zvAssign(this, m_placeholderText, t, PlaceholderTextChanged);
}

void ZVireoTextField::setPlaceholderTextColor(const ZColor &c)
{
    zvAssign(this, m_placeholderTextColor, c, PlaceholderTextColorChanged);
}

void ZVireoTextField::setHoverEnabled(bool on)
{
    if (!zvAssign(this, m_hoverEnabled, on, HoverEnabledChanged))
        return;
    // Switching hover off also clears a hover in progress, as no leave event can be relied on
    // afterwards. Switching it on does not set hovered; that waits for the next enter event.
    setAcceptHoverEvents(on);
    if (!on)
        setHovered(false);
}

void ZVireoTextField::setHovered(bool on)
{
    // Entering a disabled field, or one with hoverEnabled off, therefore yields false.
    zvAssign(this, m_hovered, on && m_hoverEnabled && isEnabled(), HoveredChanged);
}

void ZVireoTextField::hoverEnterEvent(ZVireoPointerEvent *e)
{
    ZVireoTextInput::hoverEnterEvent(e);
    setHovered(true);
}

void ZVireoTextField::hoverLeaveEvent(ZVireoPointerEvent *e)
{
    ZVireoTextInput::hoverLeaveEvent(e);
    setHovered(false);
}

void ZVireoTextField::mousePressEvent(ZVireoPointerEvent *e)
{
    // The base class handles the press first, so handlers of pressed() run after the text input
    // has reacted to it.
    ZVireoTextInput::mousePressEvent(e);
    zvNotify(this, Pressed);
}

void ZVireoTextField::mouseReleaseEvent(ZVireoPointerEvent *e)
{
    ZVireoTextInput::mouseReleaseEvent(e);
    zvNotify(this, Released);
}

void ZVireoTextField::itemChange(ItemChange change, ZVireoItem *item)
{
    ZVireoTextInput::itemChange(change, item);
    // Only the loss of the enabled state is handled; after re-enabling, hovered stays false until
    // the pointer enters again.
    if (change == ItemEnabledHasChanged && !isEnabled())
        setHovered(false);
}

void ZVireoTextField::geometryChange(const ZVireoRect &n, const ZVireoRect &o)
{
    ZVireoTextInput::geometryChange(n, o);
    placeBackground();
}

void ZVireoTextField::componentComplete()
{
    ZVireoTextInput::componentComplete();
    updateImplicitBackground();
    placeBackground();
}

// ---------------------------------------------------------------------------
// TextArea

ZVireoTextArea::ZVireoTextArea(ZVireoItem *parent) : ZVireoTextField(parent)
{
    // Replaces the text field font that the base constructor has just set.
    setFont(ZVireoTheme::instance()->font(ZVireoTheme::TextArea));
    // A text area has no length limit of its own.
    setMaximumLength(std::numeric_limits<int>::max());
}

ZVireoTextArea::~ZVireoTextArea()
{
    for (auto &c : m_flickableConnections)
        ZObject::disconnect(c);
}

ZVireoFlickable *ZVireoTextArea::flickable() const
{
    return m_flickable.data();
}

// Return and Enter insert a line break only when the text is editable; in a read-only area they go
// on to the base class. Up and Down move by one line, -1 or 1, in read-only areas too, and pass on
// whether Shift is held.
void ZVireoTextArea::keyPressEvent(ZVireoKeyEvent *e)
{
    if ((e->key == ZVireo::Key_Return || e->key == ZVireo::Key_Enter) && !readOnly()) {
        edit("\n", 0, 0);  // a line break replaces the selection
        return;
    }
    if (e->key == ZVireo::Key_Up || e->key == ZVireo::Key_Down) {
        moveLine(e->key == ZVireo::Key_Up ? -1 : 1, e->modifiers & ZVireo::ShiftModifier);
        return;
    }
    ZVireoTextField::keyPressEvent(e);
}

void ZVireoTextArea::itemChange(ItemChange change, ZVireoItem *item)
{
    ZVireoTextField::itemChange(change, item);
    if (change == ItemParentHasChanged)
        followFlickable();
}

// Finds the flickable two levels up: the area's parent must be the flickable's content item, and
// that item's parent the flickable. Runs when the area's parent changes, and does nothing if the
// result is the same flickable as before.
void ZVireoTextArea::followFlickable()
{
    ZVireoItem *p = parentItem();
    ZVireoFlickable *f = p ? zobject_cast<ZVireoFlickable>(p->parentItem()) : nullptr;
    // Being a grandchild is not enough; an area inside some other child of the flickable does not
    // count.
    if (f && f->contentItem() != p)
        f = nullptr;
    if (f == m_flickable.data())
        return;
    for (auto &c : m_flickableConnections)
        ZObject::disconnect(c);
    m_flickableConnections.clear();
    ZVireoItem *bg = background();
    // Takes the background back before the old flickable is forgotten, otherwise it would stay
    // behind there.
    if (ZVireoFlickable *old = m_flickable.data(); old && bg && bg->parentItem() == old)
        bg->setParentItem(this);
    m_flickable = f;
    if (f) {
        auto again = [this](ZVariant **) { placeBackground(); };
        // The background is sized by the flickable, whose resizing need not change the area's own
        // geometry.
        m_flickableConnections.push_back(zvConnect(f, ZVireoItem::WidthChanged, this, again));
        m_flickableConnections.push_back(zvConnect(f, ZVireoItem::HeightChanged, this, again));
        if (bg) {
            bg->setParentItem(f);
            if (f->contentItem())
                bg->stackBefore(f->contentItem());
        }
    }
    placeBackground();
}

void ZVireoTextArea::placeBackground()
{
    ZVireoItem *bg = background();
    ZVireoFlickable *f = m_flickable.data();
    // Catches a background assigned while the area is already in a flickable: setBackground()
    // first parents it to the area, and this moves it on, beneath the content item.
    if (bg && f && bg->parentItem() != f) {
        bg->setParentItem(f);
        if (f->contentItem())
            bg->stackBefore(f->contentItem());
    }
    if (bg && f && bg->parentItem() == f) {
        // Same arithmetic as the base class, but from the flickable's size: 300 wide with left and
        // right insets of 10 gives 280, however long the text is.
        backgroundPlacement().place(bg, {leftInset(), topInset(), std::max(0.0, f->width() - leftInset() - rightInset()),
                                         std::max(0.0, f->height() - topInset() - bottomInset())});
        return;
    }
    ZVireoTextField::placeBackground();
}
