// ZVireoWatch: follows some properties of another object by name, through their
// change signals, for items that show the state of an object they do not know the
// class of (an indicator reading its control, a cursor reading its text input).
#pragma once

#include <zobject.h>

#include <functional>
#include <string>
#include <vector>

class ZVireoWatch {
public:
    // `changed` runs whenever a followed property announces a change, and when the
    // followed object is destroyed (object() reads null from then on).
    explicit ZVireoWatch(std::function<void()> changed);
    ~ZVireoWatch();
    ZVireoWatch(const ZVireoWatch &) = delete;
    ZVireoWatch &operator=(const ZVireoWatch &) = delete;

    // Follows the named properties of `object` (null: nothing), replacing what was
    // followed. Names the object does not have are skipped.
    void follow(ZObject *object, const std::vector<std::string> &names);
    void clear();
    ZObject *object() const { return m_object.data(); }
    // A followed object's property, undefined without an object or such a property.
    ZVariant read(const char *name) const;
    bool has(const char *name) const;

private:
    ZPointer<ZObject> m_object;
    std::vector<ZConnection> m_connections;
    std::function<void()> m_changed;
};
