#include "vuro/core/element_ids.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "vuro/base/registration_list.hpp"

namespace vuro {

namespace {

RegistrationList<ElementIdDeclaration>& declaration_list() {
    static RegistrationList<ElementIdDeclaration> list;
    return list;
}

std::string describe(const ElementIdCatalogEntry& side) {
    std::string text = fmt::format("{} in {} {}", side.keyed ? "keyed" : "static", side.package, side.version);
    if (!side.locations.empty()) text += " at " + side.locations.front();
    return text;
}

}  // namespace

void tree_register_element_id_declarations(std::span<const ElementIdDeclaration> declarations) {
    declaration_list().append(declarations);
}

std::vector<ElementIdCatalogEntry> tree_element_id_working_entries(std::span<const ElementIdDeclaration> declarations) {
    std::vector<ElementIdCatalogEntry> entries;
    entries.reserve(declarations.size());
    for (const ElementIdDeclaration& declaration : declarations) {
        ElementIdCatalogEntry& entry = entries.emplace_back();
        entry.id = declaration.id;
        entry.package = declaration.package;
        entry.version = declaration.version;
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
            std::string key = entry.id;
            by_id.emplace(std::move(key), std::move(entry));
            continue;
        }
        ElementIdCatalogEntry& merged = found->second;
        if (merged.keyed != entry.keyed || merged.package != entry.package || merged.version != entry.version)
            return std::unexpected(fmt::format("conflicting element ID declaration: {} ({}; {})", entry.id,
                                               describe(merged), describe(entry)));
        merged.locations.insert(merged.locations.end(), entry.locations.begin(), entry.locations.end());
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
    static const ElementIdCatalog catalog = [] {
        return tree_element_id_catalog_build(tree_element_id_working_entries(declaration_list().snapshot()));
    }();
    return catalog;
}

}  // namespace vuro
