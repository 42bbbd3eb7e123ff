// Support of the text input document tests: the parts of a text field or area that
// its document declares without an id (the placeholder, the container, the cursor).
#pragma once

#include "controltest.h"

#include <zvireotextfield.h>
#include <zvireoverdanttext.h>

class TextTest : public ControlTest {
protected:
    static ZVireoTextField *input(ZObject *o) { return zobject_cast<ZVireoTextField>(o); }
    // The placeholder is an object child of the control whatever its visual parent.
    static ZVireoVerdantPlaceholderText *placeholderOf(ZObject *control)
    {
        for (ZObject *c : control->children())
            if (auto *p = zobject_cast<ZVireoVerdantPlaceholderText>(c))
                return p;
        return nullptr;
    }
    static ZVireoVerdantTextContainer *containerOf(ZObject *control)
    {
        auto *f = input(control);
        return f ? zobject_cast<ZVireoVerdantTextContainer>(f->background()) : nullptr;
    }
    static ZVireoVerdantCursorDelegate *cursorOf(ZObject *control)
    {
        auto *f = input(control);
        return f ? zobject_cast<ZVireoVerdantCursorDelegate>(f->cursorItem()) : nullptr;
    }
};
