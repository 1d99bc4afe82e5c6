/*
 * Rewrites the kept texts of a filter set as content-blocker rules, each a trigger plus an action.
 * convert_to_content_rules parses every text again and hands the result to convert_network or
 * convert_cosmetic by its parse status. Either converter returns nullopt for a filter the format
 * cannot express, and that filter is then left out along with its text. The name functions turn
 * the enum values used in the rules into strings.
 */
#include "pellix/adblock/engine/content_rules.hpp"

#include <algorithm>
#include <array>

#include "filter_set_data.hpp"
#include "layout.hpp"
#include "rule_parser.hpp"
#include "vuro/base/ascii.hpp"

namespace pellix::adblock {
namespace {

namespace bits = detail::bits;

// Indexed by the numeric value of ContentAction, so the order must follow the enum's. The two name
// tables below depend on their enums in the same way.
constexpr std::array<std::string_view, 5> kActionNames{"block", "block-cookies", "css-display-none",
                                                       "ignore-previous-rules", "make-https"};
constexpr std::array<std::string_view, 9> kResourceTypeNames{
    "document", "image", "style-sheet", "script", "font", "raw", "svg-document", "media", "popup"};
constexpr std::array<std::string_view, 2> kLoadTypeNames{"first-party", "third-party"};

// The content resource type of each request type bit.
constexpr std::array<ContentResourceType, 12> kTypeOfBit{
    ContentResourceType::document,    ContentResourceType::document, ContentResourceType::script,
    ContentResourceType::style_sheet, ContentResourceType::image,    ContentResourceType::font,
    ContentResourceType::media,       ContentResourceType::raw,      ContentResourceType::raw,
    ContentResourceType::raw,         ContentResourceType::raw,      ContentResourceType::raw,
};

constexpr std::string_view kHostPrefix = "^[^:]+:(//)?([^/]+\\.)?";
constexpr std::string_view kSeparatorClass = "[^a-zA-Z0-9_.%-]";

void append_escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        if (std::string_view(".?+()[]{}\\$|^*").find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
    }
}

// A stored pattern ("*", "^" and literals) as a url-filter expression.
void append_pattern(std::string& out, std::string_view pattern) {
    for (char c : pattern) {
        if (c == '*')
            out += ".*";
        else if (c == '^')
            out += kSeparatorClass;
        else
            append_escaped(out, std::string_view(&c, 1));
    }
}

// Regular expressions within what the content-blocker format accepts: no
// alternatives, counted repetition or escaped classes.
bool is_convertible_regex(std::string_view re) {
    // Refused wherever they stand, even escaped or inside a character class, which spares a real
    // parse of the expression.
    if (re.find_first_of("|{}") != std::string_view::npos) return false;
    for (std::size_t i = 0; i + 1 < re.size(); ++i) {
        if (re[i] != '\\') continue;
        char e = re[i + 1];
        if ((e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z') || (e >= '0' && e <= '9')) return false;
        // Steps over the escaped character, so that in an escaped backslash followed by "d" the
        // second backslash is not read as the start of "\d".
        ++i;
    }
    return true;
}

bool has_entity(const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.ends_with(".*"); });
}

// A regex filter's pattern is returned unchanged. Otherwise the expression is built from left to
// right: anchor or host, pattern, end anchor.
std::optional<std::string> url_filter(const detail::NetworkFilter& f) {
    if (!vuro::is_ascii(f.pattern) || !vuro::is_ascii(f.host)) return std::nullopt;
    std::string out;
    if (f.mask & bits::kRegex) {
        if (!is_convertible_regex(f.pattern)) return std::nullopt;
        return f.pattern;
    }
    // Here the host is stored apart from the pattern, which holds only what follows it: host
    // "example.com" with pattern "^" gives the prefix, "example\.com" and the separator class.
    // With kHostAnchor alone, the pattern itself follows the prefix.
    if (f.mask & bits::kHostRest) {
        out += kHostPrefix;
        append_escaped(out, f.host);
    } else if (f.mask & bits::kHostAnchor) {
        out += kHostPrefix;
    } else if (f.mask & bits::kLeftAnchor) {
        out += '^';
    }
    append_pattern(out, f.pattern);
    if (f.mask & bits::kRightAnchor) out += '$';
    if (out.empty()) out = ".*";
    return out;
}

std::optional<ContentRule> convert_network(const detail::NetworkFilter& f) {
    if (f.mask & (bits::kGenericHide | bits::kElemHide)) return std::nullopt;
    ContentRule rule;
    bool exception = (f.mask & bits::kException) != 0;
    rule.action = exception ? ContentAction::ignore_previous_rules : ContentAction::block;
    if (f.mask & bits::kDocumentException) {
        // A page-wide exception: every load of the named site's pages.
        if (!f.plain_host && !(f.mask & bits::kHostRest && f.pattern == "^")) return std::nullopt;
        // if_domain is taken by the filter's own host below, which leaves no place for a separate
        // domain list.
        if (!f.domains.empty()) return std::nullopt;
        rule.trigger.url_filter = ".*";
        rule.trigger.if_domain = std::vector<std::string>{f.host};
        return rule;
    }
    auto filter = url_filter(f);
    if (!filter) return std::nullopt;
    rule.trigger.url_filter = std::move(*filter);
    if (f.mask & bits::kMatchCase) rule.trigger.url_filter_is_case_sensitive = true;

    if (!f.domains.include.empty() && !f.domains.exclude.empty()) return std::nullopt;
    // A name such as "example.*" stands for an open-ended set of domains, which cannot be listed
    // in the trigger.
    if (has_entity(f.domains.include) || has_entity(f.domains.exclude)) return std::nullopt;
    if (!f.domains.include.empty()) rule.trigger.if_domain = f.domains.include;
    if (!f.domains.exclude.empty()) rule.trigger.unless_domain = f.domains.exclude;

    std::uint32_t types = f.mask & bits::kTypeMask;
    std::uint32_t untyped = bits::kTypeMask & ~bits::kDocumentType;
    // With every type but possibly the document one set, the trigger gets no type list and so
    // covers all loads, page documents included; first_party_document_exception makes up for that.
    if ((types & untyped) != untyped) {
        std::vector<ContentResourceType> list;
        for (unsigned b = 0; b < kTypeOfBit.size(); ++b)
            if (types & (1u << b)) list.push_back(kTypeOfBit[b]);
        std::sort(list.begin(), list.end());
        // Several bits share one type: bits 7 to 11 all give raw. Sorting first puts equal types
        // side by side, as std::unique needs.
        list.erase(std::unique(list.begin(), list.end()), list.end());
        rule.trigger.resource_type = std::move(list);
    }
    // Both flags or neither means any party, so load_type stays unset.
    bool first = f.mask & bits::kFirstParty, third = f.mask & bits::kThirdParty;
    if (first && !third) rule.trigger.load_type = {ContentLoadType::first_party};
    if (third && !first) rule.trigger.load_type = {ContentLoadType::third_party};
    return rule;
}

std::optional<ContentRule> convert_cosmetic(const detail::CosmeticFilter& f) {
    if (f.kind != detail::CosmeticFilter::hide) return std::nullopt;
    if (!vuro::is_ascii(f.selector)) return std::nullopt;
    const auto& d = f.domains;
    if (!d.include.empty() && !d.exclude.empty()) return std::nullopt;
    if (has_entity(d.include) || has_entity(d.exclude)) return std::nullopt;
    ContentRule rule;
    rule.action = ContentAction::css_display_none;
    rule.selector = f.selector;
    rule.trigger.url_filter = ".*";
    if (!d.include.empty()) rule.trigger.if_domain = d.include;
    if (!d.exclude.empty()) rule.trigger.unless_domain = d.exclude;
    return rule;
}

}  // namespace

std::string_view content_action_name(ContentAction action) { return kActionNames[static_cast<std::size_t>(action)]; }

std::string_view content_resource_type_name(ContentResourceType type) {
    return kResourceTypeNames[static_cast<std::size_t>(type)];
}

std::string_view content_load_type_name(ContentLoadType type) { return kLoadTypeNames[static_cast<std::size_t>(type)]; }

// Keeps block rules without a type list from blocking the page the user opens.
// ignore_previous_rules acts only on rules before it, so this one has to come last.
ContentRule first_party_document_exception() {
    ContentRule rule;
    rule.trigger.url_filter = ".*";
    rule.trigger.resource_type = std::vector<ContentResourceType>{ContentResourceType::document};
    rule.trigger.load_type = {ContentLoadType::first_party};
    rule.action = ContentAction::ignore_previous_rules;
    return rule;
}

std::optional<ContentRuleConversion> convert_to_content_rules(FilterSet&& set) {
    // Checked before the move, so a set without texts is not consumed.
    if (!set.keeps_texts()) return std::nullopt;
    FilterSet consumed = std::move(set);
    ContentRuleConversion out;
    bool any_block = false;
    detail::ParsedLine parsed;
    for (std::string& text : consumed.data().texts) {
        detail::parse_standard_line(text, parsed);
        std::optional<ContentRule> rule;
        if (parsed.status == detail::ParseStatus::network) rule = convert_network(parsed.network);
        if (parsed.status == detail::ParseStatus::cosmetic) rule = convert_cosmetic(parsed.cosmetic);
        if (!rule) continue;
        any_block = any_block || rule->action == ContentAction::block;
        out.rules.push_back(std::move(*rule));
        // Pushed together with its rule, so converted_filters[i] is the source of rules[i]. The
        // closing exception has no source text, which can make rules one longer.
        out.converted_filters.push_back(std::move(text));
    }
    if (any_block) out.rules.push_back(first_party_document_exception());
    return out;
}

}  // namespace pellix::adblock
