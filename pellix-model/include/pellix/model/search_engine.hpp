// The search-engine model: the fourteen built-in presets (the first is the
// fallback), the user's custom template, the choice between them from the
// two search preferences, query expansion into a results-page address, the
// engine's host for naming it, and recognition of a results page so that the
// address field can show the search terms instead of the address.
//
// The placeholder "{searchTerms}" is matched exactly. Pure functions over
// static data; every result is a new text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pellix {

// How a suggestion service answers; 255 when the preset has none.
enum class SuggestionFormat : std::uint8_t {
    OpenSearch = 0,   // [query, [texts...]]
    StringArray = 1,  // [texts...]
    DataItems = 2,    // {"data": {"items": [{"value": text}, ...]}}
    None = 255,
};

struct EnginePreset {
    std::string_view id;    // the value of "pellix.search.engine"
    std::string_view name;  // display name
    std::string_view home_url;
    std::string_view search_template;
    std::optional<std::string_view> suggestion_template;
    SuggestionFormat suggestion_format;
};

inline constexpr std::string_view kSearchTermsPlaceholder = "{searchTerms}";

// The engine in use: a static preset, or a validated custom template.
class SearchEngine {
public:
    enum class Kind : std::uint8_t { Preset, Custom };

    static SearchEngine preset(const EnginePreset& preset) { return SearchEngine(&preset, {}); }
    static SearchEngine custom(std::string search_template) {
        return SearchEngine(nullptr, std::move(search_template));
    }

    Kind kind() const { return preset_ ? Kind::Preset : Kind::Custom; }
    // The preset, or null for a custom engine.
    const EnginePreset* as_preset() const { return preset_; }
    std::string_view search_template() const { return preset_ ? preset_->search_template : custom_; }

    friend bool operator==(const SearchEngine& a, const SearchEngine& b) {
        return a.preset_ == b.preset_ && a.custom_ == b.custom_;
    }

private:
    SearchEngine(const EnginePreset* preset, std::string custom) : preset_(preset), custom_(std::move(custom)) {}

    const EnginePreset* preset_;
    std::string custom_;
};

// The fourteen presets in settings order.
std::span<const EnginePreset> addr_engine_presets();
// Exact, case-sensitive id match.
const EnginePreset* addr_engine_preset(std::string_view id);
// "custom" with a usable template gives Custom; else the preset with that id,
// else the first preset.
SearchEngine addr_engine_for_pref(std::string_view engine_id, std::string_view custom_text);
// The user's text trimmed, "%s" read as the placeholder, "https://" added
// without a scheme; none without a placeholder or without an http(s) host.
std::optional<std::string> addr_custom_engine_template(std::string_view text);
// Every placeholder replaced by the trimmed, form-urlencoded query.
std::string addr_expand_search_template(std::string_view search_template, std::string_view query);
std::string addr_search_url(const SearchEngine& engine, std::string_view query);
// The search template's host without leading "www." labels.
std::optional<std::string> addr_engine_host(const SearchEngine& engine);
// The search terms when the page is a results page of the engine.
std::optional<std::string> addr_search_terms_from_url(const SearchEngine& engine, std::string_view page_url);

}  // namespace pellix
