// ZVireoAttachedPropertyPropagator: the base of attached objects whose values flow
// down the object tree (a window's style object to its items' style objects, and
// on to their children).
//
// Each propagator is attached to an object, its attachee, which is also its parent
// (the attachee owns it). Its attached parent is the attached object of the same
// class on the nearest ancestor of the attachee; its attached children are those
// that found it as theirs. The tree is kept linked when objects come and go:
//  - a new propagator links under the nearest ancestor's one and adopts the
//    propagators below its attachee that were linked above it;
//  - when a propagator is destroyed, its children are re-linked to the nearest
//    remaining ancestor (never left pointing at it);
//  - when an object moves in the tree, reparented() re-links the propagators of its
//    subtree.
// Every change of the attached parent calls the parent-change hook.
#pragma once

#include <zobject.h>

#include <vector>

class ZVireoAttachedPropertyPropagator : public ZObject {
    Z_OBJECT
public:
    explicit ZVireoAttachedPropertyPropagator(ZObject *attachee = nullptr);
    ~ZVireoAttachedPropertyPropagator() override;

    ZVireoAttachedPropertyPropagator *attachedParent() const { return m_attachedParent; }
    // A snapshot of the attached children, in the order they were linked.
    std::vector<ZVireoAttachedPropertyPropagator *> attachedChildren() const
    {
        return m_children.empty == 0 ? m_children.entries : liveChildren();
    }
    // Whether any attached child is linked, and the children appended to `out` in
    // link order: what a walk down the tree needs without a list of its own.
    bool hasAttachedChildren() const { return m_children.entries.size() > m_children.empty; }
    void appendAttachedChildren(std::vector<ZVireoAttachedPropertyPropagator *> &out) const;
    // The object this propagator is attached to.
    ZObject *attachedObject() const { return parent(); }

    // How the tree is walked upwards: the ancestor of an object. The default is
    // the object's parent; the scene installs one that follows visual parents,
    // popups' parent items and windows.
    using AncestorFunction = ZObject *(*)(const ZObject *object);
    static void setAncestorFunction(AncestorFunction fn);
    static ZObject *ancestorOf(const ZObject *object);

    // How the tree is walked downwards, so that linking looks only at the subtree
    // that moved or was attached to. `ChildrenFunction` appends the objects that may
    // have `object` as their ancestor (the walk keeps those whose ancestor it is);
    // `WalkedChildFunction` tells whether `child` is among those `ancestor`'s
    // children function lists. Propagators below a step the children function does
    // not list (an ancestor given by a scene hook) are kept apart and checked on
    // every move. The default lists an object's children.
    using ChildrenFunction = void (*)(const ZObject *object, std::vector<ZObject *> &out);
    using WalkedChildFunction = bool (*)(const ZObject *child, const ZObject *ancestor);
    static void setDescendantFunctions(ChildrenFunction children, WalkedChildFunction walked);

    // The scene calls this after `object` moved to another place in the tree.
    static void reparented(ZObject *object);

protected:
    // Links the object into the tree. Called once by subclasses at the end of
    // their constructor, when the object is fully set up.
    void initialize();
    // The parent-change hook; the base does nothing.
    virtual void attachedParentChange(ZVireoAttachedPropertyPropagator *newParent,
                                      ZVireoAttachedPropertyPropagator *oldParent);

private:
    ZVireoAttachedPropertyPropagator *findAttachedParent() const;
    void setAttachedParent(ZVireoAttachedPropertyPropagator *parent, bool callHook = true);
    bool isAncestorOfAttachee(const ZVireoAttachedPropertyPropagator *other) const;

    std::vector<ZVireoAttachedPropertyPropagator *> liveChildren() const;
    void unlinkFromSiblings();
    void linkLast(ZVireoAttachedPropertyPropagator *parent);
    void updateUnlisted();

    ZVireoAttachedPropertyPropagator *m_attachedParent = nullptr;
    // The attached children in link order. Unlinking one empties its entry (constant
    // time); the list is compacted once half of it is empty. m_index is this
    // propagator's entry in its parent's list (or in the roots); m_linkOrder numbers
    // the links.
    struct ChildList {
        std::vector<ZVireoAttachedPropertyPropagator *> entries;
        std::size_t empty = 0;
    };
    static ChildList &rootList();
    ChildList m_children;
    std::size_t m_index = 0;
    unsigned long long m_linkOrder = 0;
    bool m_initialized = false;
    bool m_unlinking = false;
    bool m_unlisted = false;  // below a step the children function does not list
    bool m_marked = false;    // found already in the walk under way
};
