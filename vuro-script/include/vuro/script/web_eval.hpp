// The pending web view script evaluations of this user-interface thread,
// keyed by element id and script: the step starts an evaluation once, then
// polls its shared result slot on each retry until the outcome arrives or the
// poll budget runs out. A nested borrow of the table is a broken invariant.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "vuro/base/ref_cell.hpp"

namespace vuro::script {

struct WebEvalPending {
    friend bool operator==(const WebEvalPending&, const WebEvalPending&) = default;
};
struct WebEvalSucceeded {
    std::string result;
    friend bool operator==(const WebEvalSucceeded&, const WebEvalSucceeded&) = default;
};
struct WebEvalFailed {
    std::string error;
    friend bool operator==(const WebEvalFailed&, const WebEvalFailed&) = default;
};
using WebEvalState = std::variant<WebEvalPending, WebEvalSucceeded, WebEvalFailed>;
using WebEvalSlot = std::shared_ptr<RefCell<WebEvalState>>;

struct WebEvalKey {
    std::string element_id;
    std::string script;
    friend auto operator<=>(const WebEvalKey&, const WebEvalKey&) = default;
};

struct WebEvalEntry {
    WebEvalSlot slot;
    std::uint32_t polls = 0;
};

// More polls than this and the step gives up on the evaluation.
inline constexpr std::uint32_t kWebEvalPollLimit = 25;

WebEvalSlot runner_web_eval_slot_new();
// The evaluation's completion: the outcome replaces any earlier one.
void runner_result_slot_put(const WebEvalSlot& slot, WebEvalState outcome);

WebEvalSlot runner_web_eval_lookup(const WebEvalKey& key);  // null when absent
void runner_web_eval_insert(WebEvalKey key, WebEvalSlot slot);
// Counts one poll; whether the count now exceeds the limit. None when absent.
std::optional<bool> runner_web_eval_poll(const WebEvalKey& key);
std::optional<WebEvalEntry> runner_web_eval_remove(const WebEvalKey& key);

// The last failure an evaluation of the key answered, kept while the step is
// repeated so that a step giving up while a fresh evaluation runs reports
// why the earlier ones failed rather than that the engine was busy.
void runner_web_eval_note_failure(const WebEvalKey& key, std::string message);
std::optional<std::string> runner_web_eval_last_failure(const WebEvalKey& key);
// Drops the entry and the failure note: the step is over.
void runner_web_eval_forget(const WebEvalKey& key);

}  // namespace vuro::script
