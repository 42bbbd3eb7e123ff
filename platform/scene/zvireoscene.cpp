/*
 * Decides which object is the scene ancestor of another and passes palette changes down the item
 * tree. Loading the library hands the ancestor rule and its reverse, the walk to the children, to
 * the attached property propagator. Hooks share one list and are asked before the built-in rule.
 * Palette walks cost nothing until the first palette has been noted.
 */
#include "zvireoscene.h"

#include "zvireoanimation.h"
#include "zvireohandlers.h"
#include "zvireoitem.h"
#include "zvireopalette.h"
#include "zvireorectangle.h"
#include "zvireostates.h"
#include "zvireowindow.h"

#include <zvireoattachedpropertypropagator.h>

#include <algorithm>
#include <vector>

namespace {
// Built on first use, so static initialisers elsewhere can add hooks in whatever order they run;
// never deleted, so the list also outlives static destruction.
std::vector<ZVireoScene::AncestorHook> &hooks()
{
    static auto *v = new std::vector<ZVireoScene::AncestorHook>;
    return *v;
}

// Only grows: after the first palette is noted, palettesInUse() stays true.
int g_palettes = 0;

ZObject *sceneAncestor(const ZObject *o)
{
    return ZVireoScene::ancestorOf(o);
}

// The objects that may have `o` as their scene ancestor: its children, its child
// items and a window's content item (each once).
void sceneChildren(const ZObject *o, std::vector<ZObject *> &out)
{
    out.insert(out.end(), o->children().begin(), o->children().end());
    if (const auto *item = zobject_cast<ZVireoItem>(o)) {
        for (ZVireoItem *c : item->childItems())
            if (c->parent() != o)
                out.push_back(c);
    } else if (const auto *w = zobject_cast<ZVireoWindow>(o)) {
        if (ZVireoItem *c = w->contentItem(); c && c->parent() != o)
            out.push_back(c);
    }
}

// Must accept the same pairs that sceneChildren() lists; ancestors given by hooks are in neither.
bool sceneWalkedChild(const ZObject *child, const ZObject *ancestor)
{
    if (child->parent() == ancestor)
        return true;
    if (const auto *item = zobject_cast<ZVireoItem>(child)) {
        if (item->parentItem() == ancestor)
            return true;
        if (const auto *w = zobject_cast<ZVireoWindow>(ancestor); w && w->contentItem() == item)
            return true;
    }
    return false;
}

// Installed when the library is loaded, so that attached objects follow the scene
// from the first item on.
struct Installer {
    Installer() { ZVireoScene::installAncestorFunction(); }
} g_installer;
}  // namespace

namespace ZVireoScene {

void addAncestorHook(AncestorHook hook)
{
    if (hook && std::find(hooks().begin(), hooks().end(), hook) == hooks().end())
        hooks().push_back(hook);
}

void removeAncestorHook(AncestorHook hook)
{
    std::erase(hooks(), hook);
}

ZObject *ancestorOf(const ZObject *o)
{
    if (!o)
        return nullptr;
    for (AncestorHook h : hooks())
        if (ZObject *a = h(o))
            return a;
    if (const auto *item = zobject_cast<ZVireoItem>(o)) {
        if (ZVireoItem *p = item->parentItem())
            return p;
        // Reached only without a parent item, as for a window's content item. An item that is in
        // no window falls through to its object parent.
        if (ZVireoWindow *w = item->window(); w && w->contentItem() == item)
            return w;
    }
    return o->parent();
}

void installAncestorFunction()
{
    ZVireoAttachedPropertyPropagator::setAncestorFunction(&sceneAncestor);
    ZVireoAttachedPropertyPropagator::setDescendantFunctions(&sceneChildren, &sceneWalkedChild);
}

bool palettesInUse()
{
    return g_palettes > 0;
}

void notePaletteCreated()
{
    ++g_palettes;
}

// Walks with an explicit stack, so deep trees use no call stack, and handles an item before its
// children. Without `includeSelf` the first item's own palette is not consulted, so it cannot end
// the walk.
void paletteSubtreeChanged(ZVireoItem *item, int role, bool includeSelf)
{
    if (!item || !g_palettes)
        return;
    std::vector<std::pair<ZVireoItem *, bool>> stack{{item, includeSelf}};
    while (!stack.empty()) {
        auto [i, self] = stack.back();
        stack.pop_back();
        if (self) {
            ZVireoPalette *p = i->existingPalette();
            // With role -1 this test never holds, so the whole subtree is visited. With role 2, a
            // palette that sets 2 ends its branch, while one that sets only 3 passes the change
            // on.
            if (p && role >= 0 && p->isSet(static_cast<ZVireoPalette::Role>(role)))
                continue;  // this subtree takes the role from here
            if (p)
                p->inheritedChanged(role);
            zvNotify(i, ZVireoItem::PaletteChanged);
        }
        for (ZVireoItem *c : i->childItems())
            stack.push_back({c, true});
    }
}

}  // namespace ZVireoScene
