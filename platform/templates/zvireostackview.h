// T.StackView: a stack of pages, the top one shown.
//
// push(item[, properties]) puts a page on top, pop([item]) removes the top page (or
// every page above `item`), replace(item[, properties]) swaps the top page, clear()
// empties the stack. A page is an item (used as it is), a component or a document
// URL (created for the stack, and destroyed when it leaves it); `properties` (a map)
// are the initial properties of a created page or written on a given item. Pages are
// children of the view at x 0, y 0, sized to the view (where they set no size of their
// own).
// Every push, pop and replace after the first page runs the matching pair of
// transitions: `pushEnter` on the page that comes and `pushExit` on the page that goes
// (pop: popEnter on the page below, popExit on the popped one; replace: replaceEnter,
// replaceExit). Animations that name no target act on that page; their values are
// taken when the transition starts. The page that goes is hidden (or destroyed) when
// its transition ended; `busy` is true while transitions run. An operation while
// transitions run first completes them. The first page (`initialItem`, or the first
// push into an empty stack) comes without a transition.
#pragma once

#include "zvireocontrol.h"

#include <vector>

class ZVireoTransition;

class ZVireoStackView : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int {
        DepthChanged,
        CurrentItemChanged,
        BusyChanged,
        EmptyChanged,
        InitialItemChanged,
        PopEnterChanged,
        PopExitChanged,
        PushEnterChanged,
        PushExitChanged,
        ReplaceEnterChanged,
        ReplaceExitChanged,
    };
    ZVIREO_SIGNALS
    explicit ZVireoStackView(ZVireoItem *parent = nullptr);
    ~ZVireoStackView() override;

    int depth() const { return static_cast<int>(m_pages.size()); }
    ZVireoItem *currentItem() const;
    bool isBusy() const { return m_running > 0 && m_busyAnnounced; }
    bool isEmpty() const { return m_pages.empty(); }
    ZVariant initialItem() const { return m_initialItem; }
    void setInitialItem(const ZVariant &item);

    ZVireoTransition *popEnter() const { return transition(0); }
    void setPopEnter(ZVireoTransition *t) { setTransition(0, t); }
    ZVireoTransition *popExit() const { return transition(1); }
    void setPopExit(ZVireoTransition *t) { setTransition(1, t); }
    ZVireoTransition *pushEnter() const { return transition(2); }
    void setPushEnter(ZVireoTransition *t) { setTransition(2, t); }
    ZVireoTransition *pushExit() const { return transition(3); }
    void setPushExit(ZVireoTransition *t) { setTransition(3, t); }
    ZVireoTransition *replaceEnter() const { return transition(4); }
    void setReplaceEnter(ZVireoTransition *t) { setTransition(4, t); }
    ZVireoTransition *replaceExit() const { return transition(5); }
    void setReplaceExit(ZVireoTransition *t) { setTransition(5, t); }

    ZObject *push(const ZVariant &item, const ZVariant &properties);
    ZObject *pushItem(const ZVariant &item) { return push(item, ZVariant()); }
    ZObject *pop(const ZVariant &item);
    ZObject *popTop() { return pop(ZVariant()); }
    ZObject *replace(const ZVariant &item, const ZVariant &properties);
    ZObject *replaceItem(const ZVariant &item) { return replace(item, ZVariant()); }
    void clear();
    ZObject *get(int index) const;

    void componentComplete() override;

protected:
    void relayout() override;

private:
    struct Page {
        ZPointer<ZVireoItem> item;
        bool owned = false;
        ZVireoPlacement placement;
    };
    ZVireoTransition *transition(int i) const;
    void setTransition(int i, ZVireoTransition *t);
    bool makePage(const ZVariant &item, const ZVariant &properties, Page *out);
    void showPage(Page &p);
    void run(int enterIndex, int exitIndex, ZVireoItem *entering, ZVireoItem *leaving, Page leavingPage, bool dropLeaving);
    void finishRuns();
    void retire(Page &p, bool drop);
    void changed(int oldDepth, ZVireoItem *oldCurrent);

    std::vector<Page> m_pages;
    ZVariant m_initialItem;
    ZPointer<ZObject> m_transitions[6];
    int m_running = 0;
    struct Leaving {
        Page page;
        bool drop;
    };
    std::vector<Leaving> m_leaving;
    std::vector<ZPointer<ZObject>> m_runningTransitions;
    int m_generation = 0;
    bool m_busyAnnounced = false;
};
