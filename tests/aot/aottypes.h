// Native types of the compiled-binding tests, module "Aot.Types" 1.0: a box that
// knows its parent object and holds a group value, the group being a value type
// with members (as icon groups are).
#pragma once

#include <zobject.h>

#include <string>

// The value type: a name and a size, read and written as `group.name`, `group.size`.
struct AotGroup {
    std::string name;
    double size = 0;
    static int typeId();
    static ZVariant make(const std::string &name, double size);
    static const AotGroup *of(const ZVariant &v);
};

class ABox : public ZObject {
    Z_OBJECT
public:
    ABox();
    double size = 0;
    ZVariant group;
    ZVariant tag;
};

// Registers the module and the value type (once).
void registerAotTypes();
