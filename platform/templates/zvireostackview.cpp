/*
 * Keeps a stack of pages and moves between them with pairs of transitions. push(), pop() and
 * replace() take the same route: finishRuns() ends what still runs, m_pages is changed, showPage()
 * brings the new top forward, run() starts the transitions where a page goes, and changed()
 * announces what differs. A page that goes waits in m_leaving until the last transition has ended;
 * retire() then hides, unparents or deletes it.
 */
#include "zvireostackview.h"

#include "zvireotemplateshelpers.h"

#include <zglobal.h>
#include <zmlengine.h>
#include <zvireostates.h>

#include <algorithm>

namespace {
using SV = ZVireoStackView;
// The signals must come first and in the order of the Signal enum, because an enumerator becomes a
// method index by being added to the class's method offset.
constexpr ZMetaMethodData kMethods[] = {
    zvSignal("depthChanged()"),
    zvSignal("currentItemChanged()"),
    zvSignal("busyChanged()"),
    zvSignal("emptyChanged()"),
    zvSignal("initialItemChanged()"),
    zvSignal("popEnterChanged()"),
    zvSignal("popExitChanged()"),
    zvSignal("pushEnterChanged()"),
    zvSignal("pushExitChanged()"),
    zvSignal("replaceEnterChanged()"),
    zvSignal("replaceExitChanged()"),
    zvMethod<&SV::pushItem>("push(ZVariant)", "item", "ZObject*"),
    zvMethod<&SV::push>("push(ZVariant,ZVariant)", "item,properties", "ZObject*"),
    zvMethod<&SV::popTop>("pop()", "", "ZObject*"),
    zvMethod<&SV::pop>("pop(ZVariant)", "item", "ZObject*"),
    zvMethod<&SV::replaceItem>("replace(ZVariant)", "item", "ZObject*"),
    zvMethod<&SV::replace>("replace(ZVariant,ZVariant)", "item,properties", "ZObject*"),
    zvMethod<&SV::clear>("clear()"),
    zvMethod<&SV::get>("get(int)", "index", "ZObject*"),
};
constexpr ZMetaPropertyData kProperties[] = {
    zvProperty<&SV::depth>("depth", SV::DepthChanged),
    zvProperty<&SV::currentItem>("currentItem", SV::CurrentItemChanged, "ZVireoItem*"),
    zvProperty<&SV::isBusy>("busy", SV::BusyChanged),
    zvProperty<&SV::isEmpty>("empty", SV::EmptyChanged),
    zvProperty<&SV::initialItem, &SV::setInitialItem>("initialItem", SV::InitialItemChanged),
    zvProperty<&SV::popEnter, &SV::setPopEnter>("popEnter", SV::PopEnterChanged, "ZVireoTransition*"),
    zvProperty<&SV::popExit, &SV::setPopExit>("popExit", SV::PopExitChanged, "ZVireoTransition*"),
    zvProperty<&SV::pushEnter, &SV::setPushEnter>("pushEnter", SV::PushEnterChanged, "ZVireoTransition*"),
    zvProperty<&SV::pushExit, &SV::setPushExit>("pushExit", SV::PushExitChanged, "ZVireoTransition*"),
    zvProperty<&SV::replaceEnter, &SV::setReplaceEnter>("replaceEnter", SV::ReplaceEnterChanged,
                                                        "ZVireoTransition*"),
    zvProperty<&SV::replaceExit, &SV::setReplaceExit>("replaceExit", SV::ReplaceExitChanged, "ZVireoTransition*"),
};
constexpr ZClassInfoData kInfo[] = {{"ZML.Element", "StackView"}};

// Indexes into m_transitions, in the order of the signals from PopEnterChanged on: setTransition()
// adds the slot to that signal, so PushExit (3) gives 5 + 3 = 8, PushExitChanged. The accessors in
// the class use the plain numbers 0 to 5 for the same slots.
enum TransitionSlot { PopEnter, PopExit, PushEnter, PushExit, ReplaceEnter, ReplaceExit };
}  // namespace

ZVIREO_META_OBJECT(ZVireoStackView, ZVireoControl, kInfo, zvNone, kMethods, kProperties)

ZVireoStackView::ZVireoStackView(ZVireoItem *parent) : ZVireoControl(parent) {}

ZVireoStackView::~ZVireoStackView()
{
    // A stopped transition may still report its end. With the generation changed, its callback
    // returns before it touches pages that are being deleted here.
    ++m_generation;
    for (auto &t : m_runningTransitions)
        if (auto *tr = zobject_cast<ZVireoTransition>(t.data()))
            tr->stop();
    // A page on its way out after pop or replace is no longer in m_pages, so both lists need a
    // pass. Given items are left to their owner.
    for (Leaving &l : m_leaving)
        if (l.drop && l.page.owned)
            delete l.page.item.data();
    for (Page &p : m_pages)
        if (p.owned)
            delete p.item.data();
}

ZVireoTransition *ZVireoStackView::transition(int i) const
{
    return zobject_cast<ZVireoTransition>(m_transitions[i].data());
}

void ZVireoStackView::setTransition(int i, ZVireoTransition *t)
{
    if (m_transitions[i].data() == t)
        return;
    m_transitions[i] = t;
    zvNotify(this, static_cast<Signal>(PopEnterChanged + i));
}

ZVireoItem *ZVireoStackView::currentItem() const
{
    return m_pages.empty() ? nullptr : m_pages.back().item.data();
}

ZObject *ZVireoStackView::get(int index) const
{
    if (index < 0 || index >= depth())
        return nullptr;
    return m_pages[static_cast<std::size_t>(index)].item.data();
}

void ZVireoStackView::setInitialItem(const ZVariant &item)
{
    m_initialItem = item;
    zvNotify(this, InitialItemChanged);
    // Before completion the value is only stored, and componentComplete() pushes it. Later it is
    // pushed at once, but only into an empty stack: existing pages are not replaced.
    if (isComponentComplete() && m_pages.empty() && item.isValid() && !item.isNull())
        push(item, ZVariant());
}

void ZVireoStackView::componentComplete()
{
    ZVireoControl::componentComplete();
    if (m_pages.empty() && m_initialItem.isValid() && !m_initialItem.isNull())
        push(m_initialItem, ZVariant());
}

// Fills `out` from an item (used as it is), a component (instantiated) or a string or URL (loaded
// as a component first). Other values end in a warning and false, and the callers then return
// before they change the stack.
bool ZVireoStackView::makePage(const ZVariant &item, const ZVariant &properties, Page *out)
{
    const ZVariantMap props = properties.holds<std::shared_ptr<ZVariantMap>>() ? properties.toMap() : ZVariantMap();
    ZZmlComponent *component = nullptr;
    if (ZObject *o = item.toObject()) {
        if (auto *page = zobject_cast<ZVireoItem>(o)) {
            for (const auto &[name, value] : props)
                zmlSetProperty(page, name, value);
            out->item = page;
            out->owned = false;
            return true;
        }
        component = zobject_cast<ZZmlComponent>(o);
    } else if (item.holds<ZString>() || item.holds<ZVariantUrl>()) {
        ZZmlEngine *engine = ZZmlEngine::engineOf(this);
        if (!engine) {
            zmlWarning(this, "StackView: cannot load " + item.urlText() + " outside an engine");
            return false;
        }
        component = engine->loadComponent(item.urlText());
        if (component && !component->isReady()) {
            zmlWarning(this, "StackView: cannot load " + item.urlText() + ": " + component->errorString());
            return false;
        }
    }
    if (!component) {
        zmlWarning(this, std::string("StackView: cannot push ") + (item.isUndefined() ? "undefined" : item.typeName()) +
                             " (an item, a component or a URL is needed)");
        return false;
    }
    ZObject *made = component->create(this, props);
    auto *page = zobject_cast<ZVireoItem>(made);
    if (!page) {
        if (made)
            zmlWarning(this, "StackView: a page must be an item");
        delete made;
        return false;
    }
    out->item = page;
    out->owned = true;
    return true;
}

void ZVireoStackView::showPage(Page &p)
{
    ZVireoItem *item = p.item.data();
    if (!item)
        return;
    if (item->parentItem() != this)
        item->setParentItem(this);
    item->stackAfter(childItems().back());
    item->setVisible(true);
    p.placement.placeMember(item, ZVireoPlacement::Width, width());
    p.placement.placeMember(item, ZVireoPlacement::Height, height());
}

// With `drop` false, as for the page below a push, the page is only hidden. With `drop` true an
// owned page is deleted, while a given item is hidden and loses its parent, unless it has been
// moved to another parent meanwhile.
void ZVireoStackView::retire(Page &p, bool drop)
{
    ZVireoItem *item = p.item.data();
    if (!item)
        return;
    if (drop && p.owned) {
        p.item.clear();
        delete item;
        return;
    }
    item->setVisible(false);
    if (drop && item->parentItem() == this)
        item->setParentItem(nullptr);
}

// Starts both transitions and leaves the clean-up to the callback that comes last. m_running
// counts started transitions plus one hold for this function: with two transitions it rises to 3,
// the closing done(true) makes it 2, and their ends bring it to 0. With no transition set it falls
// from 1 to 0 at once, so the page is retired before run() returns.
void ZVireoStackView::run(int enterIndex, int exitIndex, ZVireoItem *entering, ZVireoItem *leaving,
                          Page leavingPage, bool dropLeaving)
{
    const bool wasBusy = isBusy();
    m_leaving.push_back({std::move(leavingPage), dropLeaving});
    const int generation = m_generation;
    ZPointer<ZObject> self(this);
    // The callback may come when the view is gone or while it is being destroyed: the weak pointer
    // covers the first case, the generation the second.
    auto done = [self, generation](bool) {
        auto *view = static_cast<ZVireoStackView *>(self.data());
        if (!view || view->m_generation != generation)
            return;
        if (--view->m_running > 0)
            return;
        // Moved out first, because retiring a page can run handlers that push or pop again and so
        // add to m_leaving.
        auto leavingPages = std::move(view->m_leaving);
        view->m_leaving.clear();
        view->m_runningTransitions.clear();
        for (Leaving &l : leavingPages)
            view->retire(l.page, l.drop);
        if (view->m_busyAnnounced) {
            view->m_busyAnnounced = false;
            zvNotify(view, BusyChanged);
        }
    };
    // The count stays above 0 until both transitions have started.
    ++m_running;
    const struct {
        ZVireoTransition *t;
        ZVireoItem *target;
    } runs[] = {{transition(exitIndex), leaving}, {transition(enterIndex), entering}};
    for (const auto &r : runs) {
        if (!r.t || !r.target)
            continue;
        ++m_running;
        m_runningTransitions.emplace_back(r.t);
        std::vector<ZVireoAnimationAction> actions;
        r.t->start(actions, r.target, done);
    }
    // A count above the hold means a transition is still running. Transitions that ended inside
    // start() do not make the view busy.
    if (!wasBusy && m_running > 1) {
        m_busyAnnounced = true;
        zvNotify(this, BusyChanged);
    }
    done(true);
}

void ZVireoStackView::finishRuns()
{
    if (!isBusy())
        return;
    // The last callback clears m_runningTransitions, so the loop has to walk a copy.
    const auto running = m_runningTransitions;
    for (const auto &t : running)
        if (auto *tr = zobject_cast<ZVireoTransition>(t.data()))
            tr->complete();
}

// Compares the state before an operation with the present one, so a replace announces the current
// item but not the depth. oldCurrent may already be deleted: compare it, never dereference it.
void ZVireoStackView::changed(int oldDepth, ZVireoItem *oldCurrent)
{
    if (oldDepth != depth())
        zvNotify(this, DepthChanged);
    if ((oldDepth == 0) != isEmpty())
        zvNotify(this, EmptyChanged);
    if (oldCurrent != currentItem())
        zvNotify(this, CurrentItemChanged);
}

ZObject *ZVireoStackView::push(const ZVariant &item, const ZVariant &properties)
{
    finishRuns();
    Page page;
    if (!makePage(item, properties, &page))
        return nullptr;
    const int oldDepth = depth();
    ZVireoItem *oldCurrent = currentItem();
    ZVireoItem *newItem = page.item.data();
    m_pages.push_back(page);
    showPage(m_pages.back());
    newItem->setPosition({0, 0});
    if (oldCurrent && isComponentComplete()) {
        Page staying = m_pages[m_pages.size() - 2];
        staying.owned = false;  // only hidden: it stays on the stack
        run(PushEnter, PushExit, newItem, oldCurrent, staying, false);
    } else if (oldCurrent) {
        oldCurrent->setVisible(false);
    }
    changed(oldDepth, oldCurrent);
    return newItem;
}

ZObject *ZVireoStackView::pop(const ZVariant &item)
{
    // The last page cannot be popped; only clear() empties the stack.
    if (m_pages.size() <= 1)
        return nullptr;
    finishRuns();
    std::size_t target = m_pages.size() - 2;
    if (ZObject *o = item.toObject()) {
        auto it = std::find_if(m_pages.begin(), m_pages.end(), [o](const Page &p) { return p.item.data() == o; });
        if (it == m_pages.end()) {
            zmlWarning(this, "StackView: pop() of an item that is not on the stack");
            return nullptr;
        }
        target = static_cast<std::size_t>(it - m_pages.begin());
        if (target == m_pages.size() - 1)
            return nullptr;
    }
    const int oldDepth = depth();
    ZVireoItem *oldCurrent = currentItem();
    // With five pages and the item at index 1 as target, index 4 is taken off here for the
    // transition, the loop below drops 3 and 2, and index 1 becomes the top.
    Page popped = m_pages.back();
    m_pages.pop_back();
    // Pages between the target and the top go at once.
    while (m_pages.size() > target + 1) {
        Page p = m_pages.back();
        m_pages.pop_back();
        retire(p, true);
    }
    Page &top = m_pages.back();
    showPage(top);
    ZVireoItem *poppedItem = popped.item.data();
    run(PopEnter, PopExit, top.item.data(), poppedItem, popped, true);
    changed(oldDepth, oldCurrent);
    return poppedItem;
}

ZObject *ZVireoStackView::replace(const ZVariant &item, const ZVariant &properties)
{
    if (m_pages.empty())
        return push(item, properties);
    finishRuns();
    // The new page is made before the old one is touched, so a failure leaves the stack's pages as
    // they were.
    Page page;
    if (!makePage(item, properties, &page))
        return nullptr;
    const int oldDepth = depth();
    ZVireoItem *oldCurrent = currentItem();
    Page old = m_pages.back();
    m_pages.back() = page;
    showPage(m_pages.back());
    ZVireoItem *newItem = page.item.data();
    newItem->setPosition({0, 0});
    run(ReplaceEnter, ReplaceExit, newItem, old.item.data(), old, true);
    changed(oldDepth, oldCurrent);
    return newItem;
}

void ZVireoStackView::clear()
{
    finishRuns();
    const int oldDepth = depth();
    ZVireoItem *oldCurrent = currentItem();
    // Emptied first, so handlers that run while pages go see an empty stack.
    auto pages = std::move(m_pages);
    m_pages.clear();
    for (Page &p : pages)
        retire(p, true);
    changed(oldDepth, oldCurrent);
}

void ZVireoStackView::relayout()
{
    ZVireoControl::relayout();
    // A popped or replaced page is no longer listed here, so it keeps its size while its
    // transition runs.
    for (Page &p : m_pages)
        if (ZVireoItem *item = p.item.data(); item && item->parentItem() == this) {
            p.placement.placeMember(item, ZVireoPlacement::Width, width());
            p.placement.placeMember(item, ZVireoPlacement::Height, height());
        }
}
