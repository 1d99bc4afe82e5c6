// The filter engine: an immutable, compact index of one filter set that
// answers request checks and element-hiding questions.
//
// Invariants: an Engine never changes after it is built or loaded (the lazy
// regex cache aside, which is safe to fill from any thread), so any number of
// threads may query it at once. Its whole index lives in one flat buffer that
// is also its serialized form; loading bytes validates every offset in them,
// so damaged bytes fail to load and never reach a query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pellix/adblock/engine/filter_set.hpp"
#include "pellix/adblock/engine/request.hpp"

namespace pellix::adblock {

// What one engine says about a request.
struct CheckResult {
    bool matched = false;    // a blocking rule matched (or, re-checked, was taken as matched)
    bool important = false;  // a blocking rule with the important option matched
    bool exception = false;  // an exception rule matched a matched request

    // Blocked by this engine alone.
    bool blocked() const { return important || (matched && !exception); }
};

// How a check treats rules matched elsewhere.
struct CheckOptions {
    // A blocking rule of another engine already matched: skip this engine's
    // own blocking rules and look only for important rules and exceptions.
    bool previously_matched = false;
};

// The element-hiding resources of one page. Each list is sorted and holds
// every selector once.
struct CosmeticResources {
    std::vector<std::string> hide_selectors;  // exceptions already removed
    std::vector<std::string> exceptions;      // "#@#" selectors of the page
    std::vector<std::string> procedural;      // "#?#" selectors of the page
    bool generichide = false;                 // generic hiding is off here
};

struct EngineData;

class Engine {
public:
    // An empty engine: matches nothing.
    Engine();
    ~Engine();
    Engine(Engine&&) noexcept;
    Engine& operator=(Engine&&) noexcept;

    static Engine from_filter_set(const FilterSet& set);

    // The engine's own versioned byte format.
    std::vector<std::uint8_t> serialize() const;
    // Replaces this engine with the one in `bytes`; false (and the engine
    // unchanged) when the bytes are not a whole, valid engine of this version.
    bool deserialize(std::span<const std::uint8_t> bytes);

    CheckResult check(const Request& request, CheckOptions options = {}) const;

    // Specific hiding for the page at `url`, plus the generic selectors that
    // no class or id keys; empty for an address that does not parse.
    CosmeticResources url_cosmetic_resources(std::string_view url) const;

    // The generic hiding selectors keyed by any of these class names or ids,
    // less `exceptions`, each once.
    std::vector<std::string> hidden_class_id_selectors(std::span<const std::string> classes,
                                                       std::span<const std::string> ids,
                                                       std::span<const std::string> exceptions) const;

    // Bytes held by this engine: its index plus any compiled regexes.
    std::size_t memory_usage() const;

    // The text of the rule that decided `check`, when the engine was built
    // from a set that keeps texts; empty otherwise. For diagnostics only.
    std::string explain(const Request& request) const;

private:
    explicit Engine(std::unique_ptr<EngineData> data);
    std::unique_ptr<EngineData> data_;
};

}  // namespace pellix::adblock
