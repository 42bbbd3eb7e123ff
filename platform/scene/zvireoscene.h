// The scene module ZuVireo: its registration and the rules it installs in the
// platform (the ancestor function of attached propagators).
#pragma once

#include <zobject.h>

class ZVireoItem;

namespace ZVireoScene {

// Registers the types of ZuVireo and ZuVireo.Window with the engine (idempotent;
// the modules also register themselves on first import).
void registerTypes();

// Attached style objects follow the scene: an item's ancestor is its parent item,
// a window's root item's ancestor is its window, other objects' their object parent.
// Hooks let other parts of the framework give objects another ancestor (a popup its
// parent item); the first hook that answers with an object wins.
using AncestorHook = ZObject *(*)(const ZObject *object);
void addAncestorHook(AncestorHook hook);
void removeAncestorHook(AncestorHook hook);
ZObject *ancestorOf(const ZObject *object);
// Installs ancestorOf() as the propagators' ancestor function (done on loading).
void installAncestorFunction();

// Palette bookkeeping of the items.
bool palettesInUse();
void notePaletteCreated();
// The colour of `role` (-1: every role) may have changed for the items below `item`
// (and `item` itself when `includeSelf`) that inherit it.
void paletteSubtreeChanged(ZVireoItem *item, int role, bool includeSelf = true);

}  // namespace ZVireoScene
