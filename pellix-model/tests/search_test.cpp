#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pellix/model/search_engine.hpp"
#include "pellix/model/search_suggestions.hpp"
#include "vuro/url/url.hpp"

namespace search_test {
namespace {

using pellix::SearchEngine;
using pellix::SuggestionFormat;
using Texts = std::vector<std::string>;

SearchEngine preset(const char* id) { return SearchEngine::preset(*pellix::addr_engine_preset(id)); }

std::string host_of(std::string_view text) {
    const auto url = vuro::url::Url::parse(pellix::addr_expand_search_template(text, "x"));
    return url ? std::string(url->hostname()) : std::string();
}

TEST(SearchEngines, PresetTable) {
    const auto presets = pellix::addr_engine_presets();
    ASSERT_EQ(presets.size(), 14u);
    struct Row {
        const char* id;
        const char* name;
        const char* path;
        const char* query;
        const char* suggestion_path;  // null: no service
        const char* suggestion_query;
        bool same_host;
        int format;
    };
    const Row rows[] = {
        {"duckduckgo", "DuckDuckGo", "/", "q={searchTerms}", "/ac/", "q={searchTerms}&type=list", true, 0},
        {"kagi", "Kagi", "/search", "q={searchTerms}", "/api/autosuggest", "q={searchTerms}", true, 0},
        {"google", "Google", "/search", "q={searchTerms}", "/complete/search", "client=firefox&q={searchTerms}", false,
         0},
        {"bing", "Bing", "/search", "q={searchTerms}", "/osjson.aspx", "query={searchTerms}", false, 0},
        {"ecosia", "Ecosia", "/search", "q={searchTerms}", "/autocomplete", "q={searchTerms}&type=list", false, 0},
        {"qwant", "Qwant", "/", "q={searchTerms}", "/v3/suggest", "q={searchTerms}", false, 2},
        {"startpage", "Startpage", "/do/dsearch", "query={searchTerms}", "/osuggestions", "q={searchTerms}", true, 0},
        {"swisscows", "Swisscows", "/web", "query={searchTerms}", "/suggest", "query={searchTerms}", false, 1},
        {"yahoo", "Yahoo!", "/search", "p={searchTerms}", "/sugg/os", "command={searchTerms}&output=fxjson", true, 0},
        {"searx", "SearXNG", "/search", "q={searchTerms}", nullptr, nullptr, false, 255},
        {"yandex", "Yandex", "/search/", "text={searchTerms}", "/suggest-ff.cgi", "part={searchTerms}", false, 0},
        {"baidu", "Baidu", "/s", "wd={searchTerms}", nullptr, nullptr, false, 255},
        {"dogpile", "Dogpile", "/serp", "q={searchTerms}", nullptr, nullptr, false, 255},
        {"gigablast", "Gigablast", "/search", "q={searchTerms}", nullptr, nullptr, false, 255},
    };
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const pellix::EnginePreset& p = presets[i];
        const Row& row = rows[i];
        EXPECT_EQ(p.id, row.id);
        EXPECT_EQ(p.name, row.name);
        EXPECT_EQ(pellix::addr_engine_preset(row.id), &p);
        const std::string host = host_of(p.search_template);
        EXPECT_EQ(p.home_url, "https://" + host + "/");
        EXPECT_EQ(p.search_template, "https://" + host + row.path + "?" + row.query);
        EXPECT_EQ(static_cast<int>(p.suggestion_format), row.format) << row.id;
        if (!row.suggestion_path) {
            EXPECT_FALSE(p.suggestion_template.has_value()) << row.id;
            continue;
        }
        ASSERT_TRUE(p.suggestion_template.has_value()) << row.id;
        const std::string suggestion_host = host_of(*p.suggestion_template);
        EXPECT_EQ(suggestion_host == host, row.same_host) << row.id;
        EXPECT_EQ(*p.suggestion_template,
                  "https://" + suggestion_host + row.suggestion_path + "?" + row.suggestion_query);
    }
    EXPECT_EQ(pellix::addr_engine_preset("Google"), nullptr);
    EXPECT_EQ(pellix::addr_engine_preset(""), nullptr);
}

TEST(SearchEngines, EngineForPreferences) {
    EXPECT_EQ(pellix::addr_engine_for_pref("custom", ""), preset("duckduckgo"));
    EXPECT_EQ(pellix::addr_engine_for_pref("Google", ""), preset("duckduckgo"));
    EXPECT_EQ(pellix::addr_engine_for_pref("", "https://h.example/?q=%s"), preset("duckduckgo"));
    EXPECT_EQ(pellix::addr_engine_for_pref("bing", "https://h.example/?q=%s"), preset("bing"));
    const SearchEngine custom = pellix::addr_engine_for_pref("custom", " https://h.example/?q=%s ");
    EXPECT_EQ(custom.kind(), SearchEngine::Kind::Custom);
    EXPECT_EQ(custom.search_template(), "https://h.example/?q={searchTerms}");
}

TEST(SearchEngines, CustomTemplates) {
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"h.example/find?q=%s", "https://h.example/find?q={searchTerms}"},
        {"  http://h.example/?q={searchTerms}  ", "http://h.example/?q={searchTerms}"},
        {"https://h.example/%s?q={searchTerms}", "https://h.example/{searchTerms}?q={searchTerms}"},
        {"ftp://h.example/?q=%s", std::nullopt},
        {"https://h.example/search", std::nullopt},
        {"   ", std::nullopt},
        {"javascript:alert(%s)", std::nullopt},
        {"https:///?q=%s", std::nullopt},
        {"https://h.example/?q={SearchTerms}", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pellix::addr_custom_engine_template(c.text), c.expected) << c.text;
}

TEST(SearchEngines, QueryExpansion) {
    EXPECT_EQ(pellix::addr_expand_search_template("https://h/?q={searchTerms}&again={searchTerms}", "  a b&c  "),
              "https://h/?q=a+b%26c&again=a+b%26c");
    EXPECT_EQ(pellix::addr_expand_search_template("https://h/?q={searchTerms}", "\u00e9*-._~/"),
              "https://h/?q=%C3%A9*-._%7E%2F");
    EXPECT_EQ(pellix::addr_expand_search_template("https://h/?q={searchTerms}", " \t "), "https://h/?q=");
    EXPECT_EQ(pellix::addr_expand_search_template("https://h/fixed", "x"), "https://h/fixed");
    const std::string ddg = pellix::addr_search_url(preset("duckduckgo"), "red fox");
    EXPECT_EQ(ddg, "https://" + host_of(pellix::addr_engine_preset("duckduckgo")->search_template) + "/?q=red+fox");
    EXPECT_EQ(pellix::addr_search_url(SearchEngine::custom("https://h.example/s/{searchTerms}"), "a/b"),
              "https://h.example/s/a%2Fb");
}

TEST(SearchEngines, EngineHost) {
    const auto google = pellix::addr_engine_preset("google");
    EXPECT_EQ(pellix::addr_engine_host(preset("google")), host_of(google->search_template).substr(4));
    EXPECT_EQ(pellix::addr_engine_host(SearchEngine::custom("https://www.www.h.example/?q={searchTerms}")),
              "h.example");
    EXPECT_EQ(pellix::addr_engine_host(SearchEngine::custom("https://www./?q={searchTerms}")), "");
    EXPECT_EQ(pellix::addr_engine_host(SearchEngine::custom("no url {searchTerms}")), std::nullopt);
}

TEST(SearchEngines, ResultsPageRecognition) {
    const SearchEngine ddg = preset("duckduckgo");
    const std::string host = host_of(pellix::addr_engine_preset("duckduckgo")->search_template);
    struct Case {
        std::string page;
        std::optional<std::string> terms;
    };
    const Case cases[] = {
        {"https://" + host + "/?t=h_&q=red+fox", "red fox"},
        {"https://www." + host + "/?q=red", "red"},
        {"http://" + host + "/?q=%20padded%20#frag", " padded "},
        {"https://" + host + ":8443/?q=x", "x"},
        {"https://" + std::string("WWW.") + host + "/?q=caps", "caps"},
        {"https://" + host + "/?q=first&q=second", "first"},
        {"https://" + host + "/html/?q=x", std::nullopt},
        {"https://" + host + "/?q=", std::nullopt},
        {"https://" + host + "/?q=+", std::nullopt},
        {"https://" + host + "/?t=1", std::nullopt},
        {"https://other.example/?q=x", std::nullopt},
        {"not a url", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pellix::addr_search_terms_from_url(ddg, c.page), c.terms) << c.page;

    const SearchEngine mixed = SearchEngine::custom("https://h.example/?q={searchTerms}+site:h.example");
    EXPECT_EQ(pellix::addr_search_terms_from_url(mixed, "https://h.example/?q=x+site:h.example"), std::nullopt);
    const SearchEngine in_path = SearchEngine::custom("https://h.example/s/{searchTerms}");
    EXPECT_EQ(pellix::addr_search_terms_from_url(in_path, "https://h.example/s/x"), std::nullopt);
    const SearchEngine encoded_name = SearchEngine::custom("https://h.example/?a%20b={searchTerms}");
    EXPECT_EQ(pellix::addr_search_terms_from_url(encoded_name, "https://h.example/?a+b=found"), "found");
}

TEST(SearchSuggestions, SuggestionAddresses) {
    EXPECT_EQ(pellix::addr_suggestion_url(preset("searx"), "a"), std::nullopt);
    for (const char* id : {"baidu", "dogpile", "gigablast"})
        EXPECT_EQ(pellix::addr_suggestion_url(preset(id), "a"), std::nullopt);
    EXPECT_EQ(pellix::addr_suggestion_url(SearchEngine::custom("https://h.example/?q={searchTerms}"), "a"),
              std::nullopt);

    const auto ddg = pellix::addr_suggestion_url(preset("duckduckgo"), " a b ");
    ASSERT_TRUE(ddg.has_value());
    const std::string host = host_of(pellix::addr_engine_preset("duckduckgo")->search_template);
    EXPECT_EQ(ddg->first, "https://" + host + "/ac/?q=a+b&type=list");
    EXPECT_EQ(ddg->second, SuggestionFormat::OpenSearch);
    EXPECT_EQ(pellix::addr_suggestion_url(preset("qwant"), "x")->second, SuggestionFormat::DataItems);
    EXPECT_EQ(pellix::addr_suggestion_url(preset("swisscows"), "x")->second, SuggestionFormat::StringArray);
}

TEST(SearchSuggestions, AnswersAreReadByFormat) {
    constexpr auto kOpen = SuggestionFormat::OpenSearch;
    constexpr auto kArray = SuggestionFormat::StringArray;
    constexpr auto kItems = SuggestionFormat::DataItems;
    struct Case {
        SuggestionFormat format;
        const char* body;
        std::size_t limit;
        Texts expected;
    };
    const Case cases[] = {
        {kOpen, R"(["ca", ["cat", "Cat ", "car", 7, "  "]])", 6, {"cat", "car"}},
        {kOpen, R"(["ca"])", 6, {}},
        {kOpen, R"(["ca", {"a": "b"}])", 6, {}},
        {kOpen, R"({"ca": ["x"]})", 6, {}},
        {kArray, R"(["a","b","c","d","e","f","g"])", 6, {"a", "b", "c", "d", "e", "f"}},
        {kArray, R"(["a", ["b"], null, true, {"c": 1}, "d"])", 6, {"a", "d"}},
        {kArray, R"(["A","a"," a ","b","B","c","d","e","f","g","h"])", 6, {"A", "b", "c", "d", "e", "f"}},
        {kArray, R"(["\u00c9", "\u00e9"])", 6, {"\u00c9", "\u00e9"}},
        {kArray, R"(["a","b","c"])", 0, {}},
        {kItems, R"({"data":{"items":[{"value":"x"},{"value":3},"y",{"value":" z "}]}})", 6, {"x", "z"}},
        {kItems, R"({"items":[{"value":"x"}]})", 6, {}},
        {kItems, R"({"data":{"list":[{"value":"x"}]}})", 6, {}},
        {kItems, R"({"data":{"items":{"value":"x"}}})", 6, {}},
        {static_cast<SuggestionFormat>(9), R"({"data":{"items":[{"value":"x"}]}})", 6, {"x"}},
        // Unreadable answers.
        {kArray, "", 6, {}},
        {kArray, " \n\t", 6, {}},
        {kArray, R"(["a"] ["b"])", 6, {}},
        {kArray, R"(["a"],)", 6, {}},
        {kArray, "[\"\xff\"]", 6, {}},
        {kArray, "\xef\xbb\xbf[\"a\"]", 6, {}},
        {kItems, R"({"data":{"items":[{"value":"x"}]},"data":{}})", 6, {}},
        {kItems, R"({"data":{"items":[{"value":"x","value":"y"}]}})", 6, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pellix::addr_parse_suggestion_response(c.format, c.body, c.limit), c.expected) << c.body;
    }
    EXPECT_EQ(pellix::addr_parse_suggestion_response(kArray, R"(["a"] )", 6), Texts{"a"});
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    EXPECT_EQ(pellix::addr_parse_suggestion_response(kArray, deep, 6), Texts{});
}

}  // namespace
}  // namespace search_test
