#include "zobject.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// ---------------------------------------------------------------------------
// Meta-object of ZObject: two signals, one property.

namespace {
const ZMetaMethodData kObjectMethods[] = {
    {"destroyed(ZObject*)", "object", "void", ZMethodKind::Signal},
    {"objectNameChanged()", "", "void", ZMethodKind::Signal},
};
const ZMetaPropertyData kObjectProperties[] = {
    {"objectName", "ZString", ZPropertyFlags::ReadWrite, 1},
};
}  // namespace

const ZMetaObject ZObject::staticMetaObject = {
    "ZObject", nullptr, nullptr, 0, nullptr, 0, kObjectMethods, 2, kObjectProperties, 1, &ZObject::zu_static_metacall,
};

void ZObject::zu_static_metacall(ZObject *o, ZMetaCall call, int index, ZVariant **argv)
{
    switch (call) {
    case ZMetaCall::InvokeMetaMethod:
        if (index == 0)
            o->destroyed(argv && argv[1] ? argv[1]->toObject() : o);
        else if (index == 1)
            o->objectNameChanged();
        break;
    case ZMetaCall::ReadProperty:
        if (index == 0 && argv && argv[0])
            *argv[0] = ZVariant(o->objectName());
        break;
    case ZMetaCall::WriteProperty:
        if (index == 0 && argv && argv[0])
            o->setObjectName(argv[0]->toString().toStdString());
        break;
    case ZMetaCall::ResetProperty:
    case ZMetaCall::IndexOfMethod:
        break;
    }
}

const ZMetaObject *ZObject::metaObject() const
{
    return m_dynamic ? m_dynamic : &staticMetaObject;
}

const ZMetaObject *ZObject::zu_staticMetaObject() const
{
    return &staticMetaObject;
}

void *ZObject::zu_metacast(const char *className)
{
    if (!className)
        return nullptr;
    if (std::strcmp(className, "ZObject") == 0)
        return this;
    return nullptr;
}

int ZObject::zu_metacall(ZMetaCall call, int index, ZVariant **argv)
{
    return zHandleMetacall(&staticMetaObject, this, call, index, argv);
}

int zHandleMetacall(const ZMetaObject *mo, ZObject *object, ZMetaCall call, int index, ZVariant **argv)
{
    if (index < 0)
        return index;
    if (call == ZMetaCall::IndexOfMethod)
        return index;  // asked of a class's static meta-call directly, never routed
    if (call == ZMetaCall::InvokeMetaMethod) {
        if (index < mo->m_methodCount) {
            if (mo->m_staticMetacall)
                mo->m_staticMetacall(object, call, index, argv);
            return -1;
        }
        return index - mo->m_methodCount;
    }
    if (index < mo->m_propertyCount) {
        if (mo->m_staticMetacall)
            mo->m_staticMetacall(object, call, index, argv);
        return -1;
    }
    return index - mo->m_propertyCount;
}

// ---------------------------------------------------------------------------
// Connections.
//
// Each sender keeps one list per signal. Emission walks the list by index up to
// the length it had when the emission began, so connections made during an
// emission are first called by the next one; disconnected entries are marked dead
// and removed once no emission of that signal is running. An entry is either an
// ordinary connection (a shared node, which handles can outlive) or a dependency
// record kept by its owner; a record knows its place in the list, so it is
// unlinked without a search. An entry keeps the record's receiver beside the
// record: an emission goes from the list straight to the receiver.

namespace {
// An ordinary connection: a record of its own, held by the sender's list (`self`)
// while it is listed and by the handles' weak pointers.
struct ConnectionNode : ZSignalReceiver {
    ZSignalRecord record;
    ZSlotFunction slot;
    std::shared_ptr<ZObjectGuardRecord> context;  // null: no context
    std::shared_ptr<ConnectionNode> self;
    bool alive = true;
};

// An emission running: a sender destroyed by one of its slots marks the frames of
// its own emissions (it keeps them innermost first), and the walk stops there.
struct EmitFrame {
    EmitFrame *outer;
    bool senderGone;
};
}  // namespace

// The number of bits set, in a few instructions inline: the build targets processors
// without a population-count instruction, where std::popcount is a library call.
namespace {
unsigned bitCount(std::uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return unsigned((x * 0x0101010101010101u) >> 56);
}
}  // namespace

// An entry of a list: null `record` (and receiver) when ended since the last
// compaction.
struct ListEntry {
    ZSignalReceiver *receiver;
    ZSignalRecord *record;
};

// The entries of one signal: most signals have one or two, kept in place (an
// emission then reads them where it found the list); three or more go to an array
// whose capacity is at least four and the size rounded up to a power of two (after
// a compaction the array may be larger; it is then replaced a little early). Plain
// data, so that the sorted lists of a sender move as bytes when one is inserted; the
// owner releases it. Its size and the list's fields come first, then the entries: an
// emission of a signal heard once reads its first half only.
class RecordList {
public:
    int signal = -1;
    int emitting = 0;
    unsigned dead = 0;  // ended since the last compaction (null entries)

    static constexpr unsigned kInPlace = 2;
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    ListEntry &operator[](std::size_t i) { return onHeap() ? m_data.many[i] : m_data.few[i]; }
    ListEntry *begin() { return onHeap() ? m_data.many : m_data.few; }
    ListEntry *end() { return begin() + m_size; }
    const ListEntry *entries() const { return onHeap() ? m_data.many : m_data.few; }
    bool inPlace() const { return !onHeap(); }
    void push_back(ListEntry r)
    {
        if (m_size < kInPlace) {
            m_data.few[m_size++] = r;
            return;
        }
        if (m_size == kInPlace) {
            // Room for four: a signal heard three times is mostly heard more often.
            auto *many = new ListEntry[4];
            std::copy(m_data.few, m_data.few + kInPlace, many);
            m_data.many = many;
        } else if (m_size >= 4 && (m_size & (m_size - 1)) == 0) {  // full
            auto *many = new ListEntry[std::size_t(m_size) * 2];
            std::copy(m_data.many, m_data.many + m_size, many);
            delete[] m_data.many;
            m_data.many = many;
        }
        m_data.many[m_size++] = r;
    }
    // Shrinks to the first n entries; two or fewer go back in place.
    void resize(std::size_t n)
    {
        if (n >= m_size)
            return;
        if (n <= kInPlace && onHeap()) {
            ListEntry *many = m_data.many;
            std::fill(m_data.few, m_data.few + kInPlace, ListEntry{});
            std::copy(many, many + n, m_data.few);
            delete[] many;
        }
        m_size = static_cast<unsigned>(n);
    }

    void release()
    {
        if (onHeap())
            delete[] m_data.many;
        std::fill(m_data.few, m_data.few + kInPlace, ListEntry{});
        m_size = 0;
    }

private:
    bool onHeap() const { return m_size > kInPlace; }
    unsigned m_size = 0;
    union Data {
        ListEntry few[kInPlace];  // up to two entries
        ListEntry *many;
    } m_data{};
};
static_assert(std::is_trivially_copyable_v<RecordList>);

// The connections of one sender: a header and its lists, sorted by signal, in one
// block, so that an emission goes from the sender to the block and in it straight
// to the list it runs. Lists are only ever added; the block is replaced by a larger
// one when it is full (which moves every list and the header with it).
struct ZObject::Connections {
    using List = RecordList;
    static_assert(std::is_trivially_copyable_v<List>);

    EmitFrame *frames = nullptr;  // the object's emissions running, innermost first
    // Bit s of every signal s below kMapped with a list. Such a signal's list is found
    // without a search: its place is the number of listed signals below it, so an
    // emission touches the one list it runs and none of the others. Lists of higher
    // signals sort after all of these and are searched.
    static constexpr unsigned kMapped = 128;
    std::uint64_t mapped[kMapped / 64] = {};
    // Only the signals that have been connected have a list: an object with a few
    // connections does not pay for every signal its class has.
    unsigned count = 0;     // lists in use
    unsigned capacity = 0;  // lists the block has room for
    // Connections for which this object is the context: ended with it. Kept apart,
    // as few objects are contexts.
    struct ContextRecords {
        std::vector<std::weak_ptr<ConnectionNode>> nodes;
        std::size_t kept = 0;  // the records left by the last sweep
    };
    std::unique_ptr<ContextRecords> asContext;

    // A block with room for `lists` lists (none for an object that is only a context).
    static Connections *create(unsigned lists)
    {
        void *p = ::operator new(sizeof(Connections) + std::size_t(lists) * sizeof(List));
        auto *c = new (p) Connections;
        c->capacity = lists;
        return c;
    }
    static void operator delete(void *p) { ::operator delete(p); }
    Connections() = default;
    Connections(const Connections &) = delete;
    Connections &operator=(const Connections &) = delete;
    ~Connections()
    {
        for (List &l : *this)
            l.release();
    }

    List *begin() { return reinterpret_cast<List *>(this + 1); }
    List *end() { return begin() + count; }

    // The number of lists of mapped signals below `s` (itself below kMapped).
    std::size_t placeOf(unsigned s) const
    {
        const unsigned word = s / 64;
        std::size_t n = std::size_t(bitCount(mapped[word] & ((std::uint64_t(1) << (s % 64)) - 1)));
        for (unsigned w = 0; w < word; ++w)
            n += bitCount(mapped[w]);
        return n;
    }
    bool isMapped(unsigned s) const { return (mapped[s / 64] >> (s % 64)) & 1; }
    // The first list of a signal past the mapped ones, or where it would go.
    List *searchUnmapped(int signal)
    {
        std::size_t below = 0;
        for (std::uint64_t w : mapped)
            below += bitCount(w);
        return std::lower_bound(begin() + below, end(), signal, [](const List &l, int s) { return l.signal < s; });
    }

    // Where the list of `signal` is, or would go, among the lists; `listed`: whether
    // it is there.
    std::size_t placeOf(int signal, bool &listed)
    {
        if (unsigned(signal) < kMapped) {
            listed = isMapped(unsigned(signal));
            return placeOf(unsigned(signal));
        }
        List *it = searchUnmapped(signal);
        listed = it != end() && it->signal == signal;
        return std::size_t(it - begin());
    }
    List *find(int signal)
    {
        bool listed = false;
        const std::size_t at = placeOf(signal, listed);
        return listed ? begin() + at : nullptr;
    }
    // The list of `signal` of `sender` (which has a block), added when there is none;
    // adding one may replace the block.
    static List &obtain(ZObject *sender, int signal)
    {
        Connections *c = sender->m_connections.get();
        bool listed = false;
        const std::size_t at = c->placeOf(signal, listed);
        if (listed)
            return c->begin()[at];
        if (c->count == c->capacity)
            c = grow(sender);
        List *place = c->begin() + at;
        std::move_backward(place, c->end(), c->end() + 1);
        *place = List{};
        place->signal = signal;
        ++c->count;
        if (unsigned(signal) < kMapped)
            c->mapped[unsigned(signal) / 64] |= std::uint64_t(1) << (unsigned(signal) % 64);
        return *place;
    }
    // Replaces the sender's block by one with room for twice as many lists (four at
    // first: objects that are connected at all mostly are on a few signals).
    static Connections *grow(ZObject *sender)
    {
        Connections *old = sender->m_connections.get();
        Connections *c = create(old->capacity ? old->capacity * 2 : 4);
        c->frames = old->frames;
        std::copy(std::begin(old->mapped), std::end(old->mapped), c->mapped);
        std::copy(old->begin(), old->end(), c->begin());
        c->count = old->count;
        c->asContext = std::move(old->asContext);
        old->count = 0;  // its lists are the new block's now
        sender->m_connections.reset(c);
        return c;
    }

    static void compact(List &l)
    {
        if (l.emitting == 0 && l.dead > 0) {
            std::size_t out = 0;
            for (ListEntry e : l) {
                if (!e.record)
                    continue;
                e.record->slot = static_cast<unsigned>(out);
                l[out++] = e;
            }
            l.resize(out);
            l.dead = 0;
        }
    }
    // After a disconnection: the list is compacted once its dead entries are as
    // many as half of it, so that ending n connections one by one costs O(n).
    static void compactAfterDisconnect(List &l)
    {
        if (l.dead * 2 >= l.size())
            compact(l);
    }

    static void append(ZObject *sender, ZSignalReceiver *receiver, ZSignalRecord *record, int signal)
    {
        if (!sender->m_connections)
            sender->m_connections.reset(create(4));
        List &list = obtain(sender, signal);
        sender->m_state |= std::uint64_t(1) << listedBit(signal);
        record->sender = sender;
        record->signal = signal;
        record->slot = static_cast<unsigned>(list.size());
        list.push_back(ListEntry{receiver, record});
    }
    // Runs an ordinary connection's slot.
    static void runConnection(ZSignalReceiver *receiver, ZSignalRecord *record, ZObject *sender, int signal,
                              ZVariant **argv);
    static bool isConnection(const ZSignalReceiver *r) { return r->notify == &runConnection; }
    // Takes a record out of its sender's list; `notify`: tell the sender.
    static void remove(ZSignalRecord *record, bool notify)
    {
        ZObject *s = record->sender;
        if (!s)
            return;
        record->sender = nullptr;
        List *listed = s->m_connections ? s->m_connections->find(record->signal) : nullptr;
        if (!listed || record->slot >= listed->size() || (*listed)[record->slot].record != record)
            return;
        (*listed)[record->slot] = ListEntry{};
        ++listed->dead;
        // A sender on its way out drops its lists whole.
        if (!s->isBeingDestroyed()) {
            compactAfterDisconnect(*listed);
            if (notify)
                s->disconnectNotify(s->metaObject()->method(record->signal));
        }
    }
};

void ZObject::Connections::runConnection(ZSignalReceiver *receiver, ZSignalRecord *record, ZObject *, int,
                                         ZVariant **argv)
{
    auto *n = static_cast<ConnectionNode *>(receiver);
    if (n->context && !n->context->object) {
        // Its context is gone: the connection ends.
        n->alive = false;
        remove(record, false);
        n->self.reset();
        return;
    }
    // A slot that disconnects itself while it runs stays until it returns.
    std::shared_ptr<ConnectionNode> hold = n->self;
    n->slot(argv);
}

bool ZConnection::isConnected() const
{
    auto n = std::static_pointer_cast<ConnectionNode>(m_node.lock());
    return n && n->alive;
}

ZConnection ZObject::connect(const ZObject *sender, int signalIndex, const ZObject *context, ZSlotFunction slot)
{
    if (!sender || signalIndex < 0 || !slot || sender->isBeingDestroyed())
        return {};
    ZMetaMethod m = sender->metaObject()->method(signalIndex);
    if (!m.isValid() || m.methodType() != ZMethodKind::Signal)
        return {};
    auto *s = const_cast<ZObject *>(sender);
    auto node = std::make_shared<ConnectionNode>();
    node->slot = std::move(slot);
    node->notify = &Connections::runConnection;
    node->self = node;
    if (context) {
        auto *c = const_cast<ZObject *>(context);
        node->context = zObjectGuardRecord(c);
        if (!c->m_connections)
            c->m_connections.reset(Connections::create(0));
        auto &records = c->m_connections->asContext;
        if (!records)
            records = std::make_unique<Connections::ContextRecords>();
        auto &ctx = records->nodes;
        // Drop records of ended connections now and then: when the list has doubled
        // since the last sweep.
        if (ctx.size() > 32 && ctx.size() >= 2 * records->kept) {
            std::erase_if(ctx, [](const std::weak_ptr<ConnectionNode> &w) { return w.expired(); });
            records->kept = ctx.size();
        }
        ctx.push_back(node);
    }
    Connections::append(s, node.get(), &node->record, signalIndex);
    s->connectNotify(m);
    return ZConnection(std::static_pointer_cast<void>(node));
}

bool ZObject::link(ZSignalRecord *record, ZSignalReceiver *receiver, ZObject *sender, int signalIndex)
{
    if (!record)
        return false;
    unlink(record);
    if (!receiver || !receiver->notify || !sender || signalIndex < 0 || sender->isBeingDestroyed())
        return false;
    ZMetaMethod m = sender->metaObject()->method(signalIndex);
    if (!m.isValid() || m.methodType() != ZMethodKind::Signal)
        return false;
    Connections::append(sender, receiver, record, signalIndex);
    sender->connectNotify(m);
    return true;
}

void ZObject::unlink(ZSignalRecord *record)
{
    if (record)
        Connections::remove(record, true);
}

void ZObject::relink(ZSignalRecord *from, ZSignalRecord *to)
{
    if (!from || !to || from == to)
        return;
    unlink(to);
    *to = *from;
    from->sender = nullptr;
    ZObject *s = to->sender;
    Connections::List *listed = s && s->m_connections ? s->m_connections->find(to->signal) : nullptr;
    if (listed && to->slot < listed->size() && (*listed)[to->slot].record == from)
        (*listed)[to->slot].record = to;
    else
        to->sender = nullptr;
}

ZConnection ZObject::connect(const ZObject *sender, std::string_view signalName, const ZObject *context,
                             ZSlotFunction slot)
{
    if (!sender)
        return {};
    return connect(sender, sender->metaObject()->indexOfSignal(signalName), context, std::move(slot));
}

bool ZObject::disconnect(const ZConnection &connection)
{
    auto n = std::static_pointer_cast<ConnectionNode>(connection.node().lock());
    if (!n || !n->alive)
        return false;
    n->alive = false;
    // The list's hold goes; a slot that is running keeps its node until it returns.
    Connections::remove(&n->record, true);
    n->self.reset();
    return true;
}

int ZObject::receivers(int signalIndex) const
{
    Connections::List *list = m_connections ? m_connections->find(signalIndex) : nullptr;
    if (!list)
        return 0;
    int n = 0;
    for (ListEntry e : *list) {
        if (!e.record)
            continue;
        if (Connections::isConnection(e.receiver)) {
            auto *node = static_cast<const ConnectionNode *>(e.receiver);
            if (!node->alive || (node->context && !node->context->object))
                continue;
        }
        ++n;
    }
    return n;
}

bool ZObject::hasConnections(int signalIndex) const
{
    return receivers(signalIndex) > 0;
}

namespace {
// The lines of a connection block asked for ahead of an emission.
constexpr std::size_t kPrefetchedBlockLines = 4;
}  // namespace

void ZObject::prefetchConnected(int step, const SignalSet &signals) const
{
    const Connections *c = m_connections.get();
    if (step < 0 || step >= kPrefetchSteps)
        return;
    constexpr std::size_t kLine = 64;
    if (step == 0) {
        // The block is not read yet: its header and first lists, whatever its size
        // (asking for memory past a block is harmless).
        for (std::size_t at = 0; at < kPrefetchedBlockLines * kLine; at += kLine)
            __builtin_prefetch(reinterpret_cast<const char *>(c) + at);
        return;
    }
    // A list of one or two keeps its entries in the block: its receivers' first two
    // lines are asked for. A longer list's array is asked for instead.
    const auto *lists = reinterpret_cast<const Connections::List *>(c + 1);
    for (unsigned l = 0; l < c->count; ++l) {
        const Connections::List &list = lists[l];
        if (!signals.has(list.signal))
            continue;
        if (!list.inPlace()) {
            __builtin_prefetch(list.entries());
            continue;
        }
        for (std::size_t i = 0; i < list.size(); ++i)
            if (const ZSignalReceiver *r = list.entries()[i].receiver) {
                __builtin_prefetch(r);
                __builtin_prefetch(reinterpret_cast<const char *>(r) + kLine);
            }
    }
}

void ZMetaObject::activateConnected(ZObject *sender, const ZMetaObject *mo, int localSignalIndex, ZVariant **argv)
{
    if (!sender || !sender->m_connections)
        return;
    const int signal = mo->methodOffset() + localSignalIndex;
    auto *conns = sender->m_connections.get();
    if (!sender->isListed(signal))
        return;
    ZObject::Connections::List *list = conns->find(signal);
    if (!list || list->empty())
        return;
    ZVariant *none[1] = {nullptr};
    if (!argv)
        argv = none;
    // A slot that destroys the sender stops the walk: the sender marks this frame.
    EmitFrame frame{conns->frames, false};
    conns->frames = &frame;
    struct Pop {
        EmitFrame &f;
        ZObject *sender;
        ~Pop()
        {
            if (!f.senderGone)
                sender->m_connections->frames = f.outer;
        }
    } pop{frame, sender};
    // A slot may connect to another signal of the sender, which can move the lists
    // and replace their block: the list is looked up again after a slot that added one.
    const std::size_t count = list->size();
    std::size_t lists = conns->count;
    ++list->emitting;
    for (std::size_t i = 0; i < count; ++i) {
        // A record unlinked meanwhile is null; one moved is found at its new place.
        // Nothing of it is read after it ran: its owner may have ended it. The
        // record itself is not read here at all: its receiver has what it needs.
        const ListEntry e = (*list)[i];
        if (!e.record)
            continue;
        e.receiver->notify(e.receiver, e.record, sender, signal, argv);
        if (frame.senderGone)
            return;  // the sender is gone, and its lists with it
        if (sender->m_connections.get() != conns || conns->count != lists) {
            conns = sender->m_connections.get();
            lists = conns->count;
            list = conns->find(signal);
        }
    }
    --list->emitting;
    ZObject::Connections::compact(*list);
}

// ---------------------------------------------------------------------------
// Life cycle.

std::shared_ptr<ZObjectGuardRecord> zObjectGuardRecord(ZObject *object)
{
    if (!object)
        return nullptr;
    if (!object->m_guard)
        object->m_guard = std::make_shared<ZObjectGuardRecord>(ZObjectGuardRecord{object});
    return object->m_guard;
}

namespace {
ZObject::DestructionWatch g_destructionWatch = nullptr;
}  // namespace

void ZObject::setDestructionWatch(DestructionWatch watch)
{
    g_destructionWatch = watch;
}

ZObject::ZObject(ZObject *parent)
{
    if (parent)
        setParent(parent);
}

ZObject::~ZObject()
{
    m_state |= kDestroying;
    if (g_destructionWatch)
        g_destructionWatch(this);
    destroyed(this);

    // Children first, in order; each removes itself from our list, which is kept
    // reversed meanwhile so that each removal takes the last entry.
    std::reverse(m_children.begin(), m_children.end());
    while (!m_children.empty()) {
        ZObject *child = m_children.back();
        delete child;
    }
    m_extra.reset();
    if (m_parent) {
        removeFromSiblings();
        m_parent = nullptr;
    }
    if (m_attachedTo) {
        auto &list = m_attachedTo->m_attached;
        std::erase_if(list, [this](const auto &p) { return p.second == this; });
        m_attachedTo = nullptr;
    }
    if (m_guard)
        m_guard->object = nullptr;
    if (m_connections) {
        for (EmitFrame *f = m_connections->frames; f; f = f->outer)
            f->senderGone = true;
        // Records are left unlinked; the connections end, and their nodes go once
        // every list has been seen.
        std::vector<std::shared_ptr<ConnectionNode>> ended;
        for (auto &l : *m_connections)
            for (ListEntry e : l) {
                if (!e.record)
                    continue;
                e.record->sender = nullptr;
                if (Connections::isConnection(e.receiver)) {
                    auto *n = static_cast<ConnectionNode *>(e.receiver);
                    n->alive = false;
                    ended.push_back(std::move(n->self));
                }
            }
        if (m_connections->asContext)
            for (auto &w : m_connections->asContext->nodes)
                if (auto n = w.lock()) {
                    n->alive = false;
                    Connections::remove(&n->record, false);
                    n->self.reset();
                }
    }
}

void ZObject::setParent(ZObject *parent)
{
    if (parent == m_parent)
        return;
    for (ZObject *p = parent; p; p = p->m_parent)
        if (p == this)
            return;  // would make a cycle
    if (m_parent)
        removeFromSiblings();
    m_parent = parent;
    if (parent) {
        // A parent mostly gets more than one child: room for four at once instead of
        // growing through one and two.
        if (parent->m_children.capacity() == 0)
            parent->m_children.reserve(4);
        parent->m_children.push_back(this);
    }
}

// Searched from the end: children are mostly removed last first, or (while the
// parent is destroyed, its list reversed) from the end.
void ZObject::removeFromSiblings()
{
    auto &siblings = m_parent->m_children;
    auto it = std::find(siblings.rbegin(), siblings.rend(), this);
    if (it != siblings.rend())
        siblings.erase(std::next(it).base());
}

void ZObject::setObjectName(const std::string &name)
{
    if (name == m_objectName)
        return;
    m_objectName = name;
    objectNameChanged();
}

void ZObject::destroyed(ZObject *object)
{
    ZVariant arg(object);
    ZVariant *argv[2] = {nullptr, &arg};
    ZMetaObject::activate(this, &staticMetaObject, DestroyedSignal, argv);
}

void ZObject::objectNameChanged()
{
    ZMetaObject::activate(this, &staticMetaObject, ObjectNameChangedSignal);
}

bool ZObject::inherits(const char *className) const
{
    for (const ZMetaObject *m = metaObject(); m; m = m->superClass())
        if (className && std::strcmp(m->className(), className) == 0)
            return true;
    return false;
}

bool ZObject::event(ZEvent *) { return false; }
bool ZObject::eventFilter(ZObject *, ZEvent *) { return false; }
void ZObject::timerEvent(ZEvent *) {}
void ZObject::childEvent(ZEvent *) {}
void ZObject::customEvent(ZEvent *) {}
void ZObject::connectNotify(const ZMetaMethod &) {}
void ZObject::disconnectNotify(const ZMetaMethod &) {}

ZVariant ZObject::property(std::string_view name) const
{
    int i = metaObject()->indexOfProperty(name);
    return i < 0 ? ZVariant() : metaObject()->property(i).read(this);
}

bool ZObject::setProperty(std::string_view name, const ZVariant &value)
{
    int i = metaObject()->indexOfProperty(name);
    return i >= 0 && metaObject()->property(i).write(this, value);
}

bool ZObject::resetProperty(std::string_view name)
{
    int i = metaObject()->indexOfProperty(name);
    return i >= 0 && metaObject()->property(i).reset(this);
}

ZObject *ZObject::attachedObject(ZObject *attachee, const void *key, AttachedFactory factory, bool create)
{
    if (!attachee || attachee->isBeingDestroyed())
        return nullptr;
    for (auto &[k, obj] : attachee->m_attached)
        if (k == key)
            return obj;
    if (!create || !factory)
        return nullptr;
    ZObject *obj = factory(attachee);
    if (!obj)
        return nullptr;
    for (auto &[k, existing] : attachee->m_attached)
        if (k == key) {  // a nested request during construction created one already
            delete obj;
            return existing;
        }
    obj->m_attachedTo = attachee;
    attachee->m_attached.emplace_back(key, obj);
    return obj;
}
