/*
 * Builds the address that asks a preset engine for suggestions and reads the answer.
 * addr_suggestion_url returns the format together with the address, and the caller hands that
 * format back to addr_parse_suggestion_response with the body. There the JSON is parsed and
 * checked for repeated keys, candidates picks out the strings by format, and the loop trims them,
 * removes duplicates and stops at the limit.
 */
#include "pellix/model/search_suggestions.hpp"

#include <unordered_set>

#include "text_scan.hpp"
#include "vuro/base/ascii.hpp"
#include "vuro/base/json_parse.hpp"
#include "vuro/base/text.hpp"

namespace pellix {

namespace {

using vuro::JsonValue;

// Searches the whole tree, so a repeated key deep inside an unrelated member still rejects the
// answer.
bool has_repeated_key(const JsonValue& value) {
    if (value.is_array()) {
        for (const JsonValue& item : value.as_array()) {
            if (has_repeated_key(item)) return true;
        }
        return false;
    }
    if (!value.is_object()) return false;
    std::unordered_set<std::string_view> keys;
    for (const vuro::JsonMember& member : value.as_object()) {
        if (!keys.insert(member.key).second || has_repeated_key(member.value)) return true;
    }
    return false;
}

// Null for a value that is not an object, so the nested lookups below need no type check of their
// own.
const JsonValue* member(const JsonValue& value, std::string_view key) {
    return value.is_object() ? value.find(key) : nullptr;
}

// The candidate strings of the answer, in document order.
std::vector<const std::string*> candidates(SuggestionFormat format, const JsonValue& root) {
    // These pointers refer to strings inside root, which must stay alive and unchanged while they
    // are used.
    std::vector<const std::string*> out;
    const JsonValue* list = nullptr;
    if (format == SuggestionFormat::OpenSearch) {
        // The answer looks like ["ca", ["cats", "cars"]]: the query comes first and the
        // suggestions are at index 1.
        if (root.is_array() && root.as_array().size() >= 2) list = &root.as_array()[1];
    } else if (format == SuggestionFormat::StringArray) {
        list = &root;
    } else {
        // Reads {"data": {"items": [{"value": "cats"}]}}. An item without a string value is
        // skipped and the others still count.
        const JsonValue* data = member(root, "data");
        const JsonValue* items = data ? member(*data, "items") : nullptr;
        if (!items || !items->is_array()) return out;
        for (const JsonValue& item : items->as_array()) {
            const JsonValue* text = member(item, "value");
            if (text && text->is_string()) out.push_back(&text->as_string());
        }
        return out;
    }
    if (!list || !list->is_array()) return out;
    for (const JsonValue& item : list->as_array()) {
        if (item.is_string()) out.push_back(&item.as_string());
    }
    return out;
}

}  // namespace

std::optional<std::pair<std::string, SuggestionFormat>> addr_suggestion_url(const SearchEngine& engine,
                                                                            std::string_view query) {
    const EnginePreset* preset = engine.as_preset();
    // A custom engine is not a preset and so gives no suggestion address.
    if (!preset || preset->suggestion_format == SuggestionFormat::None || !preset->suggestion_template) {
        return std::nullopt;
    }
    return std::pair{addr_expand_search_template(*preset->suggestion_template, query), preset->suggestion_format};
}

std::vector<std::string> addr_parse_suggestion_response(SuggestionFormat format, std::string_view body,
                                                        std::size_t limit) {
    std::vector<std::string> result;
    // The loop tests the limit after adding, so a limit of zero has to be handled before it.
    if (limit == 0) return result;
    const auto root = vuro::json_parse(body);
    if (!root || has_repeated_key(*root)) return result;
    for (const std::string* candidate : candidates(format, *root)) {
        const std::string_view text = vuro::trim_white_space(*candidate);
        bool keep = !text.empty();
        // The first spelling wins and case is ignored for ASCII letters: "Cats", " cats " and
        // "dogs" give "Cats" and "dogs".
        for (const std::string& earlier : result) {
            if (!keep) break;
            keep = !vuro::ascii_iequals(earlier, text);
        }
        if (keep) result.emplace_back(text);
        if (result.size() >= limit) break;
    }
    return result;
}

}  // namespace pellix
