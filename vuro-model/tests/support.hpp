// Helpers for the record-store tests: a fresh thread (so a fresh model
// registry and reactive runtime) per test body, the text of a stop, a
// recording change listener and small record makers.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "vuro/base/panic.hpp"
#include "vuro/model/model.hpp"
#include "vuro/model/testing/sample_records.hpp"
#include "vuro/reactive/reactive.hpp"
#include "vuro/testing/support.hpp"

namespace model_test {

using vuro::testing::on_fresh_thread;
using vuro::testing::stop_text;

// Registers a listener that keeps a copy of every change record.
inline std::shared_ptr<std::vector<vuro::ChangeRecord>> record_changes() {
    auto seen = std::make_shared<std::vector<vuro::ChangeRecord>>();
    vuro::store_register_listener(vuro::store_next_listener_token(),
                                  [seen](const vuro::ChangeRecord& r) { seen->push_back(r); });
    return seen;
}

// Texts are built by appending: g++ 12 misreads `"literal" + std::string` (-Wrestrict).
inline std::string numbered(std::string prefix, std::uint64_t n) {
    prefix.append(std::to_string(n));
    return prefix;
}

inline vuro::testing::HistoryEntry entry(std::uint64_t id, std::string title = "t", std::int64_t visits = 1) {
    return {id, numbered("https://e.test/", id), std::move(title), visits, 0, 100, 50};
}

inline vuro::testing::Bookmark bookmark(std::uint64_t id, std::int64_t position = 0) {
    return {id, numbered("https://b.test/", id), numbered("b", id), position, 7};
}

inline vuro::RecordStore<vuro::testing::HistoryEntry> history_store(
    std::vector<vuro::testing::HistoryEntry> records = {}) {
    return vuro::store_new(vuro::store_contents_new(std::move(records)));
}

// Counts the runs of an effect that reads a trigger subscribed at `key`.
struct WakeCounter {
    explicit WakeCounter(vuro::RecordSlotKey key) : runs(std::make_shared<int>(0)) {
        vuro::Trigger trigger = vuro::reactive_trigger_new();
        vuro::store_subscribe_slot(key, trigger);
        vuro::reactive_effect_new(
            [trigger, runs = runs] {
                vuro::reactive_track(trigger.key);
                *runs += 1;
            },
            0);
    }
    // Wake-ups since creation (the effect's first run does not count).
    int wakes() const {
        vuro::reactive_flush_now();
        return *runs - 1;
    }
    std::shared_ptr<int> runs;
};

}  // namespace model_test
