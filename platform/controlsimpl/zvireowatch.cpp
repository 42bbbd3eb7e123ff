/*
 * Turns property names into connections to one object's change signals, all ending in the same
 * callback. follow() first drops what was followed before, so the object pointer and the
 * connections change together; read() and has() look the property up on each call and are not
 * limited to the followed names.
 */
#include "zvireowatch.h"

#include <algorithm>

ZVireoWatch::ZVireoWatch(std::function<void()> changed) : m_changed(std::move(changed)) {}

ZVireoWatch::~ZVireoWatch()
{
    // The connected lambdas capture this, so they must not outlive the watch.
    clear();
}

void ZVireoWatch::clear()
{
    for (const ZConnection &c : m_connections)
        ZObject::disconnect(c);
    m_connections.clear();
    m_object.clear();
}

void ZVireoWatch::follow(ZObject *object, const std::vector<std::string> &names)
{
    clear();
    if (!object)
        return;
    m_object = object;
    std::vector<int> signals;
    const ZMetaObject *mo = object->metaObject();
    for (const std::string &n : names) {
        const int index = mo->indexOfProperty(n);
        if (index < 0)
            continue;
        const int signal = mo->property(index).notifySignalIndex();
        // Two properties may share a notify signal: connected once, it runs the callback once per
        // emission.
        if (signal >= 0 && std::find(signals.begin(), signals.end(), signal) == signals.end())
            signals.push_back(signal);
    }
    for (int s : signals)
        m_connections.push_back(ZObject::connect(object, s, nullptr, [this](ZVariant **) { m_changed(); }));
    // During the emission of `destroyed` the object is still half there: stop
    // reading it before telling anyone.
    m_connections.push_back(ZObject::connect(object, ZObject::DestroyedSignal, nullptr, [this](ZVariant **) {
        clear();
        m_changed();
    }));
}

ZVariant ZVireoWatch::read(const char *name) const
{
    ZObject *o = m_object.data();
    return o ? o->property(name) : ZVariant();
}

bool ZVireoWatch::has(const char *name) const
{
    ZObject *o = m_object.data();
    return o && o->metaObject()->indexOfProperty(name) >= 0;
}
