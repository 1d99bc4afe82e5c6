/*
 * Keeps the web evaluations in flight, so that a step that is retried finds the one it started
 * earlier. An entry pairs a shared result slot with a count of polls; the slot starts pending and
 * is filled through its own handle, without touching the table. Failure messages live in a second
 * map under the same key and outlast the entry until they are forgotten. Both maps are
 * thread-local, so a lookup sees only what the same thread inserted.
 */
#include "vuro/script/web_eval.hpp"

#include <map>
#include <utility>

namespace vuro::script {
namespace {

using WebEvalTable = RefCell<std::map<WebEvalKey, WebEvalEntry>>;

WebEvalTable& table() {
    thread_local WebEvalTable entries;
    return entries;
}

std::map<WebEvalKey, std::string>& failures() {
    thread_local std::map<WebEvalKey, std::string> notes;
    return notes;
}

}  // namespace

WebEvalSlot runner_web_eval_slot_new() { return std::make_shared<RefCell<WebEvalState>>(WebEvalPending{}); }

void runner_result_slot_put(const WebEvalSlot& slot, WebEvalState outcome) { *slot->borrow_mut() = std::move(outcome); }

// Null means that no evaluation is registered under the key; a registered one that has not
// finished returns a slot still holding its pending state.
WebEvalSlot runner_web_eval_lookup(const WebEvalKey& key) {
    auto entries = table().borrow();
    const auto it = entries->find(key);
    return it == entries->end() ? nullptr : it->second.slot;
}

// Replaces an entry already under the key and starts its poll count at zero again. An earlier
// failure note stays.
void runner_web_eval_insert(WebEvalKey key, WebEvalSlot slot) {
    table().borrow_mut()->insert_or_assign(std::move(key), WebEvalEntry{std::move(slot), 0});
}

std::optional<bool> runner_web_eval_poll(const WebEvalKey& key) {
    auto entries = table().borrow_mut();
    const auto it = entries->find(key);
    if (it == entries->end()) return std::nullopt;
    ++it->second.polls;
    // True means the limit is used up: the first kWebEvalPollLimit calls return false and the next
    // one returns true. The entry stays in the table until it is removed.
    return it->second.polls > kWebEvalPollLimit;
}

std::optional<WebEvalEntry> runner_web_eval_remove(const WebEvalKey& key) {
    // The entry leaves the table before the borrow ends, so dropping its slot
    // can never re-enter the table.
    std::optional<WebEvalEntry> taken;
    {
        auto entries = table().borrow_mut();
        auto node = entries->extract(key);
        if (node) taken = std::move(node.mapped());
    }
    return taken;
}

void runner_web_eval_note_failure(const WebEvalKey& key, std::string message) {
    failures().insert_or_assign(key, std::move(message));
}

std::optional<std::string> runner_web_eval_last_failure(const WebEvalKey& key) {
    const auto it = failures().find(key);
    return it == failures().end() ? std::nullopt : std::optional<std::string>(it->second);
}

// Clears both maps, whereas a plain remove leaves the failure note readable.
void runner_web_eval_forget(const WebEvalKey& key) {
    runner_web_eval_remove(key);
    failures().erase(key);
}

}  // namespace vuro::script
