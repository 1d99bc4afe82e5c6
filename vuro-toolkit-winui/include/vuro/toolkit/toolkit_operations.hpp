// Small toolkit operations beside the bindings: the native picker of a
// "vuro.picker" node, the minimum size of compact controls, font sources for
// families that come with the application, and conversions of native data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vuro/base/type_key.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

// A label reading the kind between angle brackets, standing in for a kind
// without a native form; the first stand-in of a kind logs a warning.
VuroXamlHandle tk_placeholder_element(std::string_view kind);

// The native picker for `props` (a PickerProps), or a placeholder, with a
// one-time notice, when the props are of another type.
VuroXamlHandle tk_picker_create(const AnyBox& props, PackedNode node);
// Applies a ChoiceUpdate; an update of another type is ignored.
void tk_picker_update(VuroXamlHandle picker, const AnyBox& update);

// The unconstrained native size, raised to at least 120 by 32.
std::pair<double, double> tk_measure_min_control(VuroXamlHandle element);

// "file://" URL of the absolute path, "#" and the family; none when the path
// has no file URL.
std::optional<std::string> tk_font_url(const std::filesystem::path& path, std::string_view family);
// What the native text stack should be given for the family: the file URL of
// the application's font for it, else the family name. Resolved once per
// family and thread.
std::string tk_font_source(std::string_view family);
// The family name the native layer's font database knows the family by: the
// name the application's font file gives itself (so a PostScript name or
// another letter case finds it), else the name as given. The native layer
// takes family names only, so the font file is handed to its font database
// the first time its family is asked for.
std::string tk_native_font_family(std::string_view family);

// The pieces between NUL bytes, repaired UTF-8; the piece after the last
// NUL runs to the end, so an empty buffer gives one empty text.
std::vector<std::string> tk_nul_texts(std::string_view bytes);

// For each name, the image path text, or empty for none.
std::vector<std::string> tk_image_paths(const std::vector<std::optional<std::string>>& names);

struct WordsEntry {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::string text;
    friend bool operator==(const WordsEntry&, const WordsEntry&) = default;
};
// Copies of the entries at the indices, in index order; indices past the end are left out.
std::vector<WordsEntry> tk_entries_at(const std::vector<WordsEntry>& table, const std::vector<std::size_t>& indices);
std::vector<std::int32_t> tk_values_for_key(const std::unordered_multimap<std::uint64_t, std::int32_t>& map,
                                            std::uint64_t key);

}  // namespace vuro
