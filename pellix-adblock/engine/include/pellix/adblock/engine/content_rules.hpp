// Conversion of a filter set into rules of the WebKit content-blocker
// format, for web views that apply declarative rules themselves.
//
// Only what that format can express is converted: network rules whose
// pattern becomes a url-filter expression, element hiding scoped to domains,
// and page-wide exceptions. The conversion ends with the first-party
// document exception, so that plain rules never block a page load of the
// page's own site.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pellix/adblock/engine/filter_set.hpp"

namespace pellix::adblock {

enum class ContentAction : std::uint8_t {
    block,
    block_cookies,
    css_display_none,
    ignore_previous_rules,
    make_https,
};

enum class ContentResourceType : std::uint8_t {
    document,
    image,
    style_sheet,
    script,
    font,
    raw,
    svg_document,
    media,
    popup,
};

enum class ContentLoadType : std::uint8_t { first_party, third_party };

// The format's names: "block", "css-display-none", "style-sheet", "third-party", ...
std::string_view content_action_name(ContentAction action);
std::string_view content_resource_type_name(ContentResourceType type);
std::string_view content_load_type_name(ContentLoadType type);

struct ContentTrigger {
    std::string url_filter;
    std::optional<bool> url_filter_is_case_sensitive;
    std::optional<std::vector<std::string>> if_domain;
    std::optional<std::vector<std::string>> unless_domain;
    std::optional<std::vector<ContentResourceType>> resource_type;  // in code order
    std::vector<ContentLoadType> load_type;                         // empty: any
    std::optional<std::vector<std::string>> if_top_url;
    std::optional<std::vector<std::string>> unless_top_url;

    friend bool operator==(const ContentTrigger&, const ContentTrigger&) = default;
};

struct ContentRule {
    ContentTrigger trigger;
    ContentAction action = ContentAction::block;
    std::optional<std::string> selector;

    friend bool operator==(const ContentRule&, const ContentRule&) = default;
};

struct ContentRuleConversion {
    std::vector<ContentRule> rules;
    std::vector<std::string> converted_filters;  // texts of the rules that were converted
};

// Consumes the set. No value when the set does not keep texts.
std::optional<ContentRuleConversion> convert_to_content_rules(FilterSet&& set);

// ".*", document, first-party, ignore-previous-rules.
ContentRule first_party_document_exception();

}  // namespace pellix::adblock
