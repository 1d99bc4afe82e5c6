// Element-hiding queries of an Engine.
#include <algorithm>
#include <unordered_set>

#include "engine_data.hpp"
#include "keys.hpp"
#include "pellix/adblock/engine/engine.hpp"
#include "request_access.hpp"

namespace pellix::adblock {
namespace {

using detail::kNone;
namespace bits = detail::bits;

// The hide exceptions that apply to a page: elemhide (all hiding off) and
// generichide (generic hiding off).
struct PageHideFlags {
    bool elemhide = false, generichide = false;
};

// Gathers the flags from every index that can lead to a matching rule. A hit on elemhide ends just
// the lookup under way; the loops go on to the next key. That is harmless, since a flag once set
// is never cleared and a rule met twice changes nothing.
PageHideFlags page_hide_flags(const EngineData& d, const Subject& page) {
    PageHideFlags flags;
    const IndexMaps& ix = d.cosmetic_exception;
    if (ix.empty()) return flags;
    const std::uint32_t* ids = d.a().ids.data();
    // True ends the walk over a list. A generichide match returns false, because a later rule may
    // still set elemhide, which matters more.
    auto test = [&](std::uint32_t id) {
        if (!d.rule_matches(id, page)) return false;
        std::uint32_t mask = d.a().rules[id].mask;
        flags.elemhide = flags.elemhide || (mask & bits::kElemHide);
        flags.generichide = flags.generichide || (mask & bits::kGenericHide);
        return flags.elemhide;  // nothing more to learn
    };
    auto test_list = [&](std::uint32_t list) { return detail::any_id(list, ids, test); };
    for (std::uint64_t k : page.host_keys) ix.hosts.any_value(k, test_list);
    for (std::uint64_t k : page.tokens) ix.tokens.any_value(k, test_list);
    // Rules filed by domain share the token map with real tokens; the salt must be the same one
    // used at filing, or these lookups miss.
    for (auto keys : {page.domain_keys, page.entity_keys})
        for (std::uint64_t k : keys) ix.tokens.any_value(k ^ detail::kDomainIndexSalt, test_list);
    detail::any_id(ix.fallback, ids, test);
    return flags;
}

// One excluded key is enough, at any level: host_keys holds the parents too, so excluding
// example.com also covers a.example.com, even where the rule names the subdomain as included.
bool excluded_on(const EngineData& d, const detail::CosmeticRule& rule, const Subject& page) {
    if (rule.excluded == kNone) return false;
    const std::uint64_t* entry = d.a().domains.data() + rule.excluded;
    // The first word packs both counts, and the include keys come before the exclude keys. With
    // entry[0] = 0x0000000200000001 there are 2 includes and 1 exclude, so the excludes start at
    // entry + 3.
    std::size_t includes = entry[0] >> 32, excludes = entry[0] & 0xffffffffu;
    const std::uint64_t* exc = entry + 1 + includes;
    for (auto keys : {page.host_keys, page.entity_keys})
        for (std::uint64_t k : keys)
            if (std::find(exc, exc + excludes, k) != exc + excludes) return true;
    return false;
}

// Adds the selectors filed under the page's domains in `map`.
void collect_specific(const EngineData& d, const detail::Map& map, const Subject& page, std::vector<std::string>& out) {
    if (map.empty()) return;
    const std::uint32_t* ids = d.a().cosmetic_ids.data();
    // Returns false so that the walk visits the whole list. A rule filed under both a host and its
    // parent is added twice; the caller removes the duplicates.
    auto add = [&](std::uint32_t id) {
        const detail::CosmeticRule& rule = d.a().cosmetic[id];
        if (!excluded_on(d, rule, page)) out.emplace_back(d.string_at(rule.selector_off, rule.selector_len));
        return false;
    };
    auto add_list = [&](std::uint32_t list) { return detail::any_id(list, ids, add); };
    for (auto keys : {page.host_keys, page.entity_keys})
        for (std::uint64_t k : keys) map.any_value(k, add_list);
}

// Both steps matter to difference(): set_difference needs sorted input and counts copies, so
// {".ad", ".ad"} less {".ad"} would still leave one ".ad".
void sort_unique(std::vector<std::string>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// `a` less every element of `b`; both sorted.
std::vector<std::string> difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// ASCII only: a name with a space, a colon or any UTF-8 byte fails, and can then be found just
// through the keyed map.
bool is_plain_ident(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

}  // namespace

CosmeticResources Engine::url_cosmetic_resources(std::string_view url) const {
    CosmeticResources out;
    // The page is given as its own source, so the source and entity keys read below are those of
    // the page itself.
    auto request = Request::make(url, url, RequestType::document);
    // An address that cannot be parsed gives empty lists and generichide false.
    if (!request) return out;
    const EngineData& d = *data_;
    // Subject holds views into the request's data, so request has to outlive page. third_party
    // stays false, so rule_matches wants the first-party bit.
    Subject page;
    page.url = request->url();
    page.lower = RequestAccess::lower(*request);
    page.host_begin = RequestAccess::host_begin(*request);
    page.host_end = RequestAccess::host_end(*request);
    page.host_keys = RequestAccess::host_keys(*request);
    page.tokens = RequestAccess::tokens(*request);
    page.domain_keys = RequestAccess::source_keys(*request);
    page.entity_keys = RequestAccess::entity_keys(*request);
    page.type_bit = bits::kDocumentType;

    PageHideFlags flags = page_hide_flags(d, page);
    // elemhide is reported as generichide too, so a caller reading that one flag also sees that
    // generic hiding is off.
    out.generichide = flags.generichide || flags.elemhide;
    if (flags.elemhide) return out;

    collect_specific(d, d.specific_hide, page, out.hide_selectors);
    collect_specific(d, d.specific_exception, page, out.exceptions);
    // Kept local, unlike out.exceptions, which the caller receives and can pass on to
    // hidden_class_id_selectors.
    std::vector<std::string> procedural_exceptions;
    collect_specific(d, d.specific_procedural, page, out.procedural);
    collect_specific(d, d.specific_procedural_exception, page, procedural_exceptions);
    if (!out.generichide) {
        // These generic selectors sit in a single list with no key to look up. They are added
        // before the subtraction below, so the page's exceptions remove them as well.
        detail::any_id(d.a().meta[detail::kMetaGenericUnkeyed], d.a().cosmetic_ids.data(), [&](std::uint32_t id) {
            const detail::CosmeticRule& rule = d.a().cosmetic[id];
            out.hide_selectors.emplace_back(d.string_at(rule.selector_off, rule.selector_len));
            return false;
        });
    }
    sort_unique(out.hide_selectors);
    sort_unique(out.exceptions);
    sort_unique(out.procedural);
    sort_unique(procedural_exceptions);
    out.hide_selectors = difference(out.hide_selectors, out.exceptions);
    out.procedural = difference(out.procedural, procedural_exceptions);
    return out;
}

// Takes no page, so it cannot apply generichide itself; the caller has to act on that flag.
// Selectors come out in the order first found, classes before ids.
std::vector<std::string> Engine::hidden_class_id_selectors(std::span<const std::string> classes,
                                                           std::span<const std::string> ids,
                                                           std::span<const std::string> exceptions) const {
    const EngineData& d = *data_;
    // Views of the caller's strings, which stay alive for the call. `seen` owns copies instead:
    // views into `out` could dangle when the vector grows and moves its short strings.
    std::unordered_set<std::string_view> excepted(exceptions.begin(), exceptions.end());
    std::unordered_set<std::string> seen;
    std::vector<std::string> out;
    auto offer = [&](std::string selector) {
        if (excepted.contains(selector) || seen.contains(selector)) return;
        // The copy into `seen` must come before the move below, which empties selector.
        seen.insert(selector);
        out.push_back(std::move(selector));
    };
    auto lookup = [&](std::span<const std::string> names, char prefix, const detail::Map& simple,
                      const detail::Map& keyed) {
        for (const std::string& name : names) {
            std::uint64_t key = detail::name_key(name);
            // The simple maps are asked just whether the key is there, and the selector is rebuilt
            // from the name: class "ad-box" gives ".ad-box". The keyed maps lead to stored
            // selectors and are read whether or not this hit.
            if (is_plain_ident(name) && simple.contains(key)) offer(prefix + name);
            keyed.any_value(key, [&](std::uint32_t list) {
                return detail::any_id(list, d.a().cosmetic_ids.data(), [&](std::uint32_t id) {
                    const detail::CosmeticRule& rule = d.a().cosmetic[id];
                    offer(std::string(d.string_at(rule.selector_off, rule.selector_len)));
                    return false;
                });
            });
        }
    };
    lookup(classes, '.', d.simple_classes, d.keyed_classes);
    lookup(ids, '#', d.simple_ids, d.keyed_ids);
    return out;
}

}  // namespace pellix::adblock
