/*
 * Reads environment variables and carries three message channels: plain warnings, ZML warnings and
 * the registration trace. Each channel keeps one handler that takes the message in place of
 * standard error; its install function swaps that handler and returns the previous one, which the
 * caller can put back later. ZML warnings add a location, asked of the registered function first
 * and of the object's class otherwise.
 */
#include "zglobal.h"

#include "zobject.h"

#include <cstdio>
#include <cstdlib>

ZByteArray zgetenv(const char *name)
{
    const char *v = name ? std::getenv(name) : nullptr;
    return v ? ZByteArray(std::string(v)) : ZByteArray();
}

bool zEnvironmentVariableIsSet(const char *name)
{
    return name && std::getenv(name) != nullptr;
}

namespace {
// Built on first use, so a warning sent during static initialisation finds it constructed.
ZMessageHandler &messageHandler()
{
    static ZMessageHandler h;
    return h;
}
ZZmlMessageHandler &zmlHandler()
{
    static ZZmlMessageHandler h;
    return h;
}
ZZmlLocationFunction g_location = nullptr;
}  // namespace

void zWarning(const std::string &message)
{
    if (auto &h = messageHandler()) {
        h(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
}

ZMessageHandler zInstallMessageHandler(ZMessageHandler handler)
{
    ZMessageHandler old = std::move(messageHandler());
    // Installing an empty handler brings the standard error output back.
    messageHandler() = std::move(handler);
    return old;
}

void zmlSetLocationFunction(ZZmlLocationFunction fn)
{
    g_location = fn;
}

std::string zmlObjectLocation(const ZObject *object)
{
    if (!object)
        return std::string();
    if (g_location) {
        std::string loc = g_location(object);
        // An empty answer falls through to the class name.
        if (!loc.empty())
            return loc;
    }
    return object->metaObject()->className();
}

void zmlWarning(const ZObject *object, const std::string &message)
{
    if (auto &h = zmlHandler()) {
        h(object, message);
        return;
    }
    std::string loc = zmlObjectLocation(object);
    // A null object has no location: the message is printed without the ": " prefix.
    if (loc.empty())
        std::fprintf(stderr, "%s\n", message.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", loc.c_str(), message.c_str());
}

ZZmlMessageHandler zmlInstallMessageHandler(ZZmlMessageHandler handler)
{
    ZZmlMessageHandler old = std::move(zmlHandler());
    zmlHandler() = std::move(handler);
    return old;
}

namespace {
ZMessageHandler &traceHandler()
{
    static ZMessageHandler h;
    return h;
}
}  // namespace

bool zRegistrationTraceEnabled()
{
    if (traceHandler())
        return true;
    // Looked up on each call while no handler is installed; the value "0" turns the trace on too.
    const char *v = std::getenv("ZU_TRACE_REGISTRATION");
    return v && *v;
}

void zTraceRegistration(const std::string &call)
{
    if (auto &h = traceHandler()) {
        h(call);
        return;
    }
    if (zRegistrationTraceEnabled())
        std::fprintf(stderr, "zu-trace: %s\n", call.c_str());
}

ZMessageHandler zInstallRegistrationTraceHandler(ZMessageHandler handler)
{
    ZMessageHandler old = std::move(traceHandler());
    traceHandler() = std::move(handler);
    return old;
}
