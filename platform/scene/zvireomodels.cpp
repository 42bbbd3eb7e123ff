/*
 * Supplies a view with one object per model row, either from a fixed list of existing objects or
 * by instantiating a delegate component for each row. The adaptor picks the source: a model value
 * that is itself an instance model is used directly, anything else goes to a private delegate
 * model. A view asks for an object by index and later releases it; the delegate model then hides
 * and pools it, to be rebound to another row. A model change reaches the view as ModelReset, which
 * the adaptor relays to a single callback.
 */
#include "zvireomodels.h"

#include <zglobal.h>

#include <algorithm>
#include <cmath>
#include <map>

// ---------------------------------------------------------------------------

namespace {
constexpr ZMetaMethodData kInstanceMethods[] = {zvSignal("countChanged()"), zvSignal("modelReset()")};
constexpr ZClassInfoData kAnonymousInfo[] = {{"ZML.Element", "anonymous"}};
}  // namespace

// The literal counts 1 and 2 are the lengths of kAnonymousInfo and kInstanceMethods, so they have
// to change together with those arrays.
const ZMetaObject ZVireoInstanceModel::staticMetaObject = {"ZVireoInstanceModel",
                                                           &ZObject::staticMetaObject,
                                                           kAnonymousInfo,
                                                           1,
                                                           nullptr,
                                                           0,
                                                           kInstanceMethods,
                                                           2,
                                                           nullptr,
                                                           0,
                                                           &ZVireoInstanceModel::zu_static_metacall};
void ZVireoInstanceModel::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)
{
    zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);
}
Z_OBJECT_IMPL(ZVireoInstanceModel, ZObject)

void ZVireoInstanceModel::release(ZObject *) {}

// ---------------------------------------------------------------------------

ZVIREO_META_OBJECT(ZVireoObjectModel, ZVireoInstanceModel, kAnonymousInfo, zvNone, zvNone, zvNone)

ZObject *ZVireoObjectModel::object(int index, ZVireoItem *)
{
    // The list already holds finished objects, so nothing is created and the item argument is
    // ignored.
    return get(index);
}

ZObject *ZVireoObjectModel::get(int index) const
{
    return index >= 0 && index < count() ? m_objects[static_cast<std::size_t>(index)].data() : nullptr;
}

// Returns the first match if the same object was inserted more than once.
int ZVireoObjectModel::indexOf(const ZObject *o) const
{
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].data() == o)
            return static_cast<int>(i);
    return -1;
}

// Shared tail of every edit. Entries whose object has died are dropped before the signals go out,
// so listeners that ask for the count or an object see a list without gaps.
void ZVireoObjectModel::changed()
{
    std::erase_if(m_objects, [](const ZPointer<ZObject> &p) { return !p.data(); });
    zvNotify(this, ModelReset);
    zvNotify(this, CountChanged);
}

void ZVireoObjectModel::append(ZObject *o)
{
    insert(count(), o);
}

void ZVireoObjectModel::insert(int index, ZObject *o)
{
    if (!o)
        return;
    // Out-of-range positions are pulled to the nearest end: with three objects, 99 becomes 3
    // (append) and -5 becomes 0.
    index = std::clamp(index, 0, count());
    m_objects.insert(m_objects.begin() + index, ZPointer<ZObject>(o));
    ZObject::connect(o, ZObject::DestroyedSignal, this, [this, o](ZVariant **) {
        // The object is on its way out: views must not show it any more.
        std::erase_if(m_objects, [o](const ZPointer<ZObject> &p) { return p.data() == o || !p.data(); });
        zvNotify(this, ModelReset);
        zvNotify(this, CountChanged);
    });
    changed();
}

// The target is the position after removal: moving 0 to 2 in A, B, C first leaves B, C and then
// gives B, C, A. Since both indices are below the old count, the target is still a valid insert
// position in the shortened list.
void ZVireoObjectModel::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    // Copied out first, because the erase destroys the element.
    ZPointer<ZObject> o = m_objects[static_cast<std::size_t>(from)];
    m_objects.erase(m_objects.begin() + from);
    m_objects.insert(m_objects.begin() + to, o);
    changed();
}

void ZVireoObjectModel::remove(int index, int n)
{
    if (index < 0 || n <= 0 || index >= count())
        return;
    // Trims the run to what exists: index 1 with n 5 in a list of three removes two. Subtracting
    // from the count also avoids overflow in index + n.
    n = std::min(n, count() - index);
    m_objects.erase(m_objects.begin() + index, m_objects.begin() + index + n);
    changed();
}

void ZVireoObjectModel::clear()
{
    // Only the pointers are dropped; the objects themselves are not deleted.
    m_objects.clear();
    changed();
}

// ---------------------------------------------------------------------------

namespace {
using DM = ZVireoDelegateModel;
constexpr ZMetaMethodData kDelegateModelMethods[] = {zvSignal("modelChanged()"), zvSignal("delegateChanged()")};
constexpr ZMetaPropertyData kDelegateModelProperties[] = {
    zvProperty<&DM::model, &DM::setModel>("model", DM::ModelChanged),
    zvProperty<&DM::delegate, &DM::setDelegate>("delegate", DM::DelegateChanged, "ZZmlComponent*"),
};

// The context object of a delegate instance: `index`, `modelData`, `model` by name,
// then the names added for its component.
struct ExtraName {
    std::string name;
    ZVariant initial;
};
struct ExtraNames {
    ZPointer<ZZmlComponent> component;
    std::vector<ExtraName> names;
};
std::vector<std::pair<const ZZmlComponent *, ExtraNames>> &extraNames()
{
    // Allocated once and never freed, so the table stays usable during static destruction.
    static auto *v = new std::vector<std::pair<const ZZmlComponent *, ExtraNames>>;
    return *v;
}

// A component's address can be reused after it dies, so the tracked pointer must match as well as
// the key. The result points into a vector that addContextProperty may reallocate, so it must not
// be kept across calls that could add names.
const std::vector<ExtraName> *extrasOf(const ZZmlComponent *c)
{
    for (auto &[key, e] : extraNames())
        if (key == c && e.component.data() == c)
            return &e.names;
    return nullptr;
}

const char kEntryName[] = "zvireo-model-entry";

// Returns the property layout for an entry, built once for each distinct list of extra names and
// then shared. Slots 0, 1 and 2 are index, modelData and model, and extras follow from slot 3 in
// list order; createDelegate and assign write by these numbers. The cache is never emptied, so
// installed layouts stay valid.
const ZDynamicMetaObject &entryMeta(const std::vector<ExtraName> *extras)
{
    static auto *metas = new std::map<std::string, std::unique_ptr<ZDynamicMetaObject>>;
    // The key joins the names in order, for example "a,b,". Adding a name later therefore selects
    // a new layout and leaves existing entries on their old one.
    std::string key;
    if (extras)
        for (const ExtraName &e : *extras)
            key += e.name + ",";
    auto it = metas->find(key);
    if (it == metas->end()) {
        std::vector<ZDynamicMetaObject::Property> props(3);
        props[0].name = "index";
        props[0].typeName = "int";
        props[0].typeId = ZMetaTypeId::Int;
        props[1].name = "modelData";
        props[1].typeName = "var";
        props[2].name = "model";
        props[2].typeName = "var";
        if (extras)
            for (const ExtraName &e : *extras) {
                ZDynamicMetaObject::Property p;
                p.name = e.name;
                p.typeName = "var";
                props.push_back(p);
            }
        it = metas->emplace(key, std::make_unique<ZDynamicMetaObject>(&ZObject::staticMetaObject, "ZVireoModelEntry",
                                                                        props))
                 .first;
    }
    return *it->second;
}

// Recognises complaints about the names createDelegate passes as initial properties. The quotes
// are part of the search, so a complaint about "modelName" is not mistaken for one about "model".
bool isEntryWarning(const std::string &m)
{
    for (const char *n : {"\"index\"", "\"model\"", "\"modelData\"", "\"parent\""})
        if (m.find(std::string("Cannot set non-existent property ") + n) != std::string::npos)
            return true;
    return false;
}
}  // namespace

ZVIREO_META_OBJECT(ZVireoDelegateModel, ZVireoInstanceModel, kAnonymousInfo, zvNone, kDelegateModelMethods,
                   kDelegateModelProperties)

ZVireoDelegateModel::ZVireoDelegateModel(ZObject *parent) : ZVireoInstanceModel(parent) {}

ZVireoDelegateModel::~ZVireoDelegateModel()
{
    ZObject::disconnect(m_modelConnection);
}

void ZVireoDelegateModel::setModel(const ZVariant &m)
{
    // The types are compared too, so a value of another type counts as a change even if it would
    // compare equal.
    if (m.typeId() == m_model.typeId() && m == m_model)
        return;
    m_model = m;
    ZObject::disconnect(m_modelConnection);
    zvNotify(this, ModelChanged);
    // The instances keep their entries; only those whose data changed are told.
    m_instances.refresh(count(), [this](int i) { return std::pair{modelObject(i), modelData(i)}; });
    zvNotify(this, ModelReset);
    zvNotify(this, CountChanged);
}

void ZVireoDelegateModel::setDelegate(ZZmlComponent *c)
{
    if (c == m_delegate.data())
        return;
    m_delegate = c;
    zvNotify(this, DelegateChanged);
    // Existing instances were built from the old component and cannot be rebound, so they are all
    // discarded.
    reset();
}

// A number means that many rows, a list one row per element, a single object one row, and anything
// else none. Fractions are cut off, so 2.7 gives 2; negative, NaN and infinite values give 0. The
// cap of 1e7 keeps the cast within int range.
int ZVireoDelegateModel::count() const
{
    if (m_model.isNumber()) {
        const double d = m_model.toDouble();
        return std::isfinite(d) && d > 0 ? static_cast<int>(std::min(d, 1e7)) : 0;
    }
    if (const auto *l = m_model.get<std::shared_ptr<ZVariantList>>())
        return static_cast<int>((*l)->size());
    if (m_model.toObject())
        return 1;
    return 0;
}

ZVariant ZVireoDelegateModel::modelData(int index) const
{
    // A numeric model has no data of its own, so each row's data is its index.
    if (m_model.isNumber())
        return index;
    if (const auto *list = m_model.get<std::shared_ptr<ZVariantList>>()) {
        // One element, without a copy of the whole list.
        const ZVariantList &l = **list;
        return index >= 0 && index < static_cast<int>(l.size()) ? l[static_cast<std::size_t>(index)] : ZVariant();
    }
    return m_model;
}

// Objects and maps serve as the row's model directly. Plain values are wrapped: row 1 of the list
// "a", "b" becomes a map with index 1 and modelData "b".
ZVariant ZVireoDelegateModel::modelObject(int index) const
{
    const ZVariant d = modelData(index);
    if (d.toObject() || d.holds<std::shared_ptr<ZVariantMap>>())
        return d;
    ZVariantMap m;
    m["index"] = index;
    m["modelData"] = d;
    return m;
}

// Builds one instance with its own context entry, through which bindings in the delegate see the
// row. Returns null, leaving nothing behind, if the component is missing, not ready or fails to
// create.
ZObject *ZVireoDelegateModel::createDelegate(ZZmlComponent *delegate, ZObject *owner, int index,
                                             const ZVariant &model, const ZVariant &modelData,
                                             ZVireoItem *visualParent)
{
    if (!delegate || !delegate->isReady())
        return nullptr;
    auto *entry = new ZObject;
    entry->setObjectName(kEntryName);
    const std::vector<ExtraName> *extras = extrasOf(delegate);
    entryMeta(extras).install(entry);
    ZDynamicMetaObject::writeValue(entry, 0, index);
    ZDynamicMetaObject::writeValue(entry, 1, modelData);
    ZDynamicMetaObject::writeValue(entry, 2, model);
    // Extras are written before creation starts, so bindings find their initial values on first
    // evaluation.
    if (extras)
        for (std::size_t i = 0; i < extras->size(); ++i)
            ZDynamicMetaObject::writeValue(entry, static_cast<int>(3 + i), (*extras)[i].initial);
    auto ctx = std::make_shared<ZZmlContext>(delegate->creationContext());
    ctx->setContextObject(entry);
    ZVariantMap initial;
    initial["index"] = index;
    initial["model"] = model;
    initial["modelData"] = modelData;
    if (visualParent)
        initial["parent"] = ZVariant(static_cast<ZObject *>(visualParent));
    // The entry's names go to the delegate's root when it declares them; the engine
    // leaves out the others without formatting a complaint, and complaints about them
    // from creations nested in this one are expected here too.
    ZZmlMessageHandler previous;
    previous = zmlInstallMessageHandler([&previous](const ZObject *o, const std::string &m) {
        if (isEntryWarning(m))
            return;
        // The earlier handler is put back while the message is forwarded; otherwise zmlWarning
        // would call this handler again without end. With nested creations each level passes the
        // message outwards in the same way.
        ZZmlMessageHandler mine = zmlInstallMessageHandler(previous);
        zmlWarning(o, m);
        zmlInstallMessageHandler(mine);
    });
    ZObject *o = delegate->createWithContext(ctx, owner, initial, ZZmlComponent::SkipUndeclaredInitialProperties);
    zmlInstallMessageHandler(previous);
    if (!o) {
        // The entry has no parent yet, so nobody else would free it.
        delete entry;
        return nullptr;
    }
    // Ties the entry's lifetime to the instance and makes it a child, which is where
    // contextObjectOf looks for it.
    entry->setParent(o);
    return o;
}

void ZVireoDelegateModel::addContextProperty(ZZmlComponent *delegate, const std::string &name, const ZVariant &initial)
{
    if (!delegate || name.empty())
        return;
    auto &all = extraNames();
    // Dead components go first, so a key match below cannot be a leftover from an earlier
    // component at the same address.
    std::erase_if(all, [](const auto &e) { return !e.second.component.data(); });
    for (auto &[key, e] : all)
        if (key == delegate) {
            for (ExtraName &n : e.names)
                if (n.name == name) {
                    // A repeated name only replaces the starting value; entries already created
                    // keep theirs.
                    n.initial = initial;
                    return;
                }
            e.names.push_back({name, initial});
            return;
        }
    all.push_back({delegate, ExtraNames{delegate, {{name, initial}}}});
}

ZObject *ZVireoDelegateModel::contextObjectOf(const ZObject *instance)
{
    if (!instance)
        return nullptr;
    for (ZObject *c : instance->children())
        if (c->objectName() == kEntryName)
            return c;
    return nullptr;
}

// The creation callback parents a new instance to the given item, or to this model if there is
// none, and returns null when the delegate cannot be instantiated.
ZObject *ZVireoDelegateModel::object(int index, ZVireoItem *parent)
{
    if (index < 0 || index >= count())
        return nullptr;
    const ZVariant model = modelObject(index), data = modelData(index);
    return m_instances.take(index, model, data, [&] {
        return createDelegate(m_delegate.data(), parent ? static_cast<ZObject *>(parent) : this, index, model, data,
                              parent);
    });
}

void ZVireoDelegateModel::release(ZObject *object)
{
    m_instances.release(object);
}

void ZVireoDelegateModel::reset()
{
    m_instances.clear();
    zvNotify(this, ModelReset);
    zvNotify(this, CountChanged);
}

// ---------------------------------------------------------------------------

ZVireoDelegateInstances::~ZVireoDelegateInstances()
{
    clear();
}

ZObject *ZVireoDelegateInstances::existing(int index) const
{
    auto it = m_byIndex.find(index);
    return it == m_byIndex.end() ? nullptr : it->second.data();
}

int ZVireoDelegateInstances::indexOf(const ZObject *object) const
{
    if (!object)
        return -1;
    for (const auto &[index, p] : m_byIndex)
        if (p.data() == object)
            return index;
    return -1;
}

// Returns false for an object that is not currently handed out, which is then left untouched. The
// index is freed before parking, so the object is never both shown and pooled.
bool ZVireoDelegateInstances::release(ZObject *object)
{
    for (auto it = m_byIndex.begin(); it != m_byIndex.end(); ++it)
        if (it->second.data() == object) {
            m_byIndex.erase(it);
            park(object);
            return true;
        }
    return false;
}

void ZVireoDelegateInstances::park(ZObject *object)
{
    // Pooled objects can be destroyed from elsewhere; clearing them out first keeps dead entries
    // from using up the limit.
    std::erase_if(m_pool, [](const ZPointer<ZObject> &p) { return !p.data(); });
    if (m_pool.size() >= kPoolSize) {
        // With the pool full the object is deleted at once, so callers must not use it after
        // releasing it.
        delete object;
        return;
    }
    if (auto *item = zobject_cast<ZVireoItem>(object))
        item->setVisible(false);
    m_pool.emplace_back(object);
}

// Takes the most recently parked object that is still alive, or returns null if none is left. The
// new row's data is assigned while the item is hidden, so the old row's content does not show.
ZObject *ZVireoDelegateInstances::reuse(int index, const ZVariant &model, const ZVariant &modelData)
{
    while (!m_pool.empty()) {
        ZObject *o = m_pool.back().data();
        m_pool.pop_back();
        if (!o)
            continue;
        assign(o, index, model, modelData);
        if (auto *item = zobject_cast<ZVireoItem>(o))
            item->setVisible(true);
        return o;
    }
    return nullptr;
}

void ZVireoDelegateInstances::clear()
{
    // Both containers are emptied before anything is deleted, so code triggered by a destructor
    // finds no half-deleted entries. The tracked pointers turn null if one deletion takes another
    // object with it, and deleting null does nothing.
    auto shown = std::move(m_byIndex);
    auto pool = std::move(m_pool);
    m_byIndex.clear();
    m_pool.clear();
    for (auto &[index, p] : shown)
        delete p.data();
    for (auto &p : pool)
        delete p.data();
}

// Rebinds an instance to a row along both routes used at creation: the context entry, and
// properties the delegate's root declares itself. Extra names are not written, so they carry their
// values over to the new row.
void ZVireoDelegateInstances::assign(ZObject *instance, int index, const ZVariant &model, const ZVariant &modelData)
{
    if (ZObject *entry = ZVireoDelegateModel::contextObjectOf(instance)) {
        ZDynamicMetaObject::writeValue(entry, 0, index);
        ZDynamicMetaObject::writeValue(entry, 1, modelData);
        ZDynamicMetaObject::writeValue(entry, 2, model);
    }
    // The null pointer for "index" stands for indexValue, which is substituted in the loop.
    const std::pair<const char *, const ZVariant *> names[] = {{"index", nullptr}, {"modelData", &modelData},
                                                              {"model", &model}};
    const ZVariant indexValue(index);
    for (const auto &[name, value] : names) {
        ZZmlProperty p(instance, name);
        if (!p.isValid())
            continue;
        const ZVariant &v = value ? *value : indexValue;
        const ZVariant now = p.read();
        // Writing only real differences avoids needless writes to declared properties when the
        // row's data is the same.
        if (now.typeId() != v.typeId() || !(now == v))
            p.write(v);
    }
}

// ---------------------------------------------------------------------------

ZVireoModelAdaptor::ZVireoModelAdaptor(ZObject *owner) : m_owner(owner), m_own(new ZVireoDelegateModel(owner))
{
    m_own->setObjectName("delegateModel");
}

ZVireoModelAdaptor::~ZVireoModelAdaptor()
{
    // The relays capture this adaptor, while their context object is the owner, which may live
    // longer.
    for (auto &c : m_connections)
        ZObject::disconnect(c);
}

void ZVireoModelAdaptor::setModel(const ZVariant &m)
{
    m_model = m;
    if (auto *im = zobject_cast<ZVireoInstanceModel>(m.toObject())) {
        m_external = im;
        // Empties the inner model so it keeps no rows while an external one is in use. The
        // delegate set on it stays and applies again when a plain model returns.
        m_own->setModel(ZVariant());
    } else {
        m_external.clear();
        m_own->setModel(m);
    }
    connectModel();
    // Called directly because switching to an external model does not make that model emit a
    // reset.
    if (m_changed)
        m_changed();
}

void ZVireoModelAdaptor::setDelegate(ZZmlComponent *c)
{
    m_own->setDelegate(c);
}

ZZmlComponent *ZVireoModelAdaptor::delegate() const
{
    return m_own->delegate();
}

// Falls back to the inner model when no external one is set or it has been destroyed.
ZVireoInstanceModel *ZVireoModelAdaptor::instanceModel() const
{
    if (ZVireoInstanceModel *e = m_external.data())
        return e;
    return m_own;
}

int ZVireoModelAdaptor::count() const
{
    return instanceModel()->count();
}

void ZVireoModelAdaptor::onChanged(std::function<void()> changed)
{
    m_changed = std::move(changed);
    connectModel();
}

// Drops the old connections first, so repeated calls do not lead to several callbacks per reset.
// The relay reads m_changed when it fires, so a callback set later is picked up too.
void ZVireoModelAdaptor::connectModel()
{
    for (auto &c : m_connections)
        ZObject::disconnect(c);
    m_connections.clear();
    ZVireoInstanceModel *m = instanceModel();
    auto relay = [this](ZVariant **) {
        if (m_changed)
            m_changed();
    };
    m_connections.push_back(zvConnect(m, ZVireoInstanceModel::ModelReset, m_owner, relay));
}
