// Dependency edges, marking and effect creation.
#include <algorithm>

#include "effect_run.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/reactive/effect.hpp"

namespace vuro::detail {

namespace {

// Puts the source entry at `from` into position `to` of `e.sources`, keeping
// its counterpart's back index right.
void move_source_entry(Runtime& rt, EffectRun& e, std::uint32_t from, std::uint32_t to) {
    const Edge moved = e.sources[from];
    e.sources[to] = moved;
    edge_node(rt, moved.index).subscribers[moved.back].back = to;
}

void swap_source_entries(Runtime& rt, EffectRun& e, std::uint32_t i, std::uint32_t j) {
    const Edge a = e.sources[i];
    const Edge b = e.sources[j];
    e.sources[i] = b;
    e.sources[j] = a;
    edge_node(rt, b.index).subscribers[b.back].back = i;
    edge_node(rt, a.index).subscribers[a.back].back = j;
}

// Drops the vacant entries of `n`'s readers, keeping the order of the rest.
void compact_subscribers(Runtime& rt, Node& n) {
    n.subscribers.compact([&rt](const Edge& moved, std::uint32_t to) {
        edge_node(rt, moved.index).run()->sources[moved.back].back = to;
    });
}

// Makes room for one more reader of `n`: drops the vacant entries when they
// are half the list or more, else doubles it, so that a list whose readers
// come and go neither grows without end nor is compacted more often than
// once per half its length of departures.
[[gnu::noinline]] void make_subscriber_room(Runtime& rt, Node& n) {
    const Edge* const edges = n.subscribers.data();
    const std::uint32_t size = n.subscribers.size();
    std::uint32_t vacant = 0;
    for (std::uint32_t i = 0; i < size; ++i) vacant += edges[i].index == kVacant ? 1 : 0;
    if (vacant * 2 >= size) {
        compact_subscribers(rt, n);
    } else {
        n.subscribers.grow();
    }
}

// Appends reader `observer`, whose source entry for `n` is at `source_pos`,
// to `n`'s readers and answers its position there.
std::uint32_t add_subscriber(Runtime& rt, Node& n, std::uint32_t observer, std::uint32_t source_pos) {
    if (n.subscribers.full()) make_subscriber_room(rt, n);
    const std::uint32_t at = n.subscribers.size();
    n.subscribers.push_back_into_room(edge_of(observer, source_pos));
    return at;
}

// Removes the source entry at `pos` of effect `n`; a running effect keeps its
// confirmed entries in front.
void remove_source_at(Runtime& rt, Node& n, std::uint32_t pos) {
    EffectRun& e = *n.run();
    const bool tracked = &e == rt.tracking;
    if (tracked) store_cursor(rt);
    SourceList& sources = e.sources;
    if (has(n.flags, kRunning) && pos < sources.confirmed) {
        const std::uint32_t last_confirmed = sources.confirmed - 1;
        if (pos != last_confirmed) move_source_entry(rt, e, last_confirmed, pos);
        sources.confirmed = last_confirmed;
        pos = last_confirmed;
    }
    const std::uint32_t last = sources.size() - 1;
    if (pos != last) move_source_entry(rt, e, last, pos);
    sources.pop_back();
    if (tracked) load_cursor(rt);
}

}  // namespace

void unlink_sources_from(Runtime& rt, Node& n, std::uint32_t from) {
    EffectRun& e = *n.run();
    const bool tracked = &e == rt.tracking;
    if (tracked) store_cursor(rt);
    SourceList& sources = e.sources;
    while (sources.size() > from) {
        const Edge edge = sources[sources.size() - 1];
        edge_node(rt, edge.index).subscribers.vacate(edge.back);
        sources.pop_back();
    }
    if (has(n.flags, kRunning) && sources.confirmed > from) sources.confirmed = from;
    if (tracked) load_cursor(rt);
}

void unlink_subscribers(Runtime& rt, Node& n) {
    while (!n.subscribers.empty()) {
        const Edge edge = n.subscribers[n.subscribers.size() - 1];
        if (edge.index != kVacant) remove_source_at(rt, edge_node(rt, edge.index), edge.back);
        n.subscribers.pop_back();
    }
}

namespace {

// A new source read where last run's last source was expected: a branch
// that switched sources. The new source takes the old one's place now, which
// spares the swap and the unlink at the run's end; if the old one is read
// later in this run, it is linked again as new.
Node& switch_last_source(Runtime& rt, ReactiveKey key, Node& node) {
    const ReactiveKey observer = top_observer(rt);
    if (same_key(observer, key)) [[unlikely]]
        return node;  // an effect reading itself records nothing
    SourceList& sources = rt.tracking->sources;
    const std::uint32_t last = sources.size() - 1;
    const Edge old = sources[last];
    edge_node(rt, old.index).subscribers.vacate(old.back);
    sources[last] = edge_of(key.index, add_subscriber(rt, node, observer.index, last));
    rt.cursor = sources.end();
    return node;
}

}  // namespace

Node& track_read_reorder(Runtime& rt, ReactiveKey key, Node& node) {
    EffectRun& obs = *rt.tracking;
    SourceList& sources = obs.sources;
    // Read later than last run, or not at all; the entry at the cursor was
    // looked at by the caller.
    if (rt.cursor + 1 == sources.end()) return switch_last_source(rt, key, node);
    const auto c = static_cast<std::uint32_t>(rt.cursor - sources.data());
    const std::uint32_t size = sources.size();
    for (std::uint32_t j = c + 1; j < size; ++j) {
        if (sources[j].index != key.index) continue;
        swap_source_entries(rt, obs, c, j);
        rt.cursor = sources.data() + c + 1;
        return node;
    }
    const ReactiveKey observer = top_observer(rt);
    if (same_key(observer, key)) return node;  // an effect reading itself records nothing
    // New: appended after the unconfirmed ones, then swapped to the cursor.
    sources.push_back(edge_of(key.index, add_subscriber(rt, node, observer.index, size)));
    swap_source_entries(rt, obs, c, size);
    rt.cursor = sources.data() + c + 1;
    return node;
}

void track_read_slow(RuntimeCore& rt, ReactiveKey key, Node& node) { record_read(whole(rt), key, node); }

// The common cases call nothing: a source this run read already, or one
// appended with room in both lists once the run has read all of last run's
// sources. The others end in a tail call. (A read of a signal's value has
// passed the type test, which no effect passes, so the node is not the
// observer itself.)
Node& record_signal_read(RuntimeCore& core, ReactiveKey key, Node& n) {
    Runtime& rt = whole(core);
    SourceList& sources = rt.tracking->sources;
    const Edge* const at = rt.cursor;
    for (const Edge* e = sources.data(); e != at; ++e)
        if (e->index == key.index) return n;  // already read by this run
    // Only the end mark has index 0: a cursor on it has met all of last
    // run's sources so far.
    if (at->index != 0) [[unlikely]]
        return track_read_reorder(rt, key, n);
    if (sources.full() || n.subscribers.full()) [[unlikely]]
        return append_source_growing(rt, key, n);
    const std::uint32_t pos = sources.size();
    sources.push_back_into_room(edge_of(key.index, n.subscribers.size()));
    n.subscribers.push_back_into_room(edge_of(top_observer(rt).index, pos));
    rt.cursor = at + 1;  // the new end
    return n;
}

[[gnu::noinline]] bool mark_flagged(RuntimeCore& rt, const Edge& edge, Node& s) {
    if (s.flags != kRunning || edge.back >= confirmed_of(whole(rt), *s.run())) return false;
    s.flags = kRunning | kDirty | kQueued;
    return true;
}

[[gnu::noinline]] void note_out_of_order(RuntimeCore& core, std::uint64_t rank) {
    Runtime& rt = whole(core);
    if (!rt.pending.empty()) rt.pending_sorted = false;
    rt.pending_last_rank = rank == 0 ? ~std::uint64_t{0} : rank;
}

Node& append_source_growing(Runtime& rt, ReactiveKey key, Node& node) {
    SourceList& sources = rt.tracking->sources;
    const std::uint32_t pos = sources.size();
    sources.push_back(edge_of(key.index, add_subscriber(rt, node, top_observer(rt).index, pos)));
    rt.cursor = sources.end();
    return node;
}

void grow_pending(Runtime& rt) {
    // The node about to be inserted counts too.
    const auto counted = static_cast<std::int64_t>(rt.pending.capacity() - rt.pending.size()) -
                         static_cast<std::int64_t>(rt.nodes.size()) - 1;
    rt.pending_budget = counted;
    if (counted >= 0) return;
    const std::size_t cap = rt.pending.capacity();
    rt.pending.reserve(std::max(cap + static_cast<std::size_t>(-counted), cap * 2 + 8));
    rt.pending_budget += static_cast<std::int64_t>(rt.pending.capacity() - cap);
}

void mark_dirty(RuntimeCore& rt, Node& n) {
    // Marking runs no program code, so the list stays as it is meanwhile.
    const Edge* edges = n.subscribers.data();
    const std::uint32_t count = n.subscribers.size();
    std::uint32_t vacant = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (edges[i].index == kVacant) {
            vacant += 1;
            continue;
        }
        mark_edge(rt, edges[i]);
    }
    // A walk over mostly vacant entries is paid for once.
    if (vacant * 2 > count) compact_subscribers(whole(rt), n);
}

void request_flush_after_write() {
    Hold h;
    request_flush(h);
}

void request_flush(Hold& h) {
    Runtime& rt = h.rt();
    rt.gate.flush_scheduled = true;
    if (!rt.flush_requester) return;
    const SharedFn<void()> requester = rt.flush_requester;
    h.release();
    requester();
}

namespace {

[[gnu::noinline, gnu::flatten]] ReactiveKey create_effect_general(EffectRun* run, std::uint8_t phase) {
    struct Adopt {
        EffectRun* run;
        ~Adopt() {
            if (run != nullptr) destroy_run(run);
        }
    } adopted{run};
    Hold h;
    Runtime& rt = h.rt();
    auto [key, n] = insert_effect_node(rt, phase);
    n->payload = std::exchange(adopted.run, nullptr);
    if (n->orphan) return key;  // created under a gone owner: never run
    const RunFrame saved = begin_run(rt, key, *n, run);
    const std::uint64_t epoch = rt.epoch;
    h.release();
    try {
        run->ops->call(run);
    } catch (...) {
        h.retake();
        const bool gone = end_run(rt, key, n, epoch, run, saved);
        h.release();
        if (gone) destroy_run(run);
        throw;
    }
    h.retake();
    if (rt.epoch == epoch) [[likely]] {
        // Nothing inserted or removed and no reset: the stack is as the run
        // found it, and a first run read each of its sources once, at the
        // end of the list, so nothing is left to unlink.
        rt.observers.pop_back();
        rt.current_owner = saved.owner;
        rt.tracking = saved.tracking;
        load_cursor(rt);
        n->flags = clear(n->flags, kRunning);
        return key;
    }
    if (end_run(rt, key, n, epoch, run, saved)) {
        h.release();
        destroy_run(run);
    }
    return key;
}

}  // namespace

// The common case: a live current owner with room in its span, room on the
// observer stack and in the queue. Its bookkeeping runs no program code and
// cannot fail, so the runtime is only checked free before it, and the
// effect's owner is already the current one.
ReactiveKey create_effect(EffectRun* run, std::uint8_t phase) {
    Runtime* const free_rt = whole(tls_free_runtime);
    Owner* const o = free_rt != nullptr ? cached_current_owner(*free_rt) : nullptr;
    if (o == nullptr || o->slots.full() || free_rt->pending_budget <= 0 ||
        free_rt->observers.size() == free_rt->observers.capacity()) [[unlikely]]
        return create_effect_general(run, phase);
    Runtime& rt = *free_rt;
    const OwnerKey owner = rt.current_owner;
    Node* const n = &rt.nodes.get_unchecked(o->slots.next);
    const std::uint64_t created = rt.created_seq;
    const ReactiveKey key =
        rt.nodes.emplace_in(o->slots, EffectInit{owner, false, phase, o->depth, created, run, kRunning});
    n->set_effect_key(key);
    rt.observers.push_back(key);
    rt.pending_budget -= 1;
    rt.created_seq = created + 1;
    rt.epoch += 1;
    EffectRun* const outer = rt.tracking;
    const Edge* const outer_cursor = rt.cursor;
    store_cursor(rt);
    rt.tracking = run;
    rt.cursor = run->sources.data();  // nothing read yet
    const std::uint64_t epoch = rt.epoch;
    try {
        run->ops->call(run);
    } catch (...) {
        Hold h;
        const bool gone = end_run(rt, key, n, epoch, run, RunFrame{owner, outer});
        h.release();
        if (gone) destroy_run(run);
        throw;
    }
    // A run gives back the runtime it found free: every step that holds it
    // lets go on its way out.
    if (rt.epoch == epoch) [[likely]] {
        // As in the general case: nothing to unlink after a first run. The
        // current owner is the effect's, as before the run (scopes put it
        // back on the way out), and nothing inserted or removed means the
        // outer run's list did not move.
        rt.observers.pop_back();
        rt.tracking = outer;
        rt.cursor = outer_cursor;
        n->flags = clear(n->flags, kRunning);
        return key;
    }
    Hold h;
    if (end_run(rt, key, n, epoch, run, RunFrame{owner, outer})) {
        h.release();
        destroy_run(run);
    }
    return key;
}

}  // namespace vuro::detail

namespace vuro {

void reactive_track_read(detail::Runtime& rt, ReactiveKey key) {
    if (detail::Node* n = rt.nodes.get(key.slot())) detail::track_read(rt, key, *n);
}

void reactive_track(ReactiveKey key) {
    detail::Hold h;
    reactive_track_read(h.rt(), key);
}

void reactive_mark_dirty(detail::Runtime& rt, ReactiveKey key) {
    if (detail::Node* n = rt.nodes.get(key.slot())) detail::mark_dirty(rt, *n);
}

}  // namespace vuro
