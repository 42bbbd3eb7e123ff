// zu-zmldir-gen: writes the module definition file of ZuVireo.Controls.Verdant
// from the module's table of control types.
//
//   zu-zmldir-gen OUTPUT
#include "zresource.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

struct Type {
    const char *name;
    int major;
    int minor;
};

constexpr Type kTypes[] = {
#define VERDANT_TYPE(name, major, minor) {#name, major, minor},
#include "verdanttypes.def"
};

std::string typeLine(const Type &t, int major, int minor)
{
    return std::string(t.name) + " " + std::to_string(major) + "." + std::to_string(minor) + " " + t.name + ".zml\n";
}

std::string moduleDefinition()
{
    std::string out;
    out += "module ZuVireo.Controls.Verdant\n";
    out += "linktarget Zu6::zuvireocontrols2verdantstyleplugin\n";
    out += "plugin zuvireocontrols2verdantstyleplugin\n";
    out += "classname ZuVireoControls2VerdantStylePlugin\n";
    out += "typeinfo plugins.zmltypes\n";
    out += "import ZuVireo.Controls.Basic auto\n";
    out += "depends ZuVireo auto\n";
    out += std::string("prefer :") + zImportRoot() + "ZuVireo/Controls/Verdant/\n";
    // Two lines per type: 6.0 and the first version; 6.0 first for types of 2.0.
    for (const Type &t : kTypes) {
        if (t.major == 2 && t.minor == 0) {
            out += typeLine(t, 6, 0);
            out += typeLine(t, t.major, t.minor);
        } else {
            out += typeLine(t, t.major, t.minor);
            out += typeLine(t, 6, 0);
        }
    }
    out += "\n";
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: zu-zmldir-gen OUTPUT\n";
        return 1;
    }
    const std::string text = moduleDefinition();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    if (!out || !out.write(text.data(), std::streamsize(text.size())) || !out.flush()) {
        std::cerr << "zu-zmldir-gen: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
