// The registry of the module's precompiled documents, handed to the engine as a
// unit-cache hook: a document's resource URL in, its compiled unit and table of
// compiled bindings out.
#pragma once

#include <zmlregister.h>

#include <string_view>

class ZUrl;

namespace VerdantUnitRegistry {

// One document of the module: its registry key (the import root, the module's
// resource directory and the file name) and its record.
struct Document {
    const char *key;
    const ZZmlPrivate::PrecompiledUnitRecord *record;
};

enum State : signed char { NotBuilt = 0, Alive = -1, Destroyed = -2 };

// Builds the map (once: later calls and calls after destruction do nothing) and
// registers the unit-cache hook.
void build();
// The unit-cache hook.
const ZZmlPrivate::PrecompiledUnitRecord *lookupCachedUnit(const ZUrl &url);
// Unregisters the hook, frees the map and marks the registry destroyed.
void cleanup();
signed char state();
// The module's documents in the module definition file's order (defined by the
// module's registration unit).
extern const Document documents[];
extern const int documentCount;

}  // namespace VerdantUnitRegistry
