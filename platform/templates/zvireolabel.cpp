/*
 * Adds a background item and four insets to a text item, and defines the bare application window
 * type. Replacing the background, changing an inset or resizing the label leads to
 * placeBackground(), which fits the item inside the insets. The background's implicit size is
 * watched and copied into the label's own read-only properties.
 */
#include "zvireolabel.h"

#include "zvireotemplateshelpers.h"

#include <zvireotheme.h>

#include <algorithm>

namespace {
using L = ZVireoLabel;
constexpr ZMetaMethodData kMethods[] = {
    zvSignal("backgroundChanged()"),     zvSignal("topInsetChanged()"),
    zvSignal("leftInsetChanged()"),      zvSignal("rightInsetChanged()"),
    zvSignal("bottomInsetChanged()"),    zvSignal("implicitBackgroundWidthChanged()"),
    zvSignal("implicitBackgroundHeightChanged()"),
};
constexpr ZMetaPropertyData kProperties[] = {
    zvProperty<&L::background, &L::setBackground>("background", L::BackgroundChanged, "ZVireoItem*"),
    zvProperty<&L::topInset, &L::setTopInset>("topInset", L::TopInsetChanged),
    zvProperty<&L::leftInset, &L::setLeftInset>("leftInset", L::LeftInsetChanged),
    zvProperty<&L::rightInset, &L::setRightInset>("rightInset", L::RightInsetChanged),
    zvProperty<&L::bottomInset, &L::setBottomInset>("bottomInset", L::BottomInsetChanged),
    zvProperty<&L::implicitBackgroundWidth>("implicitBackgroundWidth", L::ImplicitBackgroundWidthChanged),
    zvProperty<&L::implicitBackgroundHeight>("implicitBackgroundHeight", L::ImplicitBackgroundHeightChanged),
};
constexpr ZClassInfoData kInfo[] = {{"ZML.Element", "Label"}};
constexpr ZClassInfoData kWindowInfo[] = {{"ZML.Element", "ApplicationWindow"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoLabel, ZVireoText, kInfo, zvNone, kMethods, kProperties)
ZVIREO_META_OBJECT(ZVireoApplicationWindow, ZVireoWindow, kWindowInfo, zvNone, zvNone, zvNone)

ZVireoLabel::ZVireoLabel(ZVireoItem *parent) : ZVireoText(parent)
{
    // Set at construction, so a font assigned later by the document replaces it.
    setFont(ZVireoTheme::instance()->font(ZVireoTheme::Label));
}

ZVireoLabel::~ZVireoLabel()
{
    // The watch callbacks capture this label, so they must not outlive it.
    zvDisconnectAll(m_connections);
}

void ZVireoLabel::setBackground(ZVireoItem *item)
{
    ZVireoItem *old = m_background.data();
    if (old == item || item == this)
        return;
    // Released only if it is still a child of this label; one that was given another parent
    // meanwhile keeps it.
    if (old && old->parentItem() == this)
        old->setParentItem(nullptr);
    zvDisconnectAll(m_connections);
    m_background = item;
    m_placement.reset();
    if (item) {
        if (item->parentItem() != this)
            item->setParentItem(this);
        const auto &kids = childItems();
        // Moves the background before the first child, so that it is stacked beneath the label's
        // other children.
        if (!kids.empty() && kids.front() != item)
            item->stackBefore(kids.front());
        auto update = [this] { updateImplicitBackground(); };
        m_connections.push_back(zvWatch(item, ZVireoItem::ImplicitWidthChanged, this, update));
        m_connections.push_back(zvWatch(item, ZVireoItem::ImplicitHeightChanged, this, update));
    }
    // Sizes and placement are brought up to date first, so a handler of BackgroundChanged sees the
    // new state.
    updateImplicitBackground();
    placeBackground();
    zvNotify(this, BackgroundChanged);
}

void ZVireoLabel::updateImplicitBackground()
{
    ZVireoItem *b = m_background.data();
    zvAssign(this, m_ibw, b ? b->implicitWidth() : 0.0, ImplicitBackgroundWidthChanged);
    zvAssign(this, m_ibh, b ? b->implicitHeight() : 0.0, ImplicitBackgroundHeightChanged);
}

void ZVireoLabel::setInset(int i, double v)
{
    if (zvSame(m_insets[i], v))
        return;
    m_insets[i] = v;
    // Relies on the inset signals being declared in the order of the array: top, left, right,
    // bottom. Index 2 gives TopInsetChanged + 2, which is RightInsetChanged. Reordering either
    // side would send the wrong signal.
    zvNotify(this, static_cast<Signal>(TopInsetChanged + i));
    placeBackground();
}

void ZVireoLabel::placeBackground()
{
    ZVireoItem *b = m_background.data();
    if (!b || b->parentItem() != this)
        return;
    // A label 100 wide with left inset 8 and right inset 12 gives x 8 and width 80. Insets larger
    // than the label give a size of 0, not a negative one.
    m_placement.place(b, {leftInset(), topInset(), std::max(0.0, width() - leftInset() - rightInset()),
                          std::max(0.0, height() - topInset() - bottomInset())});
}

void ZVireoLabel::geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry)
{
    ZVireoText::geometryChange(newGeometry, oldGeometry);
    placeBackground();
}

ZVireoApplicationWindow::ZVireoApplicationWindow(ZObject *parent) : ZVireoWindow(parent) {}
