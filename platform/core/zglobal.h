// Process services of the platform core: environment access and the warning channels.
#pragma once

#include "zstring.h"

#include <functional>
#include <string>

class ZObject;

// The value of an environment variable: a null array when it is unset, an empty
// (non-null) one when it is set to the empty string.
ZByteArray zgetenv(const char *name);
bool zEnvironmentVariableIsSet(const char *name);

// The default warning channel. Messages go to standard error as one line each,
// unless a handler is installed (tests install one to capture them).
using ZMessageHandler = std::function<void(const std::string &message)>;
void zWarning(const std::string &message);

ZMessageHandler zInstallMessageHandler(ZMessageHandler handler);

// A value quoted in a message: at most `max` bytes of it, cut at a character boundary
// and marked when cut, so that a bad value of any size makes a message of a few lines.
inline std::string zQuotedExcerpt(const std::string &value, std::size_t max = 200)
{
    if (value.size() <= max)
        return value;
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
        --cut;
    return value.substr(0, cut) + "... (" + std::to_string(value.size()) + " bytes)";
}

// The ZML warning channel: a message attributed to the object it concerns (may be
// null). The default output is "<location>: <message>" where the location is the
// object's document position when the engine knows it, otherwise its class name.
using ZZmlMessageHandler = std::function<void(const ZObject *object, const std::string &message)>;
void zmlWarning(const ZObject *object, const std::string &message);
ZZmlMessageHandler zmlInstallMessageHandler(ZZmlMessageHandler handler);

// The engine registers how an object's document location is described in ZML
// warnings ("Button.zml:12:5"); without it the class name is used.
using ZZmlLocationFunction = std::string (*)(const ZObject *object);
void zmlSetLocationFunction(ZZmlLocationFunction fn);
std::string zmlObjectLocation(const ZObject *object);

// The registration trace: with ZU_TRACE_REGISTRATION set (to anything but empty),
// the platform's registration calls (resource bundles, modules, types, unit-cache
// hooks, module registration objects) each write one line "zu-trace: <call>" to
// standard error, in the order they happen, or to the installed handler.
bool zRegistrationTraceEnabled();
void zTraceRegistration(const std::string &call);
ZMessageHandler zInstallRegistrationTraceHandler(ZMessageHandler handler);
