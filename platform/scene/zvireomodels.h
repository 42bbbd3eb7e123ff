// Models of the views (Repeater, ListView): what entries there are and the item that
// shows each.
//
// A model value is one of
//  - a number n: n entries, entry i has modelData i;
//  - a list: one entry per element (modelData the element);
//  - a ZVireoInstanceModel: a model that provides the items itself (an object model
//    whose entries are items, or a delegate model that creates them);
//  - any other object: one entry, that object.
// Delegates declare what they need as properties `model`, `index` and `modelData`
// (usually required): the view gives each instance those it declares; the same names
// are also visible by bare name inside the delegate. `model` is the entry's data
// object: the element itself when it is an object or a map, else a map with `index`
// and `modelData`.
#pragma once

#include "zvireoitem.h"

#include <zmlengine.h>

#include <memory>
#include <unordered_map>
#include <vector>

class ZVireoInstanceModel : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { CountChanged, ModelReset };
    ZVIREO_SIGNALS
    explicit ZVireoInstanceModel(ZObject *parent = nullptr) : ZObject(parent) {}
    virtual int count() const = 0;
    // The object of entry `index`, created if need be for a view that shows it in
    // `parent` (the new object's parent item and owner; null: the model owns it).
    virtual ZObject *object(int index, ZVireoItem *parent) = 0;
    // The view no longer shows the object.
    virtual void release(ZObject *object);
    // Whether the model makes its objects for the views that show them (and lets
    // them go when released), so that a view asks only for the entries it shows.
    virtual bool createsItems() const { return false; }
};

// The delegate instances of a model's entries: the one each shown entry has, and a
// few that views let go, kept (hidden) to serve another entry instead of making a
// new one. An instance made for an entry keeps it until it is released; when the
// entries change, instances keep their entry and only those whose data changed get
// the new data.
class ZVireoDelegateInstances {
public:
    ZVireoDelegateInstances() = default;
    ~ZVireoDelegateInstances();
    ZVireoDelegateInstances(const ZVireoDelegateInstances &) = delete;
    ZVireoDelegateInstances &operator=(const ZVireoDelegateInstances &) = delete;

    // At most this many released instances are kept for reuse.
    static constexpr std::size_t kPoolSize = 8;

    ZObject *existing(int index) const;
    // The instance of `index`: its own, else a released one given that entry, else
    // a new one from `create` (null when it cannot be made).
    template <class Create>
    ZObject *take(int index, const ZVariant &model, const ZVariant &modelData, Create create)
    {
        if (ZObject *o = existing(index))
            return o;
        ZObject *o = reuse(index, model, modelData);
        if (!o)
            o = create();
        if (o)
            m_byIndex[index] = o;
        return o;
    }
    // The view no longer shows the instance: kept for reuse or destroyed.
    bool release(ZObject *object);
    // The entries changed: instances past `count` go, the others get their entry's
    // data where it differs from what they hold.
    template <class Data>
    void refresh(int count, Data data)
    {
        // New data runs bindings, which may make views ask for (and so add) other
        // instances: the walk goes over a snapshot.
        std::vector<std::pair<int, ZPointer<ZObject>>> all(m_byIndex.begin(), m_byIndex.end());
        std::vector<ZPointer<ZObject>> gone;
        for (auto &[index, p] : all)
            if (!p.data() || index >= count) {
                m_byIndex.erase(index);
                gone.push_back(p);
                p.clear();
            }
        for (auto &p : gone)
            delete p.data();
        for (auto &[index, p] : all)
            if (ZObject *o = p.data(); o && existing(index) == o) {
                const auto [model, modelData] = data(index);
                assign(o, index, model, modelData);
            }
    }
    // Destroys every instance.
    void clear();
    std::size_t size() const { return m_byIndex.size(); }
    std::size_t pooled() const { return m_pool.size(); }
    // The entry an instance shows (-1: none).
    int indexOf(const ZObject *object) const;

    // Gives an instance another entry, or new data: its context names and the
    // properties it declares for them.
    static void assign(ZObject *instance, int index, const ZVariant &model, const ZVariant &modelData);

private:
    ZObject *reuse(int index, const ZVariant &model, const ZVariant &modelData);
    void park(ZObject *object);
    std::unordered_map<int, ZPointer<ZObject>> m_byIndex;
    std::vector<ZPointer<ZObject>> m_pool;
};

// Items shown as they are (a control's content model).
class ZVireoObjectModel : public ZVireoInstanceModel {
    Z_OBJECT
public:
    explicit ZVireoObjectModel(ZObject *parent = nullptr) : ZVireoInstanceModel(parent) {}
    int count() const override { return static_cast<int>(m_objects.size()); }
    ZObject *object(int index, ZVireoItem *parent) override;
    ZObject *get(int index) const;
    int indexOf(const ZObject *o) const;
    void append(ZObject *o);
    void insert(int index, ZObject *o);
    void move(int from, int to);
    void remove(int index, int n = 1);
    void clear();

private:
    void changed();
    std::vector<ZPointer<ZObject>> m_objects;
};

// Entries of a model value shown through a delegate component.
class ZVireoDelegateModel : public ZVireoInstanceModel {
    Z_OBJECT
public:
    enum Signal : int { ModelChanged, DelegateChanged };
    ZVIREO_SIGNALS
    explicit ZVireoDelegateModel(ZObject *parent = nullptr);
    ~ZVireoDelegateModel() override;
    ZVariant model() const { return m_model; }
    void setModel(const ZVariant &m);
    ZZmlComponent *delegate() const { return m_delegate.data(); }
    void setDelegate(ZZmlComponent *c);

    int count() const override;
    ZObject *object(int index, ZVireoItem *parent) override;
    void release(ZObject *object) override;
    bool createsItems() const override { return true; }
    // The entry's data: `modelData` and `model` as the delegate sees them.
    ZVariant modelData(int index) const;
    ZVariant modelObject(int index) const;
    // Drops every instance (the delegate changed).
    void reset();
    // The instance made for an entry (null: none).
    ZObject *existing(int index) const { return m_instances.existing(index); }
    int instanceCount() const { return static_cast<int>(m_instances.size()); }

    // Creates an instance of `delegate` for an entry: `index`, `model` and `modelData`
    // as initial properties when the delegate declares them and by bare name; an item
    // gets `visualParent` as its parent before its bindings first run.
    static ZObject *createDelegate(ZZmlComponent *delegate, ZObject *owner, int index, const ZVariant &model,
                                   const ZVariant &modelData, ZVireoItem *visualParent = nullptr);
    // A name that instances of `delegate` made from now on also find by bare name, with
    // its first value (per-instance state a template keeps, a page indicator's `pressed`).
    static void addContextProperty(ZZmlComponent *delegate, const std::string &name, const ZVariant &initial);
    // The object that holds an instance's bare names (`index`, `modelData`, `model` and
    // the added ones); writing its properties updates the bindings that read them.
    static ZObject *contextObjectOf(const ZObject *instance);

private:
    ZVariant m_model;
    ZPointer<ZZmlComponent> m_delegate;
    ZVireoDelegateInstances m_instances;
    ZConnection m_modelConnection;
};

// The entries of any model value, for views: an instance model as it is, anything
// else through a delegate model.
class ZVireoModelAdaptor {
public:
    explicit ZVireoModelAdaptor(ZObject *owner);
    ~ZVireoModelAdaptor();
    void setModel(const ZVariant &m);
    void setDelegate(ZZmlComponent *c);
    ZVariant model() const { return m_model; }
    ZZmlComponent *delegate() const;
    ZVireoInstanceModel *instanceModel() const;
    int count() const;
    // Connects `changed` to every change of the entries (count, reset).
    void onChanged(std::function<void()> changed);

private:
    void connectModel();
    ZObject *m_owner;
    ZVariant m_model;
    ZVireoDelegateModel *m_own;
    ZPointer<ZVireoInstanceModel> m_external;
    std::vector<ZConnection> m_connections;
    std::function<void()> m_changed;
};
