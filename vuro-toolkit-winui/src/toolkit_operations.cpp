/*
 * Holds helpers for the toolkit's native controls: picker creation and updates, the placeholder
 * label, a size floor, font lookup, and small conversions of texts, paths and indices. A font
 * family name is resolved through its font file either to a file URL or to the name stored in the
 * file, and the outcome is cached per thread, including the fallback to the given name. Picker
 * creation answers props of another type with the placeholder, and picker updates of another type
 * are ignored.
 */
#include "vuro/toolkit/toolkit_operations.hpp"

#include <span>
#include <system_error>

#include "thread_registry.hpp"
#include "vuro/base/file.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/base/text.hpp"
#include "vuro/spec/font_discovery.hpp"
#include "vuro/spec/placeholder.hpp"
#include "vuro/toolkit/column_conversions.hpp"
#include "vuro/toolkit/command_bar_items.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/url/file_path.hpp"
#include "vuro/xaml/canvas.h"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/element_utilities.h"

namespace vuro {
namespace {

struct FontCacheTag {};
using FontCache = detail::ThreadRegistry<std::string, std::string, FontCacheTag>;
// The separate tag keeps this cache apart from FontCache, whose key and value types are the same.
struct FontFamilyCacheTag {};
using FontFamilyCache = detail::ThreadRegistry<std::string, std::string, FontFamilyCacheTag>;

// Falls back to the given name at each step that fails: no file for the family, an unreadable
// file, or no names in it. On success the result is the family name read from the file, which may
// differ from the one asked for.
std::string resolve_native_family(std::string_view family) {
    auto path = spec_font_file_for_family(family);
    if (!path) return std::string(family);
    auto content = read_file(*path);
    if (!content) return std::string(family);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content->data());
    auto names = spec_font_names(std::span(bytes, content->size()));
    if (!names) return std::string(family);
    // The native font database learns the file once, as this lookup is cached per family.
    vuro_xaml_font_file_add(tk_c_text(path->string()).c_str());
    return names->family;
}

std::string resolve_font_source(std::string_view family) {
    auto path = spec_font_file_for_family(family);
    if (!path) return std::string(family);
    return tk_font_url(*path, family).value_or(std::string(family));
}

// Indices above 0x7FFFFFFF do not fit the signed native type and become -1; 0x7FFFFFFF itself
// still passes.
std::int32_t to_index(std::uint64_t index) { return index > 0x7FFFFFFFu ? -1 : static_cast<std::int32_t>(index); }

}  // namespace

VuroXamlHandle tk_placeholder_element(std::string_view kind) {
    spec_warn_missing_renderer(kind, "xaml");
    const std::string text = "\u27E8" + std::string(kind) + "\u27E9";
    return vuro_xaml_label_new(text.c_str(), 1);
}

VuroXamlHandle tk_picker_create(const AnyBox& props, PackedNode node) {
    const auto* picker = props.get<PickerProps>();
    if (!picker) return tk_placeholder_element("vuro.picker");
    const std::string options = tk_join_texts(picker->options, "\n");
    VuroXamlHandle handle =
        vuro_picker_xaml_new(picker->style, options.c_str(), to_index(picker->selected), node, &tk_on_index_selected);
    vuro_xaml_enable_focus(handle, node, &tk_on_focus);
    if (!picker->enabled) vuro_picker_xaml_set_enabled(handle, 0);
    return handle;
}

void tk_picker_update(VuroXamlHandle picker, const AnyBox& update) {
    const auto* choice = update.get<ChoiceUpdate>();
    if (!choice) return;
    std::visit(Overloaded{
                   [&](const ChoiceUpdate::Selected& s) { vuro_picker_xaml_set_selected(picker, to_index(s.index)); },
                   [&](const ChoiceUpdate::Options& o) {
                       vuro_picker_xaml_set_options(picker, tk_join_texts(o.options, "\n").c_str());
                   },
                   [&](const ChoiceUpdate::Enabled& e) { vuro_picker_xaml_set_enabled(picker, e.enabled != 0); },
               },
               choice->value);
}

// Raises the natural size to at least 120 by 32, so 90 by 40 becomes 120 by 40.
std::pair<double, double> tk_measure_min_control(VuroXamlHandle element) {
    double width = 0;
    double height = 0;
    vuro_xaml_measure(element, -1, -1, &width, &height);
    return {std::max(width, 120.0), std::max(height, 32.0)};
}

// The family follows the file URL as a fragment. The path is made absolute first; failure there or
// in the URL conversion gives an empty result.
std::optional<std::string> tk_font_url(const std::filesystem::path& path, std::string_view family) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    if (error) return std::nullopt;
    auto url = url::file_url_from_path(absolute.string());
    if (!url) return std::nullopt;
    return std::string(url->href()) + "#" + std::string(family);
}

std::string tk_font_source(std::string_view family) {
    auto cache = FontCache::cell().borrow_mut();
    if (auto it = cache->find(std::string(family)); it != cache->end()) return it->second;
    // The lookup reads only font files, never program code, so the cell may stay held.
    std::string source = resolve_font_source(family);
    cache->emplace(std::string(family), source);
    return source;
}

std::string tk_native_font_family(std::string_view family) {
    auto cache = FontFamilyCache::cell().borrow_mut();
    if (auto it = cache->find(std::string(family)); it != cache->end()) return it->second;
    // Only font files are read meanwhile, never program code, so the cell may stay held.
    std::string name = resolve_native_family(family);
    cache->emplace(std::string(family), name);
    return name;
}

// Splits at NUL bytes and keeps empty parts: an empty input gives one empty text, and a, NUL, b,
// NUL gives three, the last empty.
std::vector<std::string> tk_nul_texts(std::string_view bytes) {
    std::vector<std::string> texts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos) {
            texts.push_back(utf8_lossy(bytes.substr(start)));
            return texts;
        }
        texts.push_back(utf8_lossy(bytes.substr(start, end - start)));
        start = end + 1;
    }
}

// A missing name yields an empty string, so each path stays at the index of its name.
std::vector<std::string> tk_image_paths(const std::vector<std::optional<std::string>>& names) {
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const auto& name : names) paths.push_back(name ? tk_image_path_text(*name) : std::string());
    return paths;
}

// The result follows the order of indices, repeats included; an index past the table is dropped,
// so the result can be shorter than the index list.
std::vector<WordsEntry> tk_entries_at(const std::vector<WordsEntry>& table, const std::vector<std::size_t>& indices) {
    std::vector<WordsEntry> picked;
    for (std::size_t index : indices) {
        if (index < table.size()) picked.push_back(table[index]);
    }
    return picked;
}

// An unknown key gives an empty vector; the order among values of one key is not something to rely
// on.
std::vector<std::int32_t> tk_values_for_key(const std::unordered_multimap<std::uint64_t, std::int32_t>& map,
                                            std::uint64_t key) {
    std::vector<std::int32_t> values;
    auto [first, last] = map.equal_range(key);
    for (auto it = first; it != last; ++it) values.push_back(it->second);
    return values;
}

}  // namespace vuro
