// Dependency edges, marking and effect runs.
#include <fmt/format.h>

#include "vuro/base/panic.hpp"
#include "vuro/reactive/effect.hpp"
#include "effect_run.hpp"

namespace vuro::reactive_detail {

void lost_link() { panic("vuro-reactive: a dependency edge or owner list names a node that is gone"); }

namespace {

// Puts the source entry at `from` into position `to` of `e.sources`, keeping
// its counterpart's back index right.
void move_source_entry(Runtime& rt, Node& e, std::uint32_t from, std::uint32_t to) {
    const Edge moved = e.sources[from];
    e.sources[to] = moved;
    linked_node(rt, moved.key).subscribers[moved.back].back = to;
}

void swap_source_entries(Runtime& rt, Node& e, std::uint32_t i, std::uint32_t j) {
    const Edge a = e.sources[i];
    const Edge b = e.sources[j];
    e.sources[i] = b;
    e.sources[j] = a;
    linked_node(rt, b.key).subscribers[b.back].back = i;
    linked_node(rt, a.key).subscribers[a.back].back = j;
}

void remove_subscriber_at(Runtime& rt, Node& s, std::uint32_t pos) {
    const std::uint32_t last = s.subscribers.size() - 1;
    if (pos != last) {
        const Edge moved = s.subscribers[last];
        s.subscribers[pos] = moved;
        linked_node(rt, moved.key).sources[moved.back].back = pos;
    }
    s.subscribers.pop_back();
}

// Removes the source entry at `pos` of effect `e`; a running effect keeps its
// confirmed entries in front.
void remove_source_at(Runtime& rt, Node& e, std::uint32_t pos) {
    if (e.running && pos < e.confirmed) {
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
    while (n.sources.size() > from) {
        const Edge e = n.sources[n.sources.size() - 1];
        remove_subscriber_at(rt, linked_node(rt, e.key), e.back);
        n.sources.pop_back();
    }
    if (n.confirmed > from) n.confirmed = from;
}

void unlink_subscribers(Runtime& rt, Node& n) {
    while (!n.subscribers.empty()) {
        const Edge e = n.subscribers[n.subscribers.size() - 1];
        remove_source_at(rt, linked_node(rt, e.key), e.back);
        n.subscribers.pop_back();
    }
}

void track_read_slow(Runtime& rt, ReactiveKey key, Node& node, ReactiveKey observer, Node& obs) {
    const std::uint32_t c = obs.confirmed;
    for (std::uint32_t i = 0; i < c; ++i)
        if (obs.sources[i].key == key) return;  // already read by this run
    for (std::uint32_t j = c; j < obs.sources.size(); ++j) {
        if (obs.sources[j].key != key) continue;
        if (j != c) swap_source_entries(rt, obs, c, j);
        obs.confirmed = c + 1;
        return;
    }
    const std::uint32_t pos = obs.sources.size();
    obs.sources.push_back({key, node.subscribers.size()});
    node.subscribers.push_back({observer, pos});
    if (pos != c) swap_source_entries(rt, obs, c, pos);
    obs.confirmed = c + 1;
}

void mark_dirty(Runtime& rt, Node& n) {
    // The drain sorts what is queued here, so the walk order does not matter.
    for (std::uint32_t i = 0; i < n.subscribers.size(); ++i) {
        const Edge e = n.subscribers[i];
        Node& s = linked_node(rt, e.key);
        if (s.running && e.back >= s.confirmed) continue;  // not read (yet) by the run in progress
        if (s.state != NodeState::Clean) continue;
        s.state = NodeState::Dirty;
        if (s.kind != NodeKind::Effect || s.queued) continue;
        s.queued = true;
        rt.pending.push_back({e.key, drain_order(s), s.created_at});
    }
}

bool take_flush_request(Runtime& rt, SharedFn<void()>& requester) {
    if (rt.batch_depth != 0 || rt.draining || rt.flush_scheduled) return false;
    rt.flush_scheduled = true;
    if (!rt.flush_requester) return false;
    requester = rt.flush_requester;
    return true;
}

bool notify_written(Runtime& rt, Node& node, SharedFn<void()>& requester) {
    node.stamp = rt.clock;
    rt.clock += 1;
    if (!node.subscribers.empty()) mark_dirty(rt, node);
    return take_flush_request(rt, requester);
}

ReactiveKey create_effect(EffectFn* fn, std::uint8_t phase) {
    struct Adopt {
        EffectFn* fn;
        ~Adopt() {
            if (fn) release_fn(fn);
        }
    } adopted{fn};
    ReactiveKey key;
    PreparedRun run;
    {
        Hold h;
        Runtime& rt = h.rt();
        key = node_insert(rt, NodeKind::Effect, rt.current_owner);
        Node& n = *rt.nodes.get(key.slot());
        n.set_payload(std::exchange(adopted.fn, nullptr));
        n.phase = phase;
        run = prepare_run(rt, key, n);
    }
    if (run.fn != nullptr) invoke_effect(key, run);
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
