/*
 * Maps resource paths to the module's precompiled unit records and answers the engine's cache
 * lookups from that map. The first build, requested directly or by the first lookup, fills the map
 * and registers the lookup hook. Cleanup removes the hook and frees the map for good, after which
 * lookups find nothing.
 */
#include "verdantunitregistry.h"

#include <zdir.h>
#include <zglobal.h>
#include <zhash.h>
#include <zurl.h>

#include <memory>
#include <mutex>

namespace VerdantUnitRegistry {
namespace {

// Keys are the module's constant strings: the map copies no text.
using Map = ZHash<std::string_view, const ZZmlPrivate::PrecompiledUnitRecord *>;

signed char g_state = NotBuilt;
std::once_flag g_buildOnce;
std::unique_ptr<Map> g_map;

void doBuild()
{
    // States count downwards (0, -1, -2), so a value below Alive can only be Destroyed.
    if (g_state < Alive)
        return;  // destroyed: never built again
    auto map = std::make_unique<Map>();
    for (int i = 0; i < documentCount; ++i)
        map->insert(documents[i].key, documents[i].record);
    g_map = std::move(map);
    ZZmlPrivate::UnitCacheHookRecord hook;
    hook.structVersion = 0;
    hook.lookupCachedUnit = &lookupCachedUnit;
    ZZmlPrivate::zmlregister(ZZmlPrivate::UnitCacheHookRegistration, &hook);
    g_state = Alive;
}

}  // namespace

void build()
{
    if (g_state < Alive)
        return;
    std::call_once(g_buildOnce, doBuild);
}

const ZZmlPrivate::PrecompiledUnitRecord *lookupCachedUnit(const ZUrl &url)
{
    if (url.scheme() != "zrc")
        return nullptr;
    ZString path = ZDir::cleanPath(url.path());
    if (path.isEmpty())
        return nullptr;
    if (!path.startsWith('/'))
        path.prepend('/');
    if (g_state == NotBuilt)
        build();
    if (g_state != Alive || !g_map)
        return nullptr;  // a lookup after the registry was destroyed finds nothing
    const auto *hit = g_map->find(path.view());
    // The find result points at the map's stored value, which is itself a pointer, hence the
    // dereference.
    return hit ? *hit : nullptr;
}

void cleanup()
{
    ZZmlPrivate::zmlunregister(ZZmlPrivate::UnitCacheHookRegistration, &lookupCachedUnit);
    g_map.reset();
    g_state = Destroyed;
}

signed char state()
{
    return g_state;
}

}  // namespace VerdantUnitRegistry
