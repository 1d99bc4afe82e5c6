#include "pellix/adblock/engine/engine.hpp"

#include <algorithm>
#include <atomic>
#include <string>

#include "engine_data.hpp"
#include "filter_set_data.hpp"
#include "keys.hpp"
#include "pattern_match.hpp"
#include "request_access.hpp"
#include "tokens.hpp"
#include "vuro/base/panic.hpp"

namespace pellix::adblock {
namespace {

using detail::kNone;
namespace bits = detail::bits;

IndexMaps index_maps(const detail::IndexArrays<detail::View>& ix, std::uint32_t fallback) {
    IndexMaps m;
    m.hosts = detail::Map::from(ix.hosts);
    m.tokens = detail::Map::from(ix.tokens);
    m.pairs = detail::Map::from(ix.pairs);
    m.fallback = fallback;
    m.no_hosts = m.hosts.empty();
    m.no_tokens = m.tokens.empty();
    m.no_pairs = m.pairs.empty();
    return m;
}

bool sorted_contains(const std::uint64_t* keys, std::size_t n, std::uint64_t key) {
    if (n <= 8) return std::find(keys, keys + n, key) != keys + n;
    return std::binary_search(keys, keys + n, key);
}

// `domain=`: the most specific listed domain of the source decides; with
// none listed, the rule applies only when it names no domain to include.
bool domains_match(const std::uint64_t* entry, const Subject& s) {
    std::size_t includes = entry[0] >> 32, excludes = entry[0] & 0xffffffffu;
    const std::uint64_t* inc = entry + 1;
    const std::uint64_t* exc = inc + includes;
    for (auto keys : {s.domain_keys, s.entity_keys}) {
        for (std::uint64_t k : keys) {
            if (sorted_contains(exc, excludes, k)) return false;
            if (sorted_contains(inc, includes, k)) return true;
        }
    }
    return includes == 0;
}

Subject request_subject(const Request& q) {
    Subject s;
    s.url = q.url();
    s.lower = RequestAccess::lower(q);
    s.host_begin = RequestAccess::host_begin(q);
    s.host_end = RequestAccess::host_end(q);
    s.host_keys = RequestAccess::host_keys(q);
    s.tokens = RequestAccess::tokens(q);
    s.token_pairs = RequestAccess::token_pairs(q);
    s.domain_keys = RequestAccess::source_keys(q);
    s.entity_keys = RequestAccess::entity_keys(q);
    s.type_bit = 1u << static_cast<unsigned>(q.type());
    s.third_party = q.is_third_party();
    return s;
}

}  // namespace

std::unique_ptr<EngineData> EngineData::open(detail::LoadedEngine loaded) {
    static std::atomic<std::uint64_t> next_serial{1};
    auto d = std::make_unique<EngineData>();
    d->loaded = std::move(loaded);
    d->serial = next_serial.fetch_add(1, std::memory_order_relaxed);
    const auto& a = d->a();
    d->important = index_maps(a.important, a.meta[detail::kMetaImportantFallback]);
    d->block = index_maps(a.block, a.meta[detail::kMetaBlockFallback]);
    d->exception = index_maps(a.exception, a.meta[detail::kMetaExceptionFallback]);
    d->page_exception = index_maps(a.page_exception, a.meta[detail::kMetaPageFallback]);
    d->cosmetic_exception = index_maps(a.cosmetic_exception, a.meta[detail::kMetaCosmeticExceptionFallback]);
    for (IndexMaps* ix : {&d->important, &d->block, &d->exception}) d->find_pair_firsts(*ix);
    d->plain_hosts = detail::Map::from(a.plain_hosts);
    d->simple_classes = detail::Map::from(a.simple_classes);
    d->simple_ids = detail::Map::from(a.simple_ids);
    d->keyed_classes = detail::Map::from(a.keyed_classes);
    d->keyed_ids = detail::Map::from(a.keyed_ids);
    d->specific_hide = detail::Map::from(a.specific_hide);
    d->specific_exception = detail::Map::from(a.specific_exception);
    d->specific_procedural = detail::Map::from(a.specific_procedural);
    d->specific_procedural_exception = detail::Map::from(a.specific_procedural_exception);
    d->regexes = std::make_unique<RegexCache>(a.meta[detail::kMetaRegexCount]);
    return d;
}

void EngineData::find_pair_firsts(IndexMaps& ix) const {
    if (ix.no_pairs) return;
    const detail::Map& pairs = ix.pairs;
    const std::size_t buckets = std::size_t{1} << (64 - pairs.shift);
    // An entry's pair has one first token: the filters are sized for as
    // many as there are entries.
    const std::size_t entries = pairs.dir[buckets];
    ix.tokens_or_pair_firsts.start_from({ix.tokens.filter, ix.tokens.filter_words}, entries);
    ix.pair_firsts.start_from({}, entries);
    const char* const strings_end = a().strings.data() + a().strings.size();
    for (std::size_t b = 0; b < buckets; ++b) {
        for (std::uint32_t e = pairs.dir[b]; e < pairs.dir[b + 1]; ++e) {
            // Every rule of an entry was filed under its pair, so the first
            // rule with a pair of the entry's key tells its first token.
            // The entry keeps only some bits of its key: each pair of the
            // rule with those bits is taken.
            bool found = false;
            detail::any_id(pairs.values[e], a().ids.data(), [&](std::uint32_t id) {
                const detail::NetRule& r = a().rules[id];
                if (r.mask & bits::kRegex) return false;
                auto pair = [&](std::string_view token, bool, bool right, std::string_view before) {
                    if (before.empty() || !(right || token.size() >= detail::kFollowerBytes)) return;
                    auto start = [&](std::string_view t) {
                        return detail::folded_token_start(t, static_cast<std::size_t>(strings_end - t.data()));
                    };
                    const std::uint64_t first = detail::token_key(start(before));
                    const std::uint64_t key = detail::token_pair_key(first, detail::follower_word(start(token)));
                    if ((key >> pairs.shift) != b || static_cast<std::uint32_t>(key) != pairs.lows[e]) return;
                    ix.tokens_or_pair_firsts.add(first);
                    ix.pair_firsts.add(first);
                    found = true;
                };
                detail::for_each_pattern_token(string_at(r.pattern_off, r.pattern_len), r.mask, pair);
                return found;
            });
            if (!found) {
                ix.tokens_or_pair_firsts = {};
                ix.pair_firsts = {};
                return;
            }
        }
    }
    ix.pair_firsts_known = true;
}

bool EngineData::rule_matches(std::uint32_t id, const Subject& s) const {
    const detail::NetRule& r = a().rules[id];
    if (!(r.mask & s.type_bit)) return false;
    if (!(r.mask & (s.third_party ? bits::kThirdParty : bits::kFirstParty))) return false;
    if (r.domains == kNone) return pattern_matches(r, s);
    // Sites to include usually rule a request out at once; sites to exclude
    // rarely do, so the pattern goes first then. The one read second is
    // asked for first, so that its cache miss overlaps the other's.
    const std::uint64_t* domains = a().domains.data() + r.domains;
    __builtin_prefetch(a().strings.data() + r.pattern_off);
    if ((domains[0] >> 32) != 0) return domains_match(domains, s) && pattern_matches(r, s);
    return pattern_matches(r, s) && domains_match(domains, s);
}

bool EngineData::pattern_matches(const detail::NetRule& r, const Subject& s) const {
    std::string_view pattern = string_at(r.pattern_off, r.pattern_len);
    std::string_view text = (r.mask & bits::kMatchCase) ? s.url : s.lower;
    bool right = (r.mask & bits::kRightAnchor) != 0;
    bool plain = (r.mask & bits::kPlain) != 0;
    if (r.mask & bits::kRegex) return regexes->matches(r.regex_slot, pattern, (r.mask & bits::kMatchCase) != 0, s.url);
    if (r.mask & bits::kHostRest) return detail::match_pattern(pattern, text, s.host_end, true, right, plain);
    if (r.mask & bits::kHostAnchor) {
        for (std::size_t p = s.host_begin; p < s.host_end; ++p) {
            if (p != s.host_begin && text[p - 1] != '.') continue;
            if (detail::match_pattern(pattern, text, p, true, right, plain)) return true;
        }
        return false;
    }
    return detail::match_pattern(pattern, text, 0, (r.mask & bits::kLeftAnchor) != 0, right, plain);
}

namespace {

// Rules for named sites, filed in the token map under the source's domains.
template <class Fn>
[[gnu::always_inline]] inline bool by_source(const IndexMaps& ix, const Subject& s, Fn& test_list) {
    for (auto keys : {s.domain_keys, s.entity_keys})
        for (std::uint64_t k : keys)
            if (ix.tokens.any_value(k ^ detail::kDomainIndexSalt, test_list)) return true;
    return false;
}

// A long address's tokens are first read against one filter of the tokens
// and of the pairs' first tokens: only the few that pass are looked up, and
// paired. A short one's are each taken in both maps, which costs less than
// sorting them out.
constexpr std::size_t kSiftFrom = 16;

// The tokens and pairs looked up, and by_source, for a long address.
template <class Fn>
[[gnu::noinline]] bool sift_tokens(const IndexMaps& ix, const Subject& s, Fn& test_list) {
    // Where the tokens that passed lie, and the tokens themselves; past the
    // first kMostPassed that pass, every token is taken.
    constexpr std::size_t kMostPassed = 128;
    std::uint32_t places[kMostPassed + detail::KeyFilter::kBatch];
    std::uint64_t passed[kMostPassed + detail::KeyFilter::kBatch];
    std::size_t count = 0;
    const std::size_t read = ix.tokens_or_pair_firsts.places_of(s.tokens, places, kMostPassed, count);
    for (std::size_t i = 0; i < count; ++i) passed[i] = s.tokens[places[i]];
    if (!ix.no_tokens) {
        if (ix.tokens.any_value_of({passed, count}, test_list)) return true;
        if (read < s.tokens.size() && ix.tokens.any_value_of(s.tokens.subspan(read), test_list)) return true;
        if (by_source(ix, s, test_list)) return true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t pair = places[i];  // the pair this token begins
        if (pair < s.token_pairs.size() && ix.pair_firsts.may_contain(passed[i]) &&
            ix.pairs.any_value(s.token_pairs[pair], test_list))
            return true;
    }
    return read < s.token_pairs.size() && ix.pairs.any_value_of(s.token_pairs.subspan(read), test_list);
}

}  // namespace

std::uint32_t EngineData::find_match(const IndexMaps& ix, const Subject& s) const {
    const std::uint32_t* ids = a().ids.data();
    std::uint32_t found = kNone;
    auto test = [&](std::uint32_t id) {
        if (!rule_matches(id, s)) return false;
        found = id;
        return true;
    };
    auto test_list = [&](std::uint32_t list) {
        // A list's rules lie apart in memory: asking for them all first lets
        // their cache misses overlap instead of coming one after another.
        if (list != kNone && !(list & detail::kSingle)) {
            const std::uint32_t* p = ids + list;
            const std::uint32_t n = std::min<std::uint32_t>(p[0], 16);
            for (std::uint32_t i = 1; i <= n; ++i) __builtin_prefetch(&a().rules[p[i]]);
            // Then what each rule reads next, as the records come in.
            for (std::uint32_t i = 1; i <= n; ++i) {
                const detail::NetRule& r = a().rules[p[i]];
                __builtin_prefetch(a().strings.data() + r.pattern_off);
                if (r.domains != kNone) __builtin_prefetch(a().domains.data() + r.domains);
            }
        }
        return detail::any_id(list, ids, test);
    };
    if (!ix.no_hosts && ix.hosts.any_value_of(s.host_keys, test_list)) return found;
    if (ix.pair_firsts_known && s.tokens.size() >= kSiftFrom) {
        if (sift_tokens(ix, s, test_list)) return found;
    } else {
        if (!ix.no_tokens && (ix.tokens.any_value_of(s.tokens, test_list) || by_source(ix, s, test_list))) return found;
        if (!ix.no_pairs && ix.pairs.any_value_of(s.token_pairs, test_list)) return found;
    }
    detail::any_id(ix.fallback, ids, test);
    return found;
}

bool EngineData::plain_host_match(const Subject& s) const {
    for (std::uint64_t k : s.host_keys)
        if (plain_hosts.contains(k)) return true;
    return false;
}

namespace {

// Page-wide exceptions look at the page that made the request.
std::uint32_t match_page(const EngineData& d, const Request& q) {
    Subject page;
    page.url = q.source_url();
    std::string lower;
    if (std::any_of(page.url.begin(), page.url.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        lower.assign(page.url);
        for (char& c : lower) c = vuro::ascii_lower(c);
    }
    page.lower = lower.empty() ? page.url : std::string_view(lower);
    std::string_view host = q.source_hostname();
    page.host_begin = static_cast<std::size_t>(host.data() - page.url.data());
    page.host_end = page.host_begin + host.size();
    page.host_keys = RequestAccess::source_keys(q);
    page.domain_keys = RequestAccess::source_keys(q);
    page.entity_keys = RequestAccess::entity_keys(q);
    page.type_bit = bits::kDocumentType;
    std::vector<std::uint64_t> tokens;
    if (!d.page_exception.no_tokens) {
        detail::for_each_url_token(page.lower, [&](std::string_view t) { tokens.push_back(detail::token_key(t)); });
        page.tokens = tokens;
    }
    return d.find_match(d.page_exception, page);
}

// The answer depends on the page alone, and a page's requests come one after
// another, so each thread keeps the last page's answer. The serial keeps an
// engine from reading the answer of another one (even one since freed at the
// same address).
struct PageAnswer {
    std::uint64_t engine = 0;
    std::string page;
    std::uint32_t rule = kNone;
};

std::uint32_t find_page_exception(const EngineData& d, const Request& q) {
    if (!q.has_source() || d.page_exception.empty()) return kNone;
    thread_local PageAnswer last;
    std::string_view page = q.source_url();
    if (last.engine == d.serial && last.page == page) return last.rule;
    std::uint32_t rule = match_page(d, q);
    last.engine = 0;  // no answer until the page is stored
    last.page.assign(page);
    last.rule = rule;
    last.engine = d.serial;
    return rule;
}

std::unique_ptr<EngineData> build_engine_data(const FilterSetData& set) {
    detail::BuiltArrays arrays;
    detail::RuleTexts texts;
    detail::build_arrays(set, arrays, texts);
    std::vector<std::uint8_t> bytes = detail::write_engine(arrays);
    arrays = {};
    auto loaded = detail::load_engine(bytes);
    if (!loaded) vuro::panic("a freshly built engine failed its own validation");
    auto d = EngineData::open(std::move(*loaded));
    d->texts = std::move(texts);
    return d;
}

}  // namespace

Engine::Engine() : data_(build_engine_data(FilterSetData{})) {}
Engine::Engine(std::unique_ptr<EngineData> data) : data_(std::move(data)) {}
Engine::~Engine() = default;
Engine::Engine(Engine&&) noexcept = default;
Engine& Engine::operator=(Engine&&) noexcept = default;

Engine Engine::from_filter_set(const FilterSet& set) { return Engine(build_engine_data(set.data())); }

std::vector<std::uint8_t> Engine::serialize() const { return detail::serialize_loaded(data_->loaded); }

bool Engine::deserialize(std::span<const std::uint8_t> bytes) {
    auto loaded = detail::load_engine(bytes);
    if (!loaded) return false;
    data_ = EngineData::open(std::move(*loaded));
    return true;
}

CheckResult Engine::check(const Request& request, CheckOptions options) const {
    const EngineData& d = *data_;
    Subject s = request_subject(request);
    CheckResult result;
    if (d.find_match(d.important, s) != kNone) {
        result.matched = result.important = true;
        return result;
    }
    result.matched = options.previously_matched || d.plain_host_match(s) || d.find_match(d.block, s) != kNone;
    if (!result.matched) return result;
    result.exception = d.find_match(d.exception, s) != kNone || find_page_exception(d, request) != kNone;
    return result;
}

std::size_t Engine::memory_usage() const {
    const EngineData& d = *data_;
    std::size_t filters = 0;
    for (const IndexMaps* ix : {&d.important, &d.block, &d.exception})
        filters += ix->tokens_or_pair_firsts.bytes() + ix->pair_firsts.bytes();
    return sizeof(EngineData) + d.loaded.size + filters + d.regexes->memory_usage();
}

std::string Engine::explain(const Request& request) const {
    const EngineData& d = *data_;
    if (d.texts.texts.empty()) return {};
    auto text_of = [&](std::uint32_t rule) -> std::string {
        if (rule == kNone || rule >= d.texts.rule_text.size() || d.texts.rule_text[rule] == kNone) return {};
        return d.texts.texts[d.texts.rule_text[rule]];
    };
    Subject s = request_subject(request);
    if (auto id = d.find_match(d.important, s); id != kNone) return text_of(id);
    std::string blocking;
    if (auto id = d.find_match(d.block, s); id != kNone) blocking = text_of(id);
    for (std::uint64_t k : s.host_keys) {
        auto it = d.texts.plain_host_text.find(k);
        if (blocking.empty() && it != d.texts.plain_host_text.end() && d.plain_hosts.contains(k))
            blocking = d.texts.texts[it->second];
    }
    if (blocking.empty()) return {};
    if (auto id = d.find_match(d.exception, s); id != kNone) return text_of(id);
    if (auto id = find_page_exception(d, request); id != kNone) return text_of(id);
    return blocking;
}

}  // namespace pellix::adblock
