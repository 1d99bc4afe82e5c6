// The state behind an Engine: the loaded flat buffer, its maps as queries
// read them, the lazily compiled regular expressions and, for engines built
// from a set that keeps texts, the rule texts.
#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "builder.hpp"
#include "compact_map.hpp"
#include "format.hpp"

namespace re2 {
class RE2;
}

namespace pellix::adblock {

struct IndexMaps {
    detail::Map hosts, tokens, pairs;
    std::uint32_t fallback = detail::kNone;
    bool no_hosts = true, no_tokens = true, no_pairs = true;
    // When the first token of every pair is known: a filter of the tokens
    // and of those first tokens, read once for each of a request's tokens,
    // and one of the first tokens alone, read for the few tokens that pass.
    // Only those may begin a pair; without them, every token is paired.
    bool pair_firsts_known = false;
    detail::KeyFilter tokens_or_pair_firsts, pair_firsts;
    bool empty() const { return no_hosts && no_tokens && no_pairs && fallback == detail::kNone; }
};

// The address a rule is matched against, with what its options look at.
struct Subject {
    std::string_view url, lower;
    std::size_t host_begin = 0, host_end = 0;
    std::span<const std::uint64_t> host_keys;  // the address's host and parents
    std::span<const std::uint64_t> tokens;
    std::span<const std::uint64_t> token_pairs;  // two tokens in a row, as pair keys
    std::span<const std::uint64_t> domain_keys;  // for `domain=`: the source host and parents
    std::span<const std::uint64_t> entity_keys;  // for `domain=`: the source's "name.*" forms
    std::uint32_t type_bit = 0;
    bool third_party = false;
};

class RegexCache {
public:
    explicit RegexCache(std::size_t count);
    ~RegexCache();
    RegexCache(const RegexCache&) = delete;
    RegexCache& operator=(const RegexCache&) = delete;

    // Compiles slot's expression on first use; an expression RE2 refuses never matches.
    bool matches(std::uint16_t slot, std::string_view expression, bool match_case, std::string_view url) const;
    std::size_t memory_usage() const;

private:
    std::size_t count_;
    std::unique_ptr<std::atomic<re2::RE2*>[]> slots_;
};

struct EngineData {
    detail::LoadedEngine loaded;
    std::uint64_t serial = 0;  // unique per opened engine, for per-thread caches
    IndexMaps important, block, exception, page_exception, cosmetic_exception;
    detail::Map plain_hosts, simple_classes, simple_ids, keyed_classes, keyed_ids;
    detail::Map specific_hide, specific_exception, specific_procedural, specific_procedural_exception;
    std::unique_ptr<RegexCache> regexes;
    detail::RuleTexts texts;

    const detail::ArrayViews& a() const { return loaded.views; }
    std::string_view string_at(std::uint32_t off, std::uint32_t len) const {
        return std::string_view(a().strings.data() + off, len);
    }

    // Reads the maps of a validated layout.
    static std::unique_ptr<EngineData> open(detail::LoadedEngine loaded);
    // Sets up ix's filters of the pairs' first tokens, when every pair of ix
    // is found again in its rules' patterns (always, for an engine built here).
    void find_pair_firsts(IndexMaps& ix) const;

    bool rule_matches(std::uint32_t id, const Subject& s) const;
    bool pattern_matches(const detail::NetRule& r, const Subject& s) const;
    // The first rule of the index that matches, or kNone.
    std::uint32_t find_match(const IndexMaps& ix, const Subject& s) const;
    bool plain_host_match(const Subject& s) const;
};

}  // namespace pellix::adblock
