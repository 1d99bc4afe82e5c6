/*
 * Holds the built-in search engines and turns queries into search addresses and back. A template
 * carries a placeholder, which addr_expand_search_template fills with the encoded query. Where a
 * template must be examined as a URL, a short probe or a marker word takes the placeholder's place
 * first, so that the parser sees an ordinary address. addr_search_terms_from_url works in the
 * opposite direction: it finds the parameter that carries the marker, then reads the same
 * parameter from a page of the same host and path.
 */
#include "pellix/model/search_engine.hpp"

#include <array>

#include "text_scan.hpp"
#include "vuro/base/ascii.hpp"
#include "vuro/base/text.hpp"
#include "vuro/url/form_urlencoded.hpp"
#include "vuro/url/url.hpp"

namespace pellix {

namespace {

using vuro::url::Url;
using Format = SuggestionFormat;

// The hosts are each service's public search host and, where it differs,
// its public suggestion host.
constexpr std::array<EnginePreset, 14> kEnginePresets = {{
    {"duckduckgo", "DuckDuckGo", "https://duckduckgo.com/", "https://duckduckgo.com/?q={searchTerms}",
     "https://duckduckgo.com/ac/?q={searchTerms}&type=list", Format::OpenSearch},
    {"kagi", "Kagi", "https://kagi.com/", "https://kagi.com/search?q={searchTerms}",
     "https://kagi.com/api/autosuggest?q={searchTerms}", Format::OpenSearch},
    {"google", "Google", "https://www.google.com/", "https://www.google.com/search?q={searchTerms}",
     "https://suggestqueries.google.com/complete/search?client=firefox&q={searchTerms}", Format::OpenSearch},
    {"bing", "Bing", "https://www.bing.com/", "https://www.bing.com/search?q={searchTerms}",
     "https://api.bing.com/osjson.aspx?query={searchTerms}", Format::OpenSearch},
    {"ecosia", "Ecosia", "https://www.ecosia.org/", "https://www.ecosia.org/search?q={searchTerms}",
     "https://ac.ecosia.org/autocomplete?q={searchTerms}&type=list", Format::OpenSearch},
    {"qwant", "Qwant", "https://www.qwant.com/", "https://www.qwant.com/?q={searchTerms}",
     "https://api.qwant.com/v3/suggest?q={searchTerms}", Format::DataItems},
    {"startpage", "Startpage", "https://www.startpage.com/", "https://www.startpage.com/do/dsearch?query={searchTerms}",
     "https://www.startpage.com/osuggestions?q={searchTerms}", Format::OpenSearch},
    {"swisscows", "Swisscows", "https://swisscows.com/", "https://swisscows.com/web?query={searchTerms}",
     "https://api.swisscows.com/suggest?query={searchTerms}", Format::StringArray},
    {"yahoo", "Yahoo!", "https://search.yahoo.com/", "https://search.yahoo.com/search?p={searchTerms}",
     "https://search.yahoo.com/sugg/os?command={searchTerms}&output=fxjson", Format::OpenSearch},
    {"searx", "SearXNG", "https://searx.be/", "https://searx.be/search?q={searchTerms}", std::nullopt, Format::None},
    {"yandex", "Yandex", "https://yandex.com/", "https://yandex.com/search/?text={searchTerms}",
     "https://suggest.yandex.com/suggest-ff.cgi?part={searchTerms}", Format::OpenSearch},
    {"baidu", "Baidu", "https://www.baidu.com/", "https://www.baidu.com/s?wd={searchTerms}", std::nullopt,
     Format::None},
    {"dogpile", "Dogpile", "https://www.dogpile.com/", "https://www.dogpile.com/serp?q={searchTerms}", std::nullopt,
     Format::None},
    {"gigablast", "Gigablast", "https://www.gigablast.com/", "https://www.gigablast.com/search?q={searchTerms}",
     std::nullopt, Format::None},
}};

// Put in place of the placeholder when a template's URL shape is wanted.
constexpr std::string_view kProbeTerms = "x";
// Put in place of the placeholder to find which query parameter holds it.
constexpr std::string_view kMarkerTerms = "pellixterms";

std::string_view without_www(std::string_view host) {
    while (host.starts_with("www.")) host.remove_prefix(4);
    return host;
}

std::optional<std::string> comparable_host(const Url& url) {
    const auto host = detail::url_host(url);
    if (!host) return std::nullopt;
    return vuro::ascii_lower(without_www(*host));
}

// With a repeated name the first pair wins: "q=a&q=b" gives "a" for "q". The parse has already
// decoded the value, so a plus sign has become a space.
std::optional<std::string> first_value_of(std::string_view query, std::string_view name) {
    for (auto& [key, value] : vuro::url::form_urlencoded_parse(query)) {
        if (key == name) return std::move(value);
    }
    return std::nullopt;
}

// The name of the first query pair whose value is the marker alone.
std::optional<std::string> terms_parameter(const Url& marked_template) {
    for (auto& [key, value] : vuro::url::form_urlencoded_parse(marked_template.query().value_or(""))) {
        if (value == kMarkerTerms) return std::move(key);
    }
    return std::nullopt;
}

}  // namespace

std::span<const EnginePreset> addr_engine_presets() { return kEnginePresets; }

// The pointer refers to the static table, so it stays valid for the whole run. An unknown id gives
// null.
const EnginePreset* addr_engine_preset(std::string_view id) {
    for (const EnginePreset& preset : kEnginePresets) {
        if (preset.id == id) return &preset;
    }
    return nullptr;
}

// An unusable custom text does not fail. It falls through to the preset lookup, where no entry is
// called "custom", and ends at the first preset. The order of the table therefore decides the
// default engine, for an unknown id as well.
SearchEngine addr_engine_for_pref(std::string_view engine_id, std::string_view custom_text) {
    if (engine_id == "custom") {
        if (auto custom = addr_custom_engine_template(custom_text)) return SearchEngine::custom(std::move(*custom));
    }
    if (const EnginePreset* preset = addr_engine_preset(engine_id)) return SearchEngine::preset(*preset);
    return SearchEngine::preset(kEnginePresets.front());
}

std::optional<std::string> addr_custom_engine_template(std::string_view text) {
    const std::string_view trimmed = vuro::trim_white_space(text);
    if (trimmed.empty()) return std::nullopt;
    std::string result = detail::replace_all(trimmed, "%s", kSearchTermsPlaceholder);
    // Without a placeholder each query would lead to the same page, so such a text is refused.
    if (result.find(kSearchTermsPlaceholder) == std::string::npos) return std::nullopt;
    if (result.find("://") == std::string::npos) result.insert(0, "https://");
    // The parse is a check and its result is dropped. The probe stands in because the braces of a
    // placeholder would make a host invalid, as in a template that puts the terms in a subdomain.
    const auto probe = Url::parse(detail::replace_all(result, kSearchTermsPlaceholder, kProbeTerms));
    if (!probe || (probe->scheme() != "http" && probe->scheme() != "https") || !detail::url_host(*probe)) {
        return std::nullopt;
    }
    return result;
}

std::string addr_expand_search_template(std::string_view search_template, std::string_view query) {
    // Encoding keeps the query inside its parameter: " a b&c " becomes "a+b%26c", so the ampersand
    // cannot begin a new pair. Each placeholder in the template receives the same text.
    const std::string encoded = vuro::url::form_urlencoded_serialize_bytes(vuro::trim_white_space(query));
    return detail::replace_all(search_template, kSearchTermsPlaceholder, encoded);
}

std::string addr_search_url(const SearchEngine& engine, std::string_view query) {
    return addr_expand_search_template(engine.search_template(), query);
}

std::optional<std::string> addr_engine_host(const SearchEngine& engine) {
    const auto url = Url::parse(detail::replace_all(engine.search_template(), kSearchTermsPlaceholder, kProbeTerms));
    if (!url) return std::nullopt;
    const auto host = detail::url_host(*url);
    if (!host) return std::nullopt;
    return std::string(without_www(*host));
}

std::optional<std::string> addr_search_terms_from_url(const SearchEngine& engine, std::string_view page_url) {
    // The marker is a long, unusual word, unlike the one-letter probe, so that a fixed parameter
    // of the template is unlikely to be taken for the one with the terms.
    const auto template_url =
        Url::parse(detail::replace_all(engine.search_template(), kSearchTermsPlaceholder, kMarkerTerms));
    if (!template_url) return std::nullopt;
    // None when the terms sit in the path or share a value with other text, as in "q=site:a.com+"
    // followed by the placeholder. Pages of such an engine are not recognized.
    const auto parameter = terms_parameter(*template_url);
    if (!parameter) return std::nullopt;
    const auto page = Url::parse(page_url);
    if (!page) return std::nullopt;
    if (comparable_host(*template_url) != comparable_host(*page)) return std::nullopt;
    if (template_url->pathname() != page->pathname()) return std::nullopt;
    auto terms = first_value_of(page->query().value_or(""), *parameter);
    // Blank terms count as no search, but other terms are returned untrimmed.
    if (!terms || vuro::trim_white_space(*terms).empty()) return std::nullopt;
    return terms;
}

}  // namespace pellix
