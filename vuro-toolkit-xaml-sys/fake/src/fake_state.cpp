/*
 * Keeps the recording layer's shared state in one process-wide State: a tree of elements keyed by
 * integer id, the handles given out for them, the call log and the failures a test has lined up.
 * Handles carry an element id, and each one made raises that element's count, which decides what
 * dispose spares. The clock and the count of announced posts live outside State as atomics because
 * posting threads use them. Calling reset frees the remaining records and starts again, so no
 * handle or window pointer may be used across it.
 */
#include "fake_state.hpp"

#include <algorithm>

#include "common/accelerators.hpp"
#include "common/callback_registry.hpp"
#include "common/frame_requests.hpp"
#include "common/image_cache.hpp"
#include "common/post_queue.hpp"
#include "common/theme_state.hpp"
#include "common/transfer.hpp"
#include "fake_windows_state.hpp"
#include "vuro/base/panic.hpp"

namespace vuro::xaml::fake {

namespace {

// The lambdas look up state() when they run rather than capturing fresh, which is only a local on
// its way to being returned.
void install_registries(State& fresh) {
    fresh.registries.install(ElementRegistry::Transfer,
                             [](VuroXamlHandle handle) { transfer_states().forget(handle); });
    fresh.registries.install(ElementRegistry::Corners,
                             [](VuroXamlHandle handle) { state().corner_clips.erase(handle); });
    fresh.registries.install(ElementRegistry::FieldActive,
                             [](VuroXamlHandle handle) { state().controls.field_active.erase(handle); });
}

// Runs while state() is still initialising its static, so nothing here may call state() directly.
// The installed lambdas may, because they run later.
State make_state() {
    State fresh;
    install_registries(fresh);
    return fresh;
}

}  // namespace

State& state() {
    static State current = make_state();
    return current;
}

// An atomic cannot be copied or moved, so as a member it would stop reset from assigning a new
// State.
std::atomic<std::int64_t>& clock_ns() {
    static std::atomic<std::int64_t> now{0};
    return now;
}

std::atomic<std::size_t>& announced_posts() {
    static std::atomic<std::size_t> announced{0};
    return announced;
}

std::string ref(VuroXamlHandle handle) {
    return handle == nullptr ? std::string("null") : fmt::format("#{}", handle->element);
}

// Each fail_next stops one call: the first match is removed before the panic, so naming an entry
// twice fails its next two checks.
void fail_if_injected(std::string_view entry) {
    auto& failures = state().failures;
    auto it = std::find(failures.begin(), failures.end(), entry);
    if (it == failures.end()) return;
    failures.erase(it);
    vuro::panic(fmt::format("injected failure in {}", entry));
}

// An unknown id panics, 0 included. The reference survives later insertions because map nodes do
// not move.
Element& element_at(int id) {
    auto it = state().elements.find(id);
    if (it == state().elements.end()) vuro::panic(fmt::format("no element #{}", id));
    return it->second;
}

Element& element_of(VuroXamlHandle handle) {
    if (handle == nullptr) vuro::panic("null element handle");
    return element_at(handle->element);
}

// Ids start at 1 and only grow until reset, which leaves 0 free to mean no parent.
int new_element(std::string kind) {
    const int id = state().next_id++;
    Element element;
    element.id = id;
    element.kind = std::move(kind);
    state().elements.emplace(id, std::move(element));
    return id;
}

VuroXamlHandle new_handle(int id) {
    // Comes first so that an unknown id panics before a record is allocated.
    ++element_at(id).handles;
    auto* handle = new VuroXamlHandleRecord{id, 0};
    state().handle_records.insert(handle);
    return handle;
}

bool is_panel(const Element& element) { return element.kind == "canvas"; }

// Detaching first keeps a child from being listed twice; appending it to its present parent moves
// it to the end.
void append_child(int parent, int child) {
    detach(child);
    element_at(parent).children.push_back(child);
    element_at(child).parent = parent;
}

// With children [background, 4, 5], inserting 6 at index 1 skips the background, passes 4 and
// stops at 5, giving [background, 4, 6, 5]. The detach must precede the iterator, since it may
// edit this same list.
void insert_child(int parent, int child, std::size_t index) {
    detach(child);
    auto& siblings = element_at(parent).children;
    auto at = siblings.begin();
    for (std::size_t passed = 0; at != siblings.end(); ++at) {
        if (element_at(*at).kind == "background") continue;
        if (passed++ == index) break;
    }
    siblings.insert(at, child);
    element_at(child).parent = parent;
}

void detach(int child) {
    Element& element = element_at(child);
    if (element.parent == 0) return;
    auto& siblings = element_at(element.parent).children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    element.parent = 0;
}

// Disposed elements stay in the map with alive cleared. If #1 holds #2, which has a handle, and
// #3, which has none, then #1 and #3 are marked gone while #2 is detached with its subtree
// untouched. The count of the starting element itself is not consulted.
void dispose(int id) {
    Element& element = element_at(id);
    element.alive = false;
    // A copy, because detach removes entries from the live list during the loop.
    const std::vector<int> children = element.children;
    for (int child : children) {
        Element& descendant = element_at(child);
        if (descendant.handles > 0) {
            detach(child);
            continue;
        }
        dispose(child);
    }
}

void reset() {
    post_queue().reset();
    frame_requests().clear();
    accelerators().clear();
    reset_window_callbacks();
    theme_state() = ThemeState{};
    image_cache().clear();
    clock_ns() = 0;
    announced_posts() = 0;
    // State holds plain pointers, so the window record and the handles must be freed before the
    // assignment below forgets them.
    delete state().window_record;
    for (VuroXamlHandle handle : state().handle_records) delete handle;
    state() = make_state();
    reset_windows_state();
}

const std::vector<std::string>& calls() { return state().calls; }
void clear_calls() { state().calls.clear(); }

const Element& element(VuroXamlHandle handle) { return element_of(handle); }
const Element& element_by_id(int id) { return element_at(id); }
int element_id(VuroXamlHandle handle) { return element_of(handle).id; }
std::size_t live_handles() { return state().handle_records.size(); }

VuroXamlHandle make_control(std::string kind) {
    const int id = new_element(std::move(kind));
    element_at(id).control = true;
    return new_handle(id);
}

const std::vector<Animation>& animations() { return state().animations; }
const std::vector<std::uint64_t>& dismissed() { return state().dismissed; }

void set_system_dark(std::optional<bool> dark) { state().system_dark = dark; }

void set_baseline(VuroXamlHandle handle, double baseline) { state().baselines[element_of(handle).id] = baseline; }

// The name must equal the text the entry passes to fail_if_injected; otherwise the failure stays
// queued until reset.
void fail_next(std::string_view entry) { state().failures.emplace_back(entry); }

}  // namespace vuro::xaml::fake
