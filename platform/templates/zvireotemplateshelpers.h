// Small helpers the templates share: watching a signal with a function that takes no
// arguments, and warning about refused values.
#pragma once

#include <zvireometa.h>

#include <functional>
#include <utility>
#include <vector>

// Connects a signal given by its class's `Signal` enumerator (zvireometa.h) to a
// function without arguments; `context` ends the connection when it is destroyed.
// The function is kept as it is given, not wrapped once more: a small one then fits in
// the connection's slot without a heap block of its own.
template <class S, class F>
inline ZConnection zvWatch(const ZObject *sender, S signal, const ZObject *context, F fn)
{
    const int index = zvSignalOwner(signal)->methodOffset() + static_cast<int>(signal);
    return ZObject::connect(sender, index, context, [f = std::move(fn)](ZVariant **) { f(); });
}

// Disconnects every connection of a list and empties it.
inline void zvDisconnectAll(std::vector<ZConnection> &list)
{
    for (const ZConnection &c : list)
        ZObject::disconnect(c);
    list.clear();
}

// Warns that a template refused a value of one of its enumerated properties and
// returns false (for setters that refuse): "Unable to assign 3 to orientation (allowed:
// Zu.Horizontal 1, Zu.Vertical 2)".
bool zvRefuse(const ZObject *object, const char *property, int value, const char *allowed);
