/*
 * Implements the containers: a pane that holds declared objects in a content item and derives its
 * content size from them, and the page, group box, tool bar and scroll view built on it. Declared
 * children enter through setContentData() and are parented to whatever contentParent() returns,
 * which the scroll view redirects into its flickable. Watches on the content item and on a single
 * child call updateContentSize() again when they change. The page adds header and footer and
 * shrinks the content rectangle by the space they take.
 */
#include "zvireopane.h"

#include "zvireotemplateshelpers.h"

#include <zvireoflickable.h>

#include <algorithm>

namespace {
using P = ZVireoPane;
constexpr ZMetaMethodData kPaneMethods[] = {zvSignal("contentWidthChanged()"), zvSignal("contentHeightChanged()"),
                                            zvSignal("contentChildrenChanged()")};
// Content width and height carry a reset function as well, which makes them follow the content
// again after an explicit value.
constexpr ZMetaPropertyData kPaneProperties[] = {
    zvProperty<&P::contentWidth, &P::setContentWidth, &P::resetContentWidth>("contentWidth", P::ContentWidthChanged),
    zvProperty<&P::contentHeight, &P::setContentHeight, &P::resetContentHeight>("contentHeight",
                                                                                P::ContentHeightChanged),
    zvProperty<&P::contentData, &P::setContentData>("contentData", P::ContentChildrenChanged),
    zvProperty<&P::contentChildren>("contentChildren", P::ContentChildrenChanged),
};
// Objects declared inside a pane without a property name go to contentData, and so through
// setContentData().
constexpr ZClassInfoData kPaneInfo[] = {{"ZML.Element", "Pane"}, {"DefaultProperty", "contentData"}};

constexpr ZClassInfoData kFrameInfo[] = {{"ZML.Element", "Frame"}};

using PG = ZVireoPage;
constexpr ZMetaMethodData kPageMethods[] = {
    zvSignal("titleChanged()"),
    zvSignal("headerChanged()"),
    zvSignal("footerChanged()"),
    zvSignal("implicitHeaderWidthChanged()"),
    zvSignal("implicitHeaderHeightChanged()"),
    zvSignal("implicitFooterWidthChanged()"),
    zvSignal("implicitFooterHeightChanged()"),
};
constexpr ZMetaPropertyData kPageProperties[] = {
    zvProperty<&PG::title, &PG::setTitle>("title", PG::TitleChanged),
    zvProperty<&PG::header, &PG::setHeader>("header", PG::HeaderChanged, "ZVireoItem*"),
    zvProperty<&PG::footer, &PG::setFooter>("footer", PG::FooterChanged, "ZVireoItem*"),
    zvProperty<&PG::implicitHeaderWidth>("implicitHeaderWidth", PG::ImplicitHeaderWidthChanged),
    zvProperty<&PG::implicitHeaderHeight>("implicitHeaderHeight", PG::ImplicitHeaderHeightChanged),
    zvProperty<&PG::implicitFooterWidth>("implicitFooterWidth", PG::ImplicitFooterWidthChanged),
    zvProperty<&PG::implicitFooterHeight>("implicitFooterHeight", PG::ImplicitFooterHeightChanged),
};
constexpr ZClassInfoData kPageInfo[] = {{"ZML.Element", "Page"}};

using GB = ZVireoGroupBox;
constexpr ZMetaMethodData kGroupMethods[] = {zvSignal("titleChanged()"), zvSignal("labelChanged()"),
                                             zvSignal("implicitLabelWidthChanged()"),
                                             zvSignal("implicitLabelHeightChanged()")};
constexpr ZMetaPropertyData kGroupProperties[] = {
    zvProperty<&GB::title, &GB::setTitle>("title", GB::TitleChanged),
    zvProperty<&GB::label, &GB::setLabel>("label", GB::LabelChanged, "ZVireoItem*"),
    zvProperty<&GB::implicitLabelWidth>("implicitLabelWidth", GB::ImplicitLabelWidthChanged),
    zvProperty<&GB::implicitLabelHeight>("implicitLabelHeight", GB::ImplicitLabelHeightChanged),
};
constexpr ZClassInfoData kGroupInfo[] = {{"ZML.Element", "GroupBox"}};

using TB = ZVireoToolBar;
constexpr ZMetaMethodData kToolBarMethods[] = {zvSignal("positionChanged()")};
const char *const kPositionKeys[] = {"Header", "Footer"};
const int kPositionValues[] = {0, 1};
constexpr ZMetaEnumData kToolBarEnums[] = {zvEnum("Position", kPositionKeys, kPositionValues)};
constexpr ZMetaPropertyData kToolBarProperties[] = {
    zvProperty<&TB::position, &TB::setPosition>("position", TB::PositionChanged, "Position"),
};
constexpr ZClassInfoData kToolBarInfo[] = {{"ZML.Element", "ToolBar"}};

using TS = ZVireoToolSeparator;
constexpr ZMetaMethodData kSeparatorMethods[] = {zvSignal("orientationChanged()"), zvSignal("verticalChanged()"),
                                                 zvSignal("horizontalChanged()")};
constexpr ZMetaPropertyData kSeparatorProperties[] = {
    zvProperty<&TS::orientation, &TS::setOrientation>("orientation", TS::OrientationChanged),
    zvProperty<&TS::isVertical>("vertical", TS::VerticalChanged),
    zvProperty<&TS::isHorizontal>("horizontal", TS::HorizontalChanged),
};
constexpr ZClassInfoData kSeparatorInfo[] = {{"ZML.Element", "ToolSeparator"}};

constexpr ZClassInfoData kScrollViewInfo[] = {{"ZML.Element", "ScrollView"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoPane, ZVireoControl, kPaneInfo, zvNone, kPaneMethods, kPaneProperties)
ZVIREO_META_OBJECT(ZVireoFrame, ZVireoPane, kFrameInfo, zvNone, zvNone, zvNone)
ZVIREO_META_OBJECT(ZVireoPage, ZVireoPane, kPageInfo, zvNone, kPageMethods, kPageProperties)
ZVIREO_META_OBJECT(ZVireoGroupBox, ZVireoFrame, kGroupInfo, zvNone, kGroupMethods, kGroupProperties)
ZVIREO_META_OBJECT(ZVireoToolBar, ZVireoPane, kToolBarInfo, kToolBarEnums, kToolBarMethods, kToolBarProperties)
ZVIREO_META_OBJECT(ZVireoToolSeparator, ZVireoControl, kSeparatorInfo, zvNone, kSeparatorMethods,
                   kSeparatorProperties)
ZVIREO_META_OBJECT(ZVireoScrollView, ZVireoPane, kScrollViewInfo, zvNone, zvNone, zvNone)

// ---------------------------------------------------------------------------
// Pane

ZVireoPane::ZVireoPane(ZVireoItem *parent) : ZVireoControl(parent)
{
    // All buttons are accepted so that mousePressEvent() gets every press and can stop it there.
    setAcceptedMouseButtons(ZVireo::AllButtons);
    auto *content = new ZVireoItem;
    content->setParent(this);
    content->setObjectName("paneContent");
    // Remembered so that contentItemChange() can tell the pane's own item from one supplied by the
    // document and delete only the former.
    m_defaultContent = content;
    setContentItem(content);
}

ZVireoPane::~ZVireoPane()
{
    // The callbacks capture this pane, so they are cut before its members go.
    zvDisconnectAll(m_parentConnections);
    zvDisconnectAll(m_childConnections);
}

void ZVireoPane::setContentWidth(double w)
{
    // Set even when the width equals the current one: from here on updateContentSize() leaves the
    // width alone until it is reset. Height has a flag of its own, so one can be fixed while the
    // other follows the content.
    m_contentWidthSet = true;
    zvAssign(this, m_contentWidth, w, ContentWidthChanged);
}

void ZVireoPane::resetContentWidth()
{
    m_contentWidthSet = false;
    // Computes the size at once; otherwise the old explicit value would stay until the content
    // next changed.
    updateContentSize();
}

void ZVireoPane::setContentHeight(double h)
{
    m_contentHeightSet = true;
    zvAssign(this, m_contentHeight, h, ContentHeightChanged);
}

void ZVireoPane::resetContentHeight()
{
    m_contentHeightSet = false;
    updateContentSize();
}

ZVariantList ZVireoPane::contentData() const
{
    ZVariantList out;
    // Returns the objects as declared, items or not, leaving out those whose pointer has become
    // null. contentChildren() differs: it lists the items now under the content parent, however
    // they got there.
    for (const auto &p : m_contentData)
        if (ZObject *o = p.data())
            out.push_back(ZVariant(o));
    return out;
}

void ZVireoPane::addContentObject(ZObject *o)
{
    // Only items get a parent here; other objects are merely kept in the list. The content parent
    // itself is skipped, as it cannot become its own child.
    if (auto *item = zobject_cast<ZVireoItem>(o)) {
        if (ZVireoItem *cp = contentParent(); cp && item != cp)
            item->setParentItem(cp);
    }
}

void ZVireoPane::setContentData(const ZVariantList &objects)
{
    std::vector<ZObject *> next;
    // Nulls and the pane itself are dropped from the new list.
    for (const ZVariant &v : objects)
        if (ZObject *o = v.toObject(); o && o != this)
            next.push_back(o);
    // Objects missing from the new list lose their visual parent, but only while they are still
    // under the content parent. An item moved elsewhere in the meantime is left there.
    for (const auto &p : m_contentData) {
        ZObject *o = p.data();
        if (o && std::find(next.begin(), next.end(), o) == next.end())
            if (auto *item = zobject_cast<ZVireoItem>(o); item && item->parentItem() == contentParent())
                item->setParentItem(nullptr);
    }
    std::vector<ZPointer<ZObject>> old = std::move(m_contentData);
    m_contentData.clear();
    for (ZObject *o : next) {
        // Objects already in the old list keep their place and are not parented again, so an item
        // moved elsewhere on purpose is not pulled back. Going from [a, b] to [b, c] detaches a,
        // leaves b alone and adds c.
        const bool had = std::any_of(old.begin(), old.end(), [o](const ZPointer<ZObject> &p) { return p.data() == o; });
        m_contentData.emplace_back(o);
        if (!had)
            addContentObject(o);
    }
    zvNotify(this, ContentChildrenChanged);
}

ZVariantList ZVireoPane::contentChildren() const
{
    ZVariantList out;
    if (ZVireoItem *cp = contentParent())
        for (ZVireoItem *c : cp->childItems())
            out.push_back(ZVariant(static_cast<ZObject *>(c)));
    return out;
}

ZVireoItem *ZVireoPane::contentParent() const
{
    // Overridable: children may belong in an item other than the content item, so code here that
    // needs their parent asks this method.
    return contentItem();
}

void ZVireoPane::contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem)
{
    ZVireoControl::contentItemChange(newItem, oldItem);
    // The declared children move to the new content parent.
    if (oldItem) {
        // Must run before the old item is deleted below, so that the children are out of it by
        // then.
        for (const auto &p : m_contentData)
            if (auto *item = zobject_cast<ZVireoItem>(p.data()); item && item->parentItem() == oldItem)
                addContentObject(item);
    }
    // Only the item made by the constructor is deleted. The pointer is cleared first, so the
    // member never refers to an item being destroyed.
    if (oldItem && oldItem == m_defaultContent.data()) {
        m_defaultContent.clear();
        delete oldItem;
    }
    // Watches are moved to the new item before the size is computed, and the signal comes last,
    // when both are settled.
    watchContentParent();
    updateContentSize();
    zvNotify(this, ContentChildrenChanged);
}

void ZVireoPane::watchContentParent()
{
    zvDisconnectAll(m_parentConnections);
    zvDisconnectAll(m_childConnections);
    // Forgetting the child makes the next updateContentSize() see a difference and connect to it
    // again; without this its size changes would go unnoticed, as its connections were just cut.
    m_watchedChild.clear();
    ZVireoItem *cp = contentParent();
    m_watchedParent = cp;
    auto update = [this] { updateContentSize(); };
    // Two items are watched: the content item for its implicit size, the content parent for its
    // list of children. In a plain pane they are the same item.
    if (ZVireoItem *c = contentItem()) {
        m_parentConnections.push_back(zvWatch(c, ZVireoItem::ImplicitWidthChanged, this, update));
        m_parentConnections.push_back(zvWatch(c, ZVireoItem::ImplicitHeightChanged, this, update));
    }
    if (cp)
        m_parentConnections.push_back(zvWatch(cp, ZVireoItem::ChildrenChanged, this, [this] {
            updateContentSize();
            zvNotify(this, ContentChildrenChanged);
        }));
}

void ZVireoPane::updateContentSize()
{
    ZVireoItem *c = contentItem();
    ZVireoItem *cp = contentParent();
    ZVireoItem *single = cp && cp->childItems().size() == 1 ? cp->childItems().front() : nullptr;
    // The watch follows the lone child: when a second one is added it is dropped, and when one is
    // left again that one is watched. The comparison avoids reconnecting on every size update.
    if (single != m_watchedChild.data()) {
        zvDisconnectAll(m_childConnections);
        m_watchedChild = single;
        if (single) {
            auto update = [this] { updateContentSize(); };
            m_childConnections.push_back(zvWatch(single, ZVireoItem::ImplicitWidthChanged, this, update));
            m_childConnections.push_back(zvWatch(single, ZVireoItem::ImplicitHeightChanged, this, update));
        }
    }
    // Each axis falls back separately. A content item with implicit size 0 by 40 and a lone child
    // of 120 by 30 give 120 by 40.
    double w = c ? c->implicitWidth() : 0, h = c ? c->implicitHeight() : 0;
    if (w == 0 && single)
        w = single->implicitWidth();
    if (h == 0 && single)
        h = single->implicitHeight();
    // An explicit size is kept; only axes without one follow the content.
    if (!m_contentWidthSet)
        zvAssign(this, m_contentWidth, w, ContentWidthChanged);
    if (!m_contentHeightSet)
        zvAssign(this, m_contentHeight, h, ContentHeightChanged);
}

void ZVireoPane::mousePressEvent(ZVireoPointerEvent *event)
{
    // Taken and dropped: a press on a pane does not reach what lies below it.
    event->accepted = true;
}

// ---------------------------------------------------------------------------
// Frame

ZVireoFrame::ZVireoFrame(ZVireoItem *parent) : ZVireoPane(parent) {}

// ---------------------------------------------------------------------------
// Page

ZVireoPage::ZVireoPage(ZVireoItem *parent) : ZVireoPane(parent) {}

ZVireoPage::~ZVireoPage()
{
    // These callbacks also capture the page, so they are cut here.
    zvDisconnectAll(m_headerConnections);
    zvDisconnectAll(m_footerConnections);
}

void ZVireoPage::setTitle(const std::string &t)
{
    zvAssign(this, m_title, t, TitleChanged);
}

// Shared by header and footer: the slot and connections passed in decide which bar is replaced,
// and isHeader picks the matching placement, hook and signal. The three must belong to the same
// bar.
void ZVireoPage::setBar(ZPointer<ZVireoItem> &slot, std::vector<ZConnection> &connections, ZVireoItem *item,
                        bool isHeader)
{
    ZVireoItem *old = slot.data();
    if (old == item || item == this)
        return;
    // The previous bar is detached only if the page is still its parent.
    if (old && old->parentItem() == this)
        old->setParentItem(nullptr);
    zvDisconnectAll(connections);
    slot = item;
    (isHeader ? m_headerPlacement : m_footerPlacement).reset();
    if (item) {
        if (item->parentItem() != this)
            item->setParentItem(this);
        // Implicit size and visibility affect both the reported implicit sizes and the layout, so
        // both are refreshed.
        auto update = [this] {
            updateImplicitBars();
            polish();
        };
        connections.push_back(zvWatch(item, ZVireoItem::ImplicitWidthChanged, this, update));
        connections.push_back(zvWatch(item, ZVireoItem::ImplicitHeightChanged, this, update));
        connections.push_back(zvWatch(item, ZVireoItem::VisibleChanged, this, update));
        // The actual height matters only to the layout, through headerSpace(), footerSpace() and
        // the footer's y, so the implicit sizes are not recomputed.
        connections.push_back(zvWatch(item, ZVireoItem::HeightChanged, this, [this] { polish(); }));
    }
    // Done before the hook and the signal, so both find the new implicit sizes.
    updateImplicitBars();
    if (isHeader) {
        headerChange(item, old);
        zvNotify(this, HeaderChanged);
    } else {
        footerChange(item, old);
        zvNotify(this, FooterChanged);
    }
    polish();
}

void ZVireoPage::setHeader(ZVireoItem *item)
{
    setBar(m_header, m_headerConnections, item, true);
}

void ZVireoPage::setFooter(ZVireoItem *item)
{
    setBar(m_footer, m_footerConnections, item, false);
}

// Empty hooks, called by setBar() with the new and the old item before the changed signal;
// subclasses may override them.
void ZVireoPage::headerChange(ZVireoItem *, ZVireoItem *) {}
void ZVireoPage::footerChange(ZVireoItem *, ZVireoItem *) {}

void ZVireoPage::updateImplicitBars()
{
    ZVireoItem *h = m_header.data();
    ZVireoItem *f = m_footer.data();
    // A missing or hidden bar counts as 0 in both directions, so hiding the header gives its
    // implicit space back without removing it.
    const bool hv = h && h->explicitVisible();
    const bool fv = f && f->explicitVisible();
    zvAssign(this, m_ihw, hv ? h->implicitWidth() : 0.0, ImplicitHeaderWidthChanged);
    zvAssign(this, m_ihh, hv ? h->implicitHeight() : 0.0, ImplicitHeaderHeightChanged);
    zvAssign(this, m_ifw, fv ? f->implicitWidth() : 0.0, ImplicitFooterWidthChanged);
    zvAssign(this, m_ifh, fv ? f->implicitHeight() : 0.0, ImplicitFooterHeightChanged);
}

// Spacing is added only along with a bar that takes up height: 40 high with spacing 6 gives 46,
// while a bar of height 0 gives 0 and not 6.
double ZVireoPage::headerSpace() const
{
    ZVireoItem *h = m_header.data();
    if (!h || !h->explicitVisible() || h->height() <= 0)
        return 0;
    return h->height() + spacing();
}

double ZVireoPage::footerSpace() const
{
    ZVireoItem *f = m_footer.data();
    if (!f || !f->explicitVisible() || f->height() <= 0)
        return 0;
    return f->height() + spacing();
}

ZVireoRect ZVireoPage::contentRect() const
{
    const double top = headerSpace();
    const double bottom = footerSpace();
    // Bars take height only. With 300 available, 46 for the header and 36 for the footer, 218 is
    // left for the content; bars taller than the page leave 0 and not a negative height.
    return {leftPadding(), topPadding() + top, availableWidth(), std::max(0.0, availableHeight() - top - bottom)};
}

void ZVireoPage::relayout()
{
    // Bars span the full page width and ignore its padding. Their height is not set here, so it
    // stays their own. A bar moved to another parent is not placed.
    if (ZVireoItem *h = m_header.data(); h && h->parentItem() == this) {
        m_headerPlacement.placeMember(h, ZVireoPlacement::X, 0);
        m_headerPlacement.placeMember(h, ZVireoPlacement::Y, 0);
        m_headerPlacement.placeMember(h, ZVireoPlacement::Width, width());
    }
    if (ZVireoItem *f = m_footer.data(); f && f->parentItem() == this) {
        m_footerPlacement.placeMember(f, ZVireoPlacement::X, 0);
        // Keeps the footer on the bottom edge: a page 400 high with a footer of 50 puts it at 350.
        // If the new width then alters its height, the HeightChanged watch calls polish() again.
        m_footerPlacement.placeMember(f, ZVireoPlacement::Y, height() - f->height());
        m_footerPlacement.placeMember(f, ZVireoPlacement::Width, width());
    }
    // Runs last because contentRect() reads the bars' heights, which the widths just given may
    // have changed.
    ZVireoPane::relayout();
}

// ---------------------------------------------------------------------------
// GroupBox

ZVireoGroupBox::ZVireoGroupBox(ZVireoItem *parent) : ZVireoFrame(parent) {}

ZVireoGroupBox::~ZVireoGroupBox()
{
    zvDisconnectAll(m_labelConnections);
}

void ZVireoGroupBox::setTitle(const std::string &t)
{
    zvAssign(this, m_title, t, TitleChanged);
}

// Takes over the label like a page bar, but only its implicit size is tracked: the label is not
// positioned here, and hiding it does not set its reported size to 0.
void ZVireoGroupBox::setLabel(ZVireoItem *item)
{
    ZVireoItem *old = m_label.data();
    if (old == item || item == this)
        return;
    if (old && old->parentItem() == this)
        old->setParentItem(nullptr);
    zvDisconnectAll(m_labelConnections);
    m_label = item;
    if (item) {
        if (item->parentItem() != this)
            item->setParentItem(this);
        auto update = [this] { updateImplicitLabelSize(); };
        m_labelConnections.push_back(zvWatch(item, ZVireoItem::ImplicitWidthChanged, this, update));
        m_labelConnections.push_back(zvWatch(item, ZVireoItem::ImplicitHeightChanged, this, update));
    }
    // The sizes come first, so a LabelChanged handler reads those of the new label, or 0 when it
    // was cleared.
    updateImplicitLabelSize();
    zvNotify(this, LabelChanged);
}

void ZVireoGroupBox::updateImplicitLabelSize()
{
    ZVireoItem *l = m_label.data();
    zvAssign(this, m_ilw, l ? l->implicitWidth() : 0.0, ImplicitLabelWidthChanged);
    zvAssign(this, m_ilh, l ? l->implicitHeight() : 0.0, ImplicitLabelHeightChanged);
}

// ---------------------------------------------------------------------------
// ToolBar, ToolSeparator

ZVireoToolBar::ZVireoToolBar(ZVireoItem *parent) : ZVireoPane(parent) {}

bool ZVireoToolBar::setPosition(Position p)
{
    // Any other value is refused with a message naming the valid ones, and the stored position is
    // kept.
    if (p != Header && p != Footer)
        return zvRefuse(this, "position", p, "Header 0, Footer 1");
    zvAssign(this, m_position, p, PositionChanged);
    return true;
}

ZVireoToolSeparator::ZVireoToolSeparator(ZVireoItem *parent) : ZVireoControl(parent) {}

bool ZVireoToolSeparator::setOrientation(int o)
{
    if (o != 1 && o != 2)
        return zvRefuse(this, "orientation", o, "Zu.Horizontal 1, Zu.Vertical 2");
    // Setting the current value again succeeds without any signal.
    if (m_orientation == o)
        return true;
    m_orientation = o;
    // Only two values exist, so a change always flips vertical and horizontal together; all three
    // signals follow the assignment.
    zvNotify(this, OrientationChanged);
    zvNotify(this, VerticalChanged);
    zvNotify(this, HorizontalChanged);
    return true;
}

// ---------------------------------------------------------------------------
// ScrollView

ZVireoScrollView::ZVireoScrollView(ZVireoItem *parent) : ZVireoPane(parent)
{
    auto *f = new ZVireoFlickable;
    f->setParent(this);
    f->setObjectName("scrollViewFlickable");
    // Replaces the content item made by the pane's constructor, which contentItemChange() then
    // deletes.
    setContentItem(f);
}

ZVireoScrollView::~ZVireoScrollView()
{
    zvDisconnectAll(m_flickableConnections);
}

// Null when the document has set a content item of another kind; callers then treat the view as a
// plain pane.
ZVireoFlickable *ZVireoScrollView::flickable() const
{
    return zobject_cast<ZVireoFlickable>(contentItem());
}

// Children go into the flickable's inner item, so they move with its content instead of sitting on
// the viewport.
ZVireoItem *ZVireoScrollView::contentParent() const
{
    if (ZVireoFlickable *f = flickable())
        return f->contentItem();
    return contentItem();
}

void ZVireoScrollView::contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem)
{
    ZVireoPane::contentItemChange(newItem, oldItem);
    // The new content item may be another flickable that has not been given the content size yet.
    syncFlickable();
}

void ZVireoScrollView::updateContentSize()
{
    ZVireoPane::updateContentSize();
    // Runs after the pane has settled the size, so the flickable gets the current values, explicit
    // or derived.
    syncFlickable();
}

void ZVireoScrollView::syncFlickable()
{
    // Does nothing when the content item is not a flickable.
    if (ZVireoFlickable *f = flickable()) {
        f->setContentWidth(contentWidth());
        f->setContentHeight(contentHeight());
    }
}
