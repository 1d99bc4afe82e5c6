/*
 * Collects the element ID declarations of the modules and merges them into one catalog, sorted by
 * id, or into an error text when two of them conflict. Modules add their arrays through
 * tree_register_element_id_declarations; the first request for the catalog copies the
 * declarations, converts them to entries and merges those. The result is then kept for the life of
 * the process, so modules have to register before that first request.
 */
#include "vuro/core/element_ids.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace vuro {

namespace {

// The declarations stay in the modules' static arrays: a copy of them all
// held 22 KiB from start-up on, and only an automation run reads them.
struct DeclarationList {
    std::mutex mutex;
    // Spans own nothing: the registered arrays must stay alive and in place for as long as the
    // list is read.
    std::vector<std::span<const ElementIdDeclaration>> modules;
};

DeclarationList& declaration_list() {
    static DeclarationList list;
    return list;
}

std::vector<ElementIdDeclaration> registered_declarations() {
    DeclarationList& list = declaration_list();
    // Held for the whole copy, because a module registering on another thread could make the
    // vector reallocate under the loop. The merging later works on the copy, without the lock.
    std::lock_guard lock(list.mutex);
    std::vector<ElementIdDeclaration> all;
    for (std::span<const ElementIdDeclaration> module : list.modules)
        all.insert(all.end(), module.begin(), module.end());
    return all;
}

std::string describe(const ElementIdCatalogEntry& side) {
    std::string text = fmt::format("{} in {} {}", side.keyed ? "keyed" : "static", side.package, side.version);
    if (!side.locations.empty()) text += " at " + side.locations.front();
    return text;
}

}  // namespace

void tree_register_element_id_declarations(std::span<const ElementIdDeclaration> declarations) {
    DeclarationList& list = declaration_list();
    std::lock_guard lock(list.mutex);
    // Repeats are not filtered here; registering the same array twice yields equal entries, which
    // the build merges.
    list.modules.push_back(declarations);
}

std::vector<ElementIdCatalogEntry> tree_element_id_working_entries(std::span<const ElementIdDeclaration> declarations) {
    std::vector<ElementIdCatalogEntry> entries;
    entries.reserve(declarations.size());
    for (const ElementIdDeclaration& declaration : declarations) {
        ElementIdCatalogEntry& entry = entries.emplace_back();
        entry.id = declaration.id;
        entry.package = declaration.package;
        entry.version = declaration.version;
        // A declaration without a file gets no location, and describe() then leaves out its " at"
        // part.
        if (!declaration.file.empty())
            entry.locations.push_back(fmt::format("{}:{}", declaration.file, declaration.line));
        entry.keyed = declaration.keyed;
    }
    return entries;
}

ElementIdCatalog tree_element_id_catalog_build(std::vector<ElementIdCatalogEntry> entries) {
    std::map<std::string, ElementIdCatalogEntry> by_id;
    for (ElementIdCatalogEntry& entry : entries) {
        const auto found = by_id.find(entry.id);
        if (found == by_id.end()) {
            // The map key needs its own copy of the id, since the entry is moved into the map
            // together with its id.
            std::string key = entry.id;
            by_id.emplace(std::move(key), std::move(entry));
            continue;
        }
        ElementIdCatalogEntry& merged = found->second;
        // One id may be declared several times as long as keyed, package and version agree. The
        // first mismatch ends the build, with both sides named in the error.
        if (merged.keyed != entry.keyed || merged.package != entry.package || merged.version != entry.version)
            return std::unexpected(fmt::format("conflicting element ID declaration: {} ({}; {})", entry.id,
                                               describe(merged), describe(entry)));
        merged.locations.insert(merged.locations.end(), entry.locations.begin(), entry.locations.end());
        // Sorting comes first because unique drops equal neighbours only: "a:1", "b:2" joined by
        // another "a:1" becomes "a:1", "b:2". It also makes describe() name the lowest location.
        std::ranges::sort(merged.locations);
        const auto [first, last] = std::ranges::unique(merged.locations);
        merged.locations.erase(first, last);
    }
    std::vector<ElementIdCatalogEntry> catalog;
    catalog.reserve(by_id.size());
    for (auto& [id, entry] : by_id) catalog.push_back(std::move(entry));
    return catalog;
}

const ElementIdCatalog& tree_element_id_catalog_error() {
    // Runs once, even with several threads asking at the same time. A conflict is kept just like a
    // good catalog, so asking again returns the same error.
    static const ElementIdCatalog catalog = [] {
        return tree_element_id_catalog_build(tree_element_id_working_entries(registered_declarations()));
    }();
    return catalog;
}

}  // namespace vuro
