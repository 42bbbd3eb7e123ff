// A library with entry points but no metadata section.
#include <zobject.h>
#include <zplugin.h>

ZU_PLUGIN_EXPORT ZObject *zu_plugin_instance()
{
    static ZObject *o = new ZObject;
    return o;
}
