/*
 * Converts blocking levels, per-site levels, custom lists and list sources to JSON and back.
 * Writers build a JsonValue tree from small helpers and print it; readers parse the text, walk the
 * tree and hand back either a complete value or the first JsonError, never a half-filled result.
 * Field tables and word tables drive the reading: a position in a table is the number the switch
 * or enum cast relies on, so tables, switches and enums have to change together.
 */
#include "pellix/adblock/lib/settings_json.hpp"

#include <array>

#include <vuro/base/json_parse.hpp>
#include <vuro/base/json_read.hpp>
#include <vuro/base/json_store.hpp>
#include <vuro/base/json_write.hpp>

#include "pellix/adblock/lib/catalog.hpp"
#include "vuro/base/expected.hpp"

namespace pellix {

namespace {

using vuro::json_store;
using vuro::JsonError;
using vuro::JsonField;
using vuro::JsonResult;
using vuro::JsonStructShape;
using vuro::JsonValue;

// The index of a word is cast straight to Level::Kind, so the order must be that of the enum.
// Writing takes its words from adblock_level_word instead, and both must agree for a saved level
// to load again.
constexpr std::array<std::string_view, 5> kLevelWords = {"off", "light", "strong", "aggressive", "custom"};
// Indexes are cast to ListPurpose. The words must equal those of adblock_list_purpose_name, which
// is used for writing.
constexpr std::array<std::string_view, 7> kPurposeNames = {"privacy", "ads",      "cookies", "annoyances",
                                                           "social",  "regional", "security"};
// Indexes are cast to ListFormat; the words must equal those of adblock_list_format_name.
constexpr std::array<std::string_view, 2> kFormatNames = {"adblock", "hosts"};

// The level word is not a field here: it is consumed before these fields are read, as the leading
// array item or as the "level" member.
constexpr JsonField kCustomLevelFields[] = {
    {"sources", true}, {"document_blocking", false}, {"same_site_blocking", false}};
constexpr JsonStructShape kCustomLevelShape{"struct variant Level::Custom", kCustomLevelFields};

// The positions 0 to 3 are the case numbers in library_custom_lists_from_json.
constexpr JsonField kCustomListsFields[] = {
    {"sources", false}, {"document_blocking", false}, {"same_site_blocking", false}, {"added", false}};
constexpr JsonStructShape kCustomListsShape{"struct CustomLists", kCustomListsFields};

// The positions 0 to 7 are the case numbers in library_source_from_json. A field inserted in the
// middle shifts the cases after it.
constexpr JsonField kSourceFields[] = {{"id", true},   {"title", true},     {"purpose", true},  {"format", false},
                                       {"urls", true}, {"homepage", false}, {"license", false}, {"languages", false}};
constexpr JsonStructShape kSourceShape{"struct Source", kSourceFields};

// Null is a success that holds an empty optional, so callers must tell "no text" apart from a
// failed result.
JsonResult<std::optional<std::string>> read_optional_string(const JsonValue& value) {
    if (value.is_null()) return std::optional<std::string>();
    auto text = vuro::json_read_string(value);
    if (!text) return vuro::propagate_error(text);
    return std::optional<std::string>(std::move(*text));
}

// Reads an enum word and returns its index in names. {"ads": null} is passed on to
// json_read_choice, while {"ads": {}} is refused here with a type error placed at the inner value.
JsonResult<std::size_t> read_unit_choice(const JsonValue& value, std::span<const std::string_view> names) {
    // A choice written as an object must carry null, not an empty object.
    if (value.is_object() && value.as_object().size() == 1 && !value.as_object().front().value.is_null()) {
        return std::unexpected(vuro::json_invalid_type(value.as_object().front().value, "unit"));
    }
    return vuro::json_read_choice(value, names);
}

// Serves both spellings of a custom level. The leading count says how many array items come before
// the fields: 1 for ["custom", ...], where the word comes first, and 0 for an object.
JsonResult<Level> read_custom_level(const JsonValue& body, std::size_t leading) {
    // Starts with no sources and both switches off, which is what remains for a field the input
    // leaves out.
    Level level = Level::custom({}, false, false);
    auto error = vuro::json_read_struct(
        body, kCustomLevelShape,
        [&](std::size_t field, const JsonValue& value) -> std::optional<JsonError> {
            switch (field) {
                case 0: return json_store(vuro::json_read_string_list(value), level.sources);
                case 1: return json_store(vuro::json_read_bool(value), level.document_blocking);
                default: return json_store(vuro::json_read_bool(value), level.same_site_blocking);
            }
        },
        leading);
    if (error) return std::unexpected(std::move(*error));
    return level;
}

// The index must be a checked position in kLevelWords, since the cast itself checks nothing.
// Presets carry no sources and have both switches off.
Level preset_level(std::size_t index) { return Level{static_cast<Level::Kind>(index), {}, false, false}; }

// Reads the sequence form, whose first item is the level word. ["light"] gives a preset,
// ["custom", ["a"], true, false] fills the custom fields in table order, and ["light", true] is
// refused for one item too many.
JsonResult<Level> read_level_array(const JsonValue& value) {
    const vuro::JsonArray& items = value.as_array();
    if (items.empty()) return std::unexpected(vuro::json_missing_field("level", value.end()));
    auto index = vuro::json_read_variant_name(items.front(), kLevelWords);
    if (!index) return vuro::propagate_error(index);
    // Custom has to branch off before the length check, because it is the one level that may have
    // further items.
    if (static_cast<Level::Kind>(*index) == Level::Kind::Custom) return read_custom_level(value, 1);
    if (items.size() > 1) {
        return std::unexpected(vuro::json_invalid_length(items.size() - 1, "0 elements in sequence", value.end()));
    }
    return preset_level(*index);
}

// Reads the map form. The level word may stand anywhere among the members, so it is searched for
// first and the custom fields are read in a second pass over the same object.
JsonResult<Level> read_level_object(const JsonValue& value) {
    const JsonValue* tag = nullptr;
    for (const vuro::JsonMember& member : value.as_object()) {
        if (member.key != "level") continue;
        // The loop does not stop at the first match, so that a second "level" member is reported
        // instead of being ignored.
        if (tag) return std::unexpected(vuro::json_duplicate_field("level", member.key_end));
        tag = &member.value;
    }
    if (!tag) return std::unexpected(vuro::json_missing_field("level", value.end()));
    auto index = vuro::json_read_variant_name(*tag, kLevelWords);
    if (!index) return vuro::propagate_error(index);
    if (static_cast<Level::Kind>(*index) == Level::Kind::Custom) return read_custom_level(value, 0);
    // Other members beside a preset word are not looked at: {"level": "light", "sources": ["a"]}
    // yields light with empty sources.
    return preset_level(*index);
}

// Keeps order and duplicates. Also used for the URLs and languages of a source, not just for ids.
JsonValue ids_value(const std::vector<SourceId>& ids) {
    vuro::JsonArray items;
    items.reserve(ids.size());
    for (const SourceId& id : ids) items.emplace_back(id);
    return JsonValue(std::move(items));
}

// Builds the map form, the only one written. A preset is just {"level": "light"}; sources and
// switches held by a level that is not custom are not saved.
JsonValue level_value(const Level& level) {
    vuro::JsonObject members;
    members.push_back({"level", JsonValue(adblock_level_word(level.kind)), {}});
    if (level.is_custom()) {
        members.push_back({"sources", ids_value(level.sources), {}});
        members.push_back({"document_blocking", JsonValue(level.document_blocking), {}});
        members.push_back({"same_site_blocking", JsonValue(level.same_site_blocking), {}});
    }
    return JsonValue(std::move(members));
}

// Absent text becomes an explicit null, which read_optional_string turns back into an empty
// optional.
JsonValue optional_text_value(const std::optional<std::string>& text) { return text ? JsonValue(*text) : JsonValue(); }

// Parses the text and passes the root to read, whose result type also carries a parse error. The
// parsed tree dies when this returns, so read must give back values that own their data rather
// than views into it.
template <class Read>
auto read_whole_text(std::string_view text, Read&& read) -> decltype(read(std::declval<const JsonValue&>())) {
    auto parsed = vuro::json_parse(text);
    if (!parsed) return vuro::propagate_error(parsed);
    return read(*parsed);
}

}  // namespace

std::string library_level_to_json(const Level& level) { return vuro::json_write(level_value(level)); }

// Accepts the map form and the sequence form, although library_level_to_json writes only the map;
// any other JSON type is an error.
JsonResult<Level> library_level_from_json_value(const JsonValue& value) {
    if (value.is_array()) return read_level_array(value);
    if (value.is_object()) return read_level_object(value);
    return std::unexpected(vuro::json_invalid_type(value, "internally tagged enum Level"));
}

std::string library_site_levels_to_json(const SiteLevels& sites) {
    vuro::JsonObject members;
    members.reserve(sites.size());
    for (const auto& [site, level] : sites) members.push_back({site, level_value(level), {}});
    return vuro::json_write(JsonValue(std::move(members)));
}

// One unreadable level refuses the whole map, so a caller never receives some of the sites without
// the rest.
JsonResult<SiteLevels> library_site_levels_from_json(std::string_view text) {
    return read_whole_text(text, [](const JsonValue& root) -> JsonResult<SiteLevels> {
        if (!root.is_object()) return std::unexpected(vuro::json_invalid_type(root, "a map"));
        SiteLevels sites;
        for (const vuro::JsonMember& member : root.as_object()) {
            auto level = library_level_from_json_value(member.value);
            if (!level) return vuro::propagate_error(level);
            // If a site appears twice, the later entry replaces the earlier one.
            sites.insert_or_assign(member.key, std::move(*level));
        }
        return sites;
    });
}

// Writes all four members even when the lists are empty or the switches are off.
std::string library_custom_lists_to_json(const CustomLists& lists) {
    vuro::JsonArray added;
    added.reserve(lists.added.size());
    for (const Source& source : lists.added) added.push_back(library_source_to_json_value(source));
    vuro::JsonObject members;
    members.push_back({"sources", ids_value(lists.sources), {}});
    members.push_back({"document_blocking", JsonValue(lists.document_blocking), {}});
    members.push_back({"same_site_blocking", JsonValue(lists.same_site_blocking), {}});
    members.push_back({"added", JsonValue(std::move(added)), {}});
    return vuro::json_write(JsonValue(std::move(members)));
}

// Fills a local CustomLists through the field callback. A field absent from the text keeps the
// value a new CustomLists starts with.
JsonResult<CustomLists> library_custom_lists_from_json(std::string_view text) {
    return read_whole_text(text, [](const JsonValue& root) -> JsonResult<CustomLists> {
        CustomLists lists;
        auto error = vuro::json_read_struct(
            root, kCustomListsShape, [&](std::size_t field, const JsonValue& value) -> std::optional<JsonError> {
                switch (field) {
                    case 0: return json_store(vuro::json_read_string_list(value), lists.sources);
                    case 1: return json_store(vuro::json_read_bool(value), lists.document_blocking);
                    case 2: return json_store(vuro::json_read_bool(value), lists.same_site_blocking);
                    default: break;
                }
                // Field 3, "added", lands here; its sources go through the same reader as a
                // standalone source list.
                return json_store(library_source_list_from_json(value), lists.added);
            });
        // The partly filled lists are dropped with the error.
        if (error) return std::unexpected(std::move(*error));
        return lists;
    });
}

// Emits the keys in the order of kSourceFields. Homepage and license are written as null when
// absent, so every source has the same eight keys.
JsonValue library_source_to_json_value(const Source& source) {
    vuro::JsonObject members;
    members.push_back({"id", JsonValue(source.id), {}});
    members.push_back({"title", JsonValue(source.title), {}});
    members.push_back({"purpose", JsonValue(adblock_list_purpose_name(source.purpose)), {}});
    members.push_back({"format", JsonValue(adblock_list_format_name(source.format)), {}});
    members.push_back({"urls", ids_value(source.urls), {}});
    members.push_back({"homepage", optional_text_value(source.homepage), {}});
    members.push_back({"license", optional_text_value(source.license), {}});
    members.push_back({"languages", ids_value(source.languages), {}});
    return JsonValue(std::move(members));
}

// Keeps the order of the input and does not merge equal ids. The first bad source ends the read
// and discards those already collected.
JsonResult<std::vector<Source>> library_source_list_from_json(const JsonValue& value) {
    if (!value.is_array()) return std::unexpected(vuro::json_invalid_type(value, "a sequence"));
    std::vector<Source> sources;
    for (const JsonValue& item : value.as_array()) {
        auto source = library_source_from_json(item);
        if (!source) return vuro::propagate_error(source);
        sources.push_back(std::move(*source));
    }
    return sources;
}

// Reads each field into its place in a local Source, which is returned only if no field failed.
JsonResult<Source> library_source_from_json(const JsonValue& value) {
    Source source;
    auto error = vuro::json_read_struct(
        value, kSourceShape, [&](std::size_t field, const JsonValue& item) -> std::optional<JsonError> {
            switch (field) {
                case 0: return json_store(vuro::json_read_string(item), source.id);
                case 1: return json_store(vuro::json_read_string(item), source.title);
                case 2: return json_store(library_source_purpose_from_json(item), source.purpose);
                case 3: return json_store(library_source_format_from_json(item), source.format);
                case 4: return json_store(vuro::json_read_string_list(item), source.urls);
                case 5: return json_store(read_optional_string(item), source.homepage);
                case 6: return json_store(read_optional_string(item), source.license);
                // Stands for index 7, languages. A field appended to kSourceFields needs its own
                // case, or its value would end up here.
                default: return json_store(vuro::json_read_string_list(item), source.languages);
            }
        });
    if (error) return std::unexpected(std::move(*error));
    return source;
}

// The cast is valid only because read_unit_choice returns a position in kPurposeNames: "cookies"
// gives 2, which has to be the value of ListPurpose::cookies.
JsonResult<ListPurpose> library_source_purpose_from_json(const JsonValue& value) {
    auto index = read_unit_choice(value, kPurposeNames);
    if (!index) return vuro::propagate_error(index);
    return static_cast<ListPurpose>(*index);
}

// Works like the purpose reader, with kFormatNames setting the range of the cast.
JsonResult<ListFormat> library_source_format_from_json(const JsonValue& value) {
    auto index = read_unit_choice(value, kFormatNames);
    if (!index) return vuro::propagate_error(index);
    return static_cast<ListFormat>(*index);
}

// The built-in catalog is searched first, so an added source that reuses a catalog id does not
// change the title shown for it. An id found in neither gives nullopt.
std::optional<std::string> library_source_title(const CustomLists& lists, std::string_view id) {
    for (const Source& source : adblock_catalog()) {
        if (source.id == id) return source.title;
    }
    for (const Source& source : lists.added) {
        if (source.id == id) return source.title;
    }
    return std::nullopt;
}

}  // namespace pellix
