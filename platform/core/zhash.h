// ZHash: the platform's hash map, a small front over std::unordered_map with the
// platform's string hashing. Lookups never insert.
#pragma once

#include "zstring.h"

#include <unordered_map>

// K needs std::hash and equality. Iteration order is that of the unordered map, so nothing may
// depend on it.
template <class K, class V>
class ZHash {
public:
    // A key already present gets the new value.
    void insert(const K &k, const V &v) { m_map.insert_or_assign(k, v); }
    bool contains(const K &k) const { return m_map.find(k) != m_map.end(); }
    // The pointer survives later inserts, as rehashing moves no elements, until its key is
    // removed.
    const V *find(const K &k) const
    {
        auto it = m_map.find(k);
        return it == m_map.end() ? nullptr : &it->second;
    }
    // Returns a copy; a missing key looks the same as a stored def.
    V value(const K &k, const V &def = V()) const
    {
        auto it = m_map.find(k);
        return it == m_map.end() ? def : it->second;
    }
    bool remove(const K &k) { return m_map.erase(k) != 0; }
    std::size_t size() const { return m_map.size(); }
    bool isEmpty() const { return m_map.empty(); }
    void clear() { m_map.clear(); }
    auto begin() const { return m_map.begin(); }
    auto end() const { return m_map.end(); }

private:
    std::unordered_map<K, V> m_map;
};
