// `Row` (children side by side) and `Repeater` (one delegate instance per model entry,
// placed in the Repeater's parent item right after the Repeater, in model order).
#pragma once

#include "zvireomodels.h"

#include <map>

class ZVireoRow : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int { SpacingChanged };
    ZVIREO_SIGNALS
    explicit ZVireoRow(ZVireoItem *parent = nullptr);
    ~ZVireoRow() override;
    double spacing() const { return m_spacing; }
    void setSpacing(double s);
    // Lays the children out now.
    void layout();

protected:
    void itemChange(ItemChange change, ZVireoItem *item) override;

private:
    void watch(ZVireoItem *child);
    double m_spacing = 0;
    bool m_layingOut = false;
    // An entry lives from the child's addition to its removal and holds the connections made by
    // watch().
    std::map<ZVireoItem *, std::vector<ZConnection>> m_watched;
};

class ZVireoRepeater : public ZVireoItem {
    Z_OBJECT
public:
    // The order must match kRepeaterMethods, because the values are used as signal indexes.
    enum Signal : int { ModelChanged, DelegateChanged, CountChanged, ItemAdded, ItemRemoved };
    ZVIREO_SIGNALS
    explicit ZVireoRepeater(ZVireoItem *parent = nullptr);
    ~ZVireoRepeater() override;
    ZVariant model() const { return m_adaptor.model(); }
    void setModel(const ZVariant &m);
    ZZmlComponent *delegate() const { return m_adaptor.delegate(); }
    void setDelegate(ZZmlComponent *c);
    // Counts slots, including empty ones, and is 0 until the component is complete.
    int count() const { return static_cast<int>(m_items.size()); }
    ZVireoItem *itemAt(int index) const;
    // Gives the invokable itemAt(int) the ZObject* return type that its method table declares.
    ZObject *itemAtObject(int index) const { return itemAt(index); }

    void componentComplete() override;

protected:
    void itemChange(ItemChange change, ZVireoItem *item) override;

private:
    void regenerate();
    void clearItems();
    void place();
    ZVireoModelAdaptor m_adaptor;
    // One slot per model entry, in model order. The pointers turn null when an item is destroyed
    // elsewhere.
    std::vector<ZPointer<ZVireoItem>> m_items;
    bool m_regenerating = false;
};
