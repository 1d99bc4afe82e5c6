// Conversion of a set into content-blocker rules.
#include "pellix/adblock/engine/content_rules.hpp"
#include "support.hpp"

namespace pellix::adblock {
namespace content_rules_test {
namespace {

// Keeps the rule texts by passing true, since conversion gives nothing without them. A failed
// conversion is recorded but does not stop the test: the caller gets an empty result, so it must
// check the size before indexing into the rules.
ContentRuleConversion convert(std::string_view list) {
    FilterSet set(true);
    set.add_filter_list(list, FilterFormat::standard);
    auto converted = convert_to_content_rules(std::move(set));
    EXPECT_TRUE(converted.has_value());
    return converted ? std::move(*converted) : ContentRuleConversion{};
}

// The filter here is one the format can express, so the refusal comes only from the set not
// keeping texts.
TEST(ContentRules, NeedsASetThatKeepsTexts) {
    FilterSet set;
    set.add_filter_list("||ads.com^", FilterFormat::standard);
    EXPECT_FALSE(convert_to_content_rules(std::move(set)));
}

TEST(ContentRules, ConvertsWhatTheFormatExpresses) {
    ContentRuleConversion c = convert(
        "||ads.com^$third-party,script\n"
        "/banner/*$image,domain=a.com|b.com\n"
        "|https://track.$match-case\n"
        "@@||good.com^$document\n"
        "@@||ads.com/ok/$script\n"
        "example.com##.ad\n"
        "##.generic\n"
        "example.com#@#.ad\n"
        "/ad$domain=a.com|~b.a.com\n"
        "/(alt|other)/\n"
        "/ad$domain=google.*\n"
        "@@||x.com^$generichide\n"
        "example.com#?#.card:has-text(Ad)\n");
    // Seven of the thirteen lines convert, and the eighth rule is added by the conversion itself.
    // This assertion has to be fatal because the lines below index into the vector.
    ASSERT_EQ(c.rules.size(), 8u);

    ContentRule block;
    // "||" becomes a scheme, optional slashes and an optional run that must end in a dot, so
    // cdn.ads.com matches and notads.com does not. "^" becomes a class that has to consume one
    // character, such as the slash after the host.
    block.trigger.url_filter = "^[^:]+:(//)?([^/]+\\.)?ads\\.com[^a-zA-Z0-9_.%-]";
    block.trigger.resource_type = std::vector<ContentResourceType>{ContentResourceType::script};
    block.trigger.load_type = {ContentLoadType::third_party};
    EXPECT_EQ(c.rules[0], block);

    // The trailing "*" adds nothing to an unanchored pattern and is dropped. Because of it the
    // filter does not end in a slash, so it is not read as a regular expression.
    EXPECT_EQ(c.rules[1].trigger.url_filter, "/banner/");
    EXPECT_EQ(c.rules[1].trigger.if_domain, (std::vector<std::string>{"a.com", "b.com"}));
    EXPECT_EQ(c.rules[1].trigger.resource_type, std::vector<ContentResourceType>{ContentResourceType::image});
    EXPECT_TRUE(c.rules[1].trigger.load_type.empty());

    EXPECT_EQ(c.rules[2].trigger.url_filter, "^https://track\\.");
    EXPECT_EQ(c.rules[2].trigger.url_filter_is_case_sensitive, true);
    EXPECT_FALSE(c.rules[2].trigger.resource_type.has_value());  // untyped: any

    EXPECT_EQ(c.rules[3].action, ContentAction::ignore_previous_rules);
    // A page-wide exception is about the page that makes the requests, not their addresses: the
    // pattern matches anything and the host moves to if_domain.
    EXPECT_EQ(c.rules[3].trigger.url_filter, ".*");
    EXPECT_EQ(c.rules[3].trigger.if_domain, std::vector<std::string>{"good.com"});

    EXPECT_EQ(c.rules[4].action, ContentAction::ignore_previous_rules);

    EXPECT_EQ(c.rules[5].action, ContentAction::css_display_none);
    EXPECT_EQ(c.rules[5].selector, ".ad");
    EXPECT_EQ(c.rules[5].trigger.if_domain, std::vector<std::string>{"example.com"});
    EXPECT_EQ(c.rules[6].selector, ".generic");
    EXPECT_FALSE(c.rules[6].trigger.if_domain.has_value());

    // This rule comes from no filter, which is why there are eight rules but only seven converted
    // filters.
    EXPECT_EQ(c.rules.back(), first_party_document_exception());
    // The texts come back exactly as written. The six left out are the hiding exception, the mix
    // of included and excluded domains, the alternation, the "google.*" domain, the generichide
    // exception and the procedural rule.
    EXPECT_EQ(c.converted_filters,
              (std::vector<std::string>{"||ads.com^$third-party,script", "/banner/*$image,domain=a.com|b.com",
                                        "|https://track.$match-case", "@@||good.com^$document",
                                        "@@||ads.com/ok/$script", "example.com##.ad", "##.generic"}));
}

TEST(ContentRules, Names) {
    EXPECT_EQ(content_action_name(ContentAction::ignore_previous_rules), "ignore-previous-rules");
    EXPECT_EQ(content_action_name(ContentAction::css_display_none), "css-display-none");
    EXPECT_EQ(content_resource_type_name(ContentResourceType::style_sheet), "style-sheet");
    EXPECT_EQ(content_resource_type_name(ContentResourceType::svg_document), "svg-document");
    EXPECT_EQ(content_load_type_name(ContentLoadType::third_party), "third-party");
}

}  // namespace
}  // namespace content_rules_test
}  // namespace pellix::adblock
