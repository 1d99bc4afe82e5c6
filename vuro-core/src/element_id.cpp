/*
 * Builds element ids of the form "base:key" and cuts the base out of such a text again. The public
 * keyed variants differ in the key type they accept and all end in keyed(), which percent-encodes
 * the key but appends the declared id as it stands.
 */
#include "vuro/core/element_id.hpp"

#include <utility>

#include "vuro/base/percent.hpp"

namespace vuro {

namespace {

ElementId keyed(const ElementIdDeclaration& declaration, std::string_view key) {
    ElementId id;
    id.text.reserve(declaration.id.size() + 1 + key.size());
    id.text.append(declaration.id);
    id.text.push_back(':');
    id.text.append(percent_encode(key, kElementKeyEncodeSet));
    // A plain pointer, so the declaration must outlive the id.
    id.declaration = &declaration;
    return id;
}

}  // namespace

ElementId tree_element_id_keyed_string(const ElementIdDeclaration& declaration, std::string&& key) {
    // Takes over the caller's string, which is freed when this function returns.
    const std::string consumed = std::move(key);
    return keyed(declaration, consumed);
}

ElementId tree_element_id_keyed_string_ref(const ElementIdDeclaration& declaration, const std::string& key) {
    return keyed(declaration, key);
}

ElementId tree_element_id_keyed_str(const ElementIdDeclaration& declaration, std::string_view key) {
    return keyed(declaration, key);
}

ElementId tree_element_id_keyed_u64(const ElementIdDeclaration& declaration, std::uint64_t key) {
    return keyed(declaration, tree_u64_to_string(key));
}

// Cuts at the first colon that is not part of a pair: "app::list:7" gives "app::list", and "a:::b"
// gives "a::". A text without such a colon comes back whole. The result points into text and is
// valid as long as that is.
std::string_view element_id_base(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ':') continue;
        if (i + 1 < text.size() && text[i + 1] == ':') {
            ++i;  // a "::" pair belongs to the base
            continue;
        }
        return text.substr(0, i);
    }
    return text;
}

std::string tree_u64_to_string(std::uint64_t value) { return std::to_string(value); }

}  // namespace vuro
