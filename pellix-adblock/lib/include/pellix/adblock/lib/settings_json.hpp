// The JSON forms of the blocking preferences: a level (only ever stored as a
// per-site value), the per-site map, the custom lists and the list records
// inside them. Writers are compact and always emit every member in declared
// order; readers accept members in any order, ignore unknown ones, refuse a
// member given twice, and also take an array of the fields in order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vuro/base/json_error.hpp>
#include <vuro/base/json_value.hpp>

#include "pellix/adblock/lib/level.hpp"
#include "pellix/adblock/lib/source.hpp"

namespace pellix {

// {"level":"strong"}; Custom adds "sources", "document_blocking" and
// "same_site_blocking".
std::string library_level_to_json(const Level& level);
vuro::JsonResult<Level> library_level_from_json_value(const vuro::JsonValue& value);

// One object of site key -> level, keys in byte order; {} when empty.
std::string library_site_levels_to_json(const SiteLevels& sites);
// A key given twice keeps the later level; any unreadable level refuses the
// whole text.
vuro::JsonResult<SiteLevels> library_site_levels_from_json(std::string_view text);

std::string library_custom_lists_to_json(const CustomLists& lists);
vuro::JsonResult<CustomLists> library_custom_lists_from_json(std::string_view text);

// A list record: "id", "title", "purpose" and "urls" are required; "format"
// defaults to adblock, "homepage" and "license" (null too) to absent.
vuro::JsonValue library_source_to_json_value(const Source& source);
vuro::JsonResult<Source> library_source_from_json(const vuro::JsonValue& value);
// The elements in order; the first that fails ends the read with its error.
vuro::JsonResult<std::vector<Source>> library_source_list_from_json(const vuro::JsonValue& value);
// The name as a string, or an object whose one member is the name with null.
vuro::JsonResult<ListPurpose> library_source_purpose_from_json(const vuro::JsonValue& value);
vuro::JsonResult<ListFormat> library_source_format_from_json(const vuro::JsonValue& value);

// The title of the catalog list with that id, else of the added list.
std::optional<std::string> library_source_title(const CustomLists& lists, std::string_view id);

}  // namespace pellix
