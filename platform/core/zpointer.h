// ZPointer: a guarded weak pointer to a ZObject. It reads as null as soon as the
// object it points to is destroyed, however it was destroyed.
#pragma once

#include <memory>

class ZObject;

// The shared record through which guards learn of an object's destruction.
struct ZObjectGuardRecord {
    ZObject *object;
};

std::shared_ptr<ZObjectGuardRecord> zObjectGuardRecord(ZObject *object);

template <class T>
class ZPointer {
public:
    ZPointer() = default;
    ZPointer(T *object) : m_rec(object ? zObjectGuardRecord(object) : nullptr), m_ptr(object) {}
    ZPointer &operator=(T *object)
    {
        *this = ZPointer(object);
        return *this;
    }
    T *data() const { return (m_rec && m_rec->object) ? m_ptr : nullptr; }
    T *get() const { return data(); }
    operator T *() const { return data(); }
    T *operator->() const { return data(); }
    bool isNull() const { return data() == nullptr; }
    void clear() { m_rec.reset(); m_ptr = nullptr; }
    friend bool operator==(const ZPointer &a, const ZPointer &b) { return a.data() == b.data(); }

private:
    std::shared_ptr<ZObjectGuardRecord> m_rec;
    T *m_ptr = nullptr;
};
