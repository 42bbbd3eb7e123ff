/*
 * Formats and logs the warning for a refused value; the result is always false.
 */
#include "zvireotemplateshelpers.h"

#include <zglobal.h>

#include <string>

bool zvRefuse(const ZObject *object, const char *property, int value, const char *allowed)
{
    zmlWarning(object, "Unable to assign " + std::to_string(value) + " to " + property + " (allowed: " + allowed + ")");
    return false;
}
