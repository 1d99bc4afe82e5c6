/*
 * Combines the answers of a set's separate list engines into one, as if their rules stood in a
 * single list. For requests, important rules, blocks and exceptions are weighed across the lists;
 * for hiding, selectors and exceptions are merged. The functions only read the set they are given
 * and keep nothing between calls.
 */
#include <algorithm>
#include <array>
#include <set>
#include <span>
#include <unordered_set>

#include "pellix/adblock/blocker/engine_set.hpp"

namespace pellix {

// A top-level load is checked only when the level blocks documents, and then as its own source, so
// it counts as first party. It therefore skips the same-site test, which would otherwise let it
// through. A URL that cannot be parsed is not blocked.
bool adblock_engine_check(const EngineSet& set, const BlockRequest& request) {
    const bool top_level =
        request.main_frame && (request.kind == RequestKind::document || request.kind == RequestKind::unknown);
    RequestKind kind = request.kind;
    std::string_view source = request.source_url.empty() ? std::string_view(request.url) : request.source_url;
    if (top_level) {
        if (!set.document_blocking) return false;
        kind = RequestKind::document;
        source = request.url;
    } else if (kind == RequestKind::unknown) {
        kind = adblock_guess_request_kind(request.url);
    }
    const auto made = adblock::Request::make(request.url, source, adblock_request_type_name(kind));
    if (!made) return false;
    if (!top_level && !made->is_third_party() && !set.same_site_blocking) return false;

    // A level has a handful of lists: their answers stay on the stack.
    constexpr std::size_t kListsOnStack = 16;
    std::array<adblock::CheckResult, kListsOnStack> on_stack;
    std::vector<adblock::CheckResult> on_heap;
    std::span<adblock::CheckResult> results(on_stack.data(), set.lists.size());
    if (set.lists.size() > kListsOnStack) {
        on_heap.resize(set.lists.size());
        results = on_heap;
    }
    for (std::size_t i = 0; i < set.lists.size(); ++i) results[i] = set.lists[i].engine.check(*made);
    // An important match in one list wins over exceptions in others, so it is tested first. After
    // that, a block in list A with an exception in list B lets the request through.
    if (std::ranges::any_of(results, [](const auto& r) { return r.important; })) return true;
    if (!std::ranges::any_of(results, [](const auto& r) { return r.matched && !r.exception; })) return false;
    if (std::ranges::any_of(results, [](const auto& r) { return r.exception; })) return false;
    // A list whose own rules did not match may still except or enforce the
    // block made by another list.
    for (std::size_t i = 0; i < set.lists.size(); ++i) {
        if (results[i].matched) continue;
        // An engine may look at exceptions only once something matched, so lists that were silent
        // are asked again with the match made known. The first one with an answer decides.
        const auto again = set.lists[i].engine.check(*made, adblock::CheckOptions{.previously_matched = true});
        if (again.important) return true;
        if (again.exception) return false;
    }
    return true;
}

CosmeticResources adblock_engine_cosmetics(const EngineSet& set, std::string_view page_url) {
    std::set<std::string, std::less<>> hide, exceptions;
    bool generichide = false;
    for (const ListEngine& list : set.lists) {
        adblock::CosmeticResources found = list.engine.url_cosmetic_resources(page_url);
        for (std::string& selector : found.hide_selectors) hide.insert(std::move(selector));
        for (std::string& selector : found.exceptions) exceptions.insert(std::move(selector));
        generichide = generichide || found.generichide;
    }
    CosmeticResources out;
    out.generichide = generichide;
    // Subtracted only after all lists are read, so an exception in the last list also removes a
    // selector that the first one hides. Both sets are ordered, which keeps the result stable.
    for (const std::string& selector : hide) {
        if (!exceptions.contains(selector)) out.hide.push_back(selector);
    }
    out.exceptions.assign(exceptions.begin(), exceptions.end());
    return out;
}

std::vector<std::string> adblock_hidden_selectors(const EngineSet& set, std::span<const std::string> classes,
                                                  std::span<const std::string> ids,
                                                  std::span<const std::string> exceptions) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const ListEngine& list : set.lists) {
        for (std::string& selector : list.engine.hidden_class_id_selectors(classes, ids, exceptions)) {
            // Lists often share selectors; the first occurrence is kept, so the result follows
            // list order. The set takes a copy, which leaves the selector free to be moved out.
            if (seen.insert(selector).second) out.push_back(std::move(selector));
        }
    }
    return out;
}

}  // namespace pellix
