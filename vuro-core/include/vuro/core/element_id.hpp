// Element ids: the stable names automation and conformance find elements by.
// A plain id is a declared id; a keyed id is the declared id, ":" and the key
// percent-escaped byte by byte (A-Z a-z 0-9 - . _ ~ stay), so the declared
// part (the base) is always recoverable from the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vuro {

// A declaration of the program-wide element-id catalog (element_ids.hpp);
// keyed ids refer to it. A declaration without a file has no location.
struct ElementIdDeclaration {
    std::string_view id;
    std::string_view package;
    std::string_view version;
    std::string_view file;
    std::uint32_t line = 0;
    bool keyed = false;  // elements carry ":" and an escaped key after the id
};

struct ElementId {
    std::string text;
    const ElementIdDeclaration* declaration = nullptr;
};

ElementId tree_element_id_keyed_string(const ElementIdDeclaration& declaration, std::string&& key);
ElementId tree_element_id_keyed_string_ref(const ElementIdDeclaration& declaration, const std::string& key);
ElementId tree_element_id_keyed_str(const ElementIdDeclaration& declaration, std::string_view key);
ElementId tree_element_id_keyed_u64(const ElementIdDeclaration& declaration, std::uint64_t key);

// The text up to the first ":" that is not part of a "::" pair; the whole text
// when there is none ("row:42" -> "row", "a::b:c" -> "a::b").
std::string_view element_id_base(std::string_view text);

std::string tree_u64_to_string(std::uint64_t value);

}  // namespace vuro
