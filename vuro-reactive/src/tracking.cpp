// Dependency edges, marking and effect creation.
#include "vuro/base/panic.hpp"
#include "vuro/reactive/effect.hpp"
#include "effect_run.hpp"

namespace vuro::reactive_detail {

void lost_link() { panic("vuro-reactive: an owner's node list names a node that is gone"); }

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

void remove_subscriber_at(Runtime& rt, Node& s, std::uint32_t pos) {
    const std::uint32_t last = s.subscribers.size() - 1;
    if (pos != last) {
        const Edge moved = s.subscribers[last];
        s.subscribers[pos] = moved;
        edge_node(rt, moved.index).run()->sources[moved.back].back = pos;
    }
    s.subscribers.pop_back();
}

// Removes the source entry at `pos` of effect `n`; a running effect keeps its
// confirmed entries in front.
void remove_source_at(Runtime& rt, Node& n, std::uint32_t pos) {
    EffectRun& e = *n.run();
    if (n.running && pos < e.confirmed) {
        const std::uint32_t last_confirmed = e.confirmed - 1;
        if (pos != last_confirmed) move_source_entry(rt, e, last_confirmed, pos);
        e.confirmed = last_confirmed;
        pos = last_confirmed;
    }
    const std::uint32_t last = e.sources.size() - 1;
    if (pos != last) move_source_entry(rt, e, last, pos);
    e.sources.pop_back();
}

}  // namespace

void unlink_sources_from(Runtime& rt, Node& n, std::uint32_t from) {
    EffectRun& e = *n.run();
    while (e.sources.size() > from) {
        const Edge edge = e.sources[e.sources.size() - 1];
        remove_subscriber_at(rt, edge_node(rt, edge.index), edge.back);
        e.sources.pop_back();
    }
    if (n.running && e.confirmed > from) e.confirmed = from;
}

void unlink_subscribers(Runtime& rt, Node& n) {
    while (!n.subscribers.empty()) {
        const Edge edge = n.subscribers[n.subscribers.size() - 1];
        remove_source_at(rt, edge_node(rt, edge.index), edge.back);
        n.subscribers.pop_back();
    }
}

void track_read_slow(Runtime& rt, ReactiveKey key, Node& node) {
    const ReactiveKey observer = rt.observers.back();
    if (same_key(observer, key)) return;  // an effect reading itself records nothing
    EffectRun& obs = *rt.tracking;
    const std::uint32_t c = obs.confirmed;
    for (std::uint32_t i = 0; i < c; ++i)
        if (obs.sources[i].index == key.index) return;  // already read by this run
    for (std::uint32_t j = c; j < obs.sources.size(); ++j) {
        if (obs.sources[j].index != key.index) continue;
        if (j != c) swap_source_entries(rt, obs, c, j);
        obs.confirmed = c + 1;
        return;
    }
    const std::uint32_t pos = obs.sources.size();
    obs.sources.push_back({key.index, node.subscribers.size()});
    node.subscribers.push_back({observer.index, pos});
    if (pos != c) swap_source_entries(rt, obs, c, pos);
    obs.confirmed = c + 1;
}

void mark_dirty(Runtime& rt, Node& n) {
    // Marking runs no program code, so the list stays as it is meanwhile.
    const Edge* edges = n.subscribers.data();
    const std::uint32_t count = n.subscribers.size();
    for (std::uint32_t i = 0; i < count; ++i) mark_edge(rt, edges[i]);
}

void request_flush_after_write() {
    Hold h;
    request_flush(h);
}

void request_flush(Hold& h) {
    Runtime& rt = h.rt();
    rt.flush_scheduled = true;
    if (!rt.flush_requester) return;
    const SharedFn<void()> requester = rt.flush_requester;
    h.release();
    requester();
}

ReactiveKey create_effect(EffectRun* run, std::uint8_t phase) {
    struct Adopt {
        EffectRun* run;
        ~Adopt() {
            if (run != nullptr) destroy_run(run);
        }
    } adopted{run};
    Hold h;
    Runtime& rt = h.rt();
    auto [key, n] = node_insert(rt, NodeKind::Effect, TypeKey::of<void>(), rt.current_owner);
    n->payload = std::exchange(adopted.run, nullptr);
    n->phase = phase;
    if (n->orphan) {  // created under a gone owner: never run, still stamped
        skip_orphan_run(rt, *n);
        return key;
    }
    const OwnerKey saved = begin_run(rt, key, *n, run);
    call_run(h, key, *n, run, saved, [] {});
    return key;
}

}  // namespace vuro::reactive_detail

namespace vuro {

void reactive_track_read(reactive_detail::Runtime& rt, ReactiveKey key) {
    if (reactive_detail::Node* n = rt.nodes.get(key.slot())) reactive_detail::track_read(rt, key, *n);
}

void reactive_track(ReactiveKey key) {
    reactive_detail::Hold h;
    reactive_track_read(h.rt(), key);
}

void reactive_mark_dirty(reactive_detail::Runtime& rt, ReactiveKey key) {
    if (reactive_detail::Node* n = rt.nodes.get(key.slot())) reactive_detail::mark_dirty(rt, *n);
}

}  // namespace vuro
