// Linking of attached propagators along the attachee tree.
#include <zvireoattachedpropertypropagator.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small object trees, attaches a Prop to some of the nodes and checks which parent and
// children each propagator ends up with. Prop overrides the parent-change hook to append a line to
// the shared g_hooks log, so a test sees the notifications as well as the final links. The log is
// global: each test clears it first, and those interested only in a later move or deletion clear
// it again after set-up.
std::vector<std::string> g_hooks;

class Prop : public ZVireoAttachedPropertyPropagator {
    Z_OBJECT
public:
    // initialize() is called from this body because the object is already a Prop here; a virtual
    // call made during the base constructor would not reach the override below.
    explicit Prop(ZObject *attachee) : ZVireoAttachedPropertyPropagator(attachee) { initialize(); }

protected:
    // Logs "object:old>new", although the new parent is the first parameter. A missing parent
    // prints as "-", so "button:->window" reads as button, from none, to window.
    void attachedParentChange(ZVireoAttachedPropertyPropagator *n, ZVireoAttachedPropertyPropagator *o) override
    {
        auto name = [](ZVireoAttachedPropertyPropagator *p) {
            return p ? p->attachedObject()->objectName() : std::string("-");
        };
        g_hooks.push_back(attachedObject()->objectName() + ":" + name(o) + ">" + name(n));
    }
};

ZObject *makeProp(ZObject *attachee)
{
    return new Prop(attachee);
}
// The cast holds because makeProp, the factory passed with Prop's own meta-object, creates nothing
// but Prop.
Prop *attach(ZObject *o)
{
    return static_cast<Prop *>(ZObject::attachedObject(o, &Prop::staticMetaObject, &makeProp, true));
}
ZObject *node(const char *name, ZObject *parent)
{
    auto *o = new ZObject(parent);
    o->setObjectName(name);
    return o;
}

}  // namespace

const ZMetaObject Prop::staticMetaObject = {
    "Prop", &ZVireoAttachedPropertyPropagator::staticMetaObject, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
    &Prop::zu_static_metacall,
};
Z_OBJECT_IMPL(Prop, ZVireoAttachedPropertyPropagator)
void Prop::zu_static_metacall(ZObject *, ZMetaCall, int, ZVariant **) {}

TEST(Propagator, LinksToNearestAncestorSkippingPlainObjects)
{
    g_hooks.clear();
    ZObject *window = node("window", nullptr);
    ZObject *pane = node("pane", window);
    ZObject *button = node("button", pane);
    Prop *pw = attach(window);
    Prop *pb = attach(button);
    EXPECT_EQ(pb->attachedParent(), pw);
    EXPECT_EQ(pw->attachedChildren(), (std::vector<ZVireoAttachedPropertyPropagator *>{pb}));
    // A single entry: attaching to window, which has no ancestor, changes no parent and so logs
    // nothing.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"button:->window"}));
    delete window;
}

TEST(Propagator, NewMiddleObjectAdoptsItsDescendantsInOrder)
{
    g_hooks.clear();
    ZObject *window = node("window", nullptr);
    ZObject *pane = node("pane", window);
    ZObject *a = node("a", pane);
    ZObject *b = node("b", pane);
    ZObject *other = node("other", window);
    // The attach order is a, other, b, then pane. Placing other between the two descendants shows
    // that pane takes only what lies below it and keeps a before b.
    Prop *pw = attach(window);
    Prop *pa = attach(a);
    Prop *po = attach(other);
    Prop *pbb = attach(b);
    Prop *pp = attach(pane);
    EXPECT_EQ(pa->attachedParent(), pp);
    EXPECT_EQ(pbb->attachedParent(), pp);
    EXPECT_EQ(po->attachedParent(), pw);
    EXPECT_EQ(pp->attachedChildren(), (std::vector<ZVireoAttachedPropertyPropagator *>{pa, pbb}));
    // Children are listed in the order they were linked, not in tree order: pane was created
    // before other, yet its propagator comes last.
    EXPECT_EQ(pw->attachedChildren(), (std::vector<ZVireoAttachedPropertyPropagator *>{po, pp}));
    delete window;
}

TEST(Propagator, DestroyedMiddleObjectHandsItsChildrenToTheNextAncestor)
{
    g_hooks.clear();
    ZObject *window = node("window", nullptr);
    ZObject *pane = node("pane", window);
    ZObject *button = node("button", pane);
    Prop *pw = attach(window);
    Prop *pp = attach(pane);
    Prop *pb = attach(button);
    ASSERT_EQ(pb->attachedParent(), pp);
    g_hooks.clear();
    delete pp;  // the attached object alone goes; the pane stays
    EXPECT_EQ(pb->attachedParent(), pw);
    // The hook reads the old parent's object name, so it has to run while the dying propagator can
    // still reach pane.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"button:pane>window"}));

    // Destroying a whole subtree lets its propagators go without re-linking them.
    g_hooks.clear();
    ZObject *row = node("row", window);
    ZObject *cell = node("cell", row);
    Prop *pr = attach(row);
    Prop *pc = attach(cell);
    ASSERT_EQ(pc->attachedParent(), pr);
    g_hooks.clear();
    // Re-linking cell to the next ancestor would log "cell:row>window"; the empty log shows that
    // this step is skipped when the objects go together.
    delete row;
    EXPECT_TRUE(g_hooks.empty());
    EXPECT_EQ(pw->attachedChildren(), (std::vector<ZVireoAttachedPropertyPropagator *>{pb}));
    delete window;
}

TEST(Propagator, ReparentedSubtreeRelinksItsTopObjects)
{
    g_hooks.clear();
    ZObject *w1 = node("w1", nullptr);
    ZObject *w2 = node("w2", nullptr);
    ZObject *item = node("item", w1);
    ZObject *inner = node("inner", item);
    Prop *p1 = attach(w1);
    Prop *p2 = attach(w2);
    Prop *pi = attach(inner);
    ASSERT_EQ(pi->attachedParent(), p1);
    g_hooks.clear();
    item->setParent(w2);
    // Called after setParent, because the new ancestor is looked up from the object's current
    // position. The item has no propagator itself, so the one on inner below it must be found.
    ZVireoAttachedPropertyPropagator::reparented(item);
    EXPECT_EQ(pi->attachedParent(), p2);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"inner:w1>w2"}));
    EXPECT_TRUE(p1->attachedChildren().empty());
    delete w1;
    delete w2;
}

// After a move only the propagators whose nearest ancestor changed re-link:
// between styled ancestors, out to no ancestor and in from none; a move under the
// same styled ancestor touches nobody, and one below a moved propagator keeps it.
TEST(Propagator, ReparentedRelinksOnlyWhatChanged)
{
    g_hooks.clear();
    ZObject *w1 = node("w1", nullptr);
    ZObject *w2 = node("w2", nullptr);
    ZObject *bare = node("bare", nullptr);
    ZObject *row = node("row", w1);
    ZObject *item = node("item", w1);
    ZObject *inner = node("inner", item);
    ZObject *leaf = node("leaf", inner);
    Prop *p1 = attach(w1);
    Prop *p2 = attach(w2);
    Prop *pi = attach(inner);
    Prop *pl = attach(leaf);
    ASSERT_EQ(pi->attachedParent(), p1);
    ASSERT_EQ(pl->attachedParent(), pi);
    auto move = [](ZObject *o, ZObject *to) {
        o->setParent(to);
        ZVireoAttachedPropertyPropagator::reparented(o);
    };
    g_hooks.clear();
    move(item, row);  // still under w1
    EXPECT_TRUE(g_hooks.empty());
    EXPECT_EQ(pi->attachedParent(), p1);
    move(item, w2);
    EXPECT_EQ(pi->attachedParent(), p2);
    EXPECT_EQ(pl->attachedParent(), pi);
    EXPECT_TRUE(p1->attachedChildren().empty());
    move(item, bare);
    EXPECT_EQ(pi->attachedParent(), nullptr);
    move(item, w1);
    EXPECT_EQ(pi->attachedParent(), p1);
    // The moved object's own propagator is the one that re-links.
    move(inner, w2);
    EXPECT_EQ(pi->attachedParent(), p2);
    EXPECT_EQ(pl->attachedParent(), pi);
    // Five moves give four entries: the move into row logs nothing, and leaf never appears because
    // its parent stays inner throughout.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"inner:w1>w2", "inner:w2>-", "inner:->w1", "inner:w1>w2"}));
    delete w1;
    delete w2;
    delete bare;
}
