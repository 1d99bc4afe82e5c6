// Element hiding: scoping by domain, exceptions, generic selectors by class
// and id, hiding switched off per page, and the rules that are not kept.
#include <algorithm>

#include "support.hpp"

namespace pellix::adblock {
namespace cosmetic_test {
namespace {

using testing::engine_of;

// Several tests share this list, so a line added for one can change the answers of another. Some
// selectors stand for more than one site on purpose: .site-ad is hidden on example.com and
// other.com but excepted on the latter, and .local-ad is listed for trusted.org and nohide.com.
constexpr const char* kList = R"(##.ad-banner
###ad-top
##.sponsor > div
##a[href^="https://ads."]
example.com##.site-ad
example.com,~shop.example.com##.promo
~news.example##.ad-box
other.com#@#.ad-banner
other.com#@#.site-ad
other.com##.site-ad
google.*##.g-ad
example.com#?#.card:-abp-contains(Sponsored)
example.com##.x:has-text(ad)
example.com#@?#.x:has-text(ad)
@@||nohide.com^$generichide
@@||noelem.com^$elemhide
@@||trusted.org^$document
trusted.org##.local-ad
nohide.com##.local-ad
#@#.ad-everywhere
##.ad-everywhere
)";

bool has(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(Cosmetic, SpecificSelectorsFollowTheirDomains) {
    Engine e = engine_of(kList);
    CosmeticResources r = e.url_cosmetic_resources("https://www.example.com/page");
    EXPECT_TRUE(has(r.hide_selectors, ".site-ad"));
    EXPECT_TRUE(has(r.hide_selectors, ".promo"));
    EXPECT_TRUE(has(r.hide_selectors, "a[href^=\"https://ads.\"]"));  // generic, keyed by no class or id
    EXPECT_FALSE(has(r.hide_selectors, ".ad-banner"));                // keyed by its class: asked for separately
    EXPECT_FALSE(has(r.hide_selectors, ".g-ad"));
    EXPECT_FALSE(r.generichide);
    // The order is part of the answer, so tests may compare whole vectors without sorting them
    // first.
    EXPECT_TRUE(std::is_sorted(r.hide_selectors.begin(), r.hide_selectors.end()));

    r = e.url_cosmetic_resources("https://shop.example.com/");
    EXPECT_TRUE(has(r.hide_selectors, ".site-ad"));
    // Both example.com and ~shop.example.com cover this host, and the exclusion wins.
    EXPECT_FALSE(has(r.hide_selectors, ".promo"));

    r = e.url_cosmetic_resources("https://www.google.co.uk/search");
    EXPECT_TRUE(has(r.hide_selectors, ".g-ad"));
    r = e.url_cosmetic_resources("https://notgoogle.com/");
    EXPECT_FALSE(has(r.hide_selectors, ".g-ad"));
}

TEST(Cosmetic, ExceptionsRemoveSelectors) {
    Engine e = engine_of(kList);
    CosmeticResources r = e.url_cosmetic_resources("https://www.other.com/");
    // .ad-banner is listed although it is never among this page's hide_selectors: it is a generic
    // selector found by class, and the caller needs the exception for that later query.
    EXPECT_EQ(r.exceptions, (std::vector<std::string>{".ad-banner", ".site-ad"}));
    EXPECT_FALSE(has(r.hide_selectors, ".site-ad"));  // hidden and excepted on the same site
    // The query by class and id is given no page address, so a site's exceptions reach it only
    // through this argument.
    EXPECT_TRUE(e.hidden_class_id_selectors(std::vector<std::string>{"ad-banner"}, {}, r.exceptions).empty());

    // "~site##x" hides x everywhere but there.
    r = e.url_cosmetic_resources("https://news.example/");
    // The rule is kept as a generic selector plus an exception on the excluded site. That is why
    // the query below, given no exceptions, still returns .ad-box.
    EXPECT_TRUE(has(r.exceptions, ".ad-box"));
    EXPECT_EQ(e.hidden_class_id_selectors(std::vector<std::string>{"ad-box"}, {}, {}),
              std::vector<std::string>{".ad-box"});

    // A generic exception removes the generic selector everywhere.
    EXPECT_TRUE(e.hidden_class_id_selectors(std::vector<std::string>{"ad-everywhere"}, {}, {}).empty());
}

TEST(Cosmetic, ProceduralRulesAreKeptApart) {
    Engine e = engine_of(kList);
    CosmeticResources r = e.url_cosmetic_resources("https://example.com/");
    // .x:has-text(ad) is procedural too, even when written with "##", but the "#@?#" line cancels
    // it on the same site. Only the .card rule is left.
    EXPECT_EQ(r.procedural, std::vector<std::string>{".card:-abp-contains(Sponsored)"});
    EXPECT_FALSE(has(r.hide_selectors, ".card:-abp-contains(Sponsored)"));
}

TEST(Cosmetic, HidingSwitchedOffPerPage) {
    Engine e = engine_of(kList);
    CosmeticResources r = e.url_cosmetic_resources("https://nohide.com/");
    EXPECT_TRUE(r.generichide);
    EXPECT_TRUE(has(r.hide_selectors, ".local-ad"));  // specific hiding stays
    EXPECT_FALSE(has(r.hide_selectors, "a[href^=\"https://ads.\"]"));

    r = e.url_cosmetic_resources("https://noelem.com/");
    // Switching off all hiding also reports generichide, so a caller that tests only that flag
    // still skips the query by class and id.
    EXPECT_TRUE(r.generichide);
    EXPECT_TRUE(r.hide_selectors.empty());

    r = e.url_cosmetic_resources("https://www.trusted.org/");  // a page-wide exception
    EXPECT_TRUE(r.generichide);
    // trusted.org has a .local-ad rule of its own, so the empty list shows that a $document
    // exception drops specific selectors as well as generic ones.
    EXPECT_TRUE(r.hide_selectors.empty());

    // An address that does not parse gives an empty answer, not an error.
    EXPECT_EQ(e.url_cosmetic_resources("not a url").hide_selectors.size(), 0u);
}

TEST(Cosmetic, HideExceptionsMatchAsNetworkPatterns) {
    // A path, an address anchor or a domain option narrows where hiding is
    // off; it does not stop the exception from applying.
    Engine e = engine_of(
        "paths.com,anchored.com,viadomain.com,other.com,mixed.com,typed.com,caps.com##.local-ad\n"
        "@@||paths.com/forum/$generichide\n"
        "@@|https://anchored.com/$elemhide\n"
        "@@$generichide,domain=viadomain.com\n"
        "@@||mixed.com^$elemhide,domain=mixed.com\n"
        "@@||typed.com^$generichide,script\n"
        "@@||caps.com^$GenericHide\n");
    // The result has no elemhide flag; the field is checked through an empty hide_selectors. That
    // works only for hosts named in the .local-ad rule, so a new page needs its host added there,
    // or it will look as if hiding were off.
    struct Page {
        const char* url;
        bool generichide, elemhide;
    };
    const Page pages[] = {
        {"https://paths.com/forum/thread", true, false},
        {"https://paths.com/news/", false, false},
        {"https://anchored.com/x", true, true},
        {"http://anchored.com/x", false, false},
        {"https://www.viadomain.com/", true, false},
        {"https://other.com/", false, false},
        {"https://sub.mixed.com/a", true, true},
        {"https://typed.com/", true, false},
        {"https://caps.com/", true, false},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.url);
        const CosmeticResources r = e.url_cosmetic_resources(page.url);
        EXPECT_EQ(r.generichide, page.generichide);
        EXPECT_EQ(r.hide_selectors.empty(), page.elemhide);
    }
}

TEST(Cosmetic, GenericSelectorsByClassAndId) {
    Engine e = engine_of(kList);
    std::vector<std::string> classes{"sponsor", "ad-banner", "plain", "ad-banner", "sponsor"};
    std::vector<std::string> ids{"ad-top", "main"};
    // Classes come before ids, each in the order first asked for, and repeats are dropped. The
    // result is not sorted: "sponsor" is asked first, so its selector precedes .ad-banner.
    EXPECT_EQ(e.hidden_class_id_selectors(classes, ids, {}),
              (std::vector<std::string>{".sponsor > div", ".ad-banner", "#ad-top"}));
    std::vector<std::string> excepted{".sponsor > div"};
    // Exceptions are compared with the full selector text, so ".sponsor > div" has to be given
    // whole and not as the class name.
    EXPECT_EQ(e.hidden_class_id_selectors(classes, ids, excepted), (std::vector<std::string>{".ad-banner", "#ad-top"}));
    // Names that are not plain identifiers never make up a selector.
    EXPECT_TRUE(e.hidden_class_id_selectors(std::vector<std::string>{"ad banner", ""}, {}, {}).empty());
}

TEST(Cosmetic, RulesThatAreNotKept) {
    FilterSet set;
    ParseCounts counts = set.add_filter_list(R"(! comment
[Adblock Plus 2.0]
example.com##+js(nowebrtc)
example.com##^script:has-text(ad)
example.com$$script[tag-content="ad"]
example.com#$#body { color: red }
example.com#%#window.x = 1
##.bad{color:red}
##.evil;x
##a[href="mailto:x@y"]
##.comment/*x*/
#?#.generic:has-text(ad)
ex ample.com##.space
example.com##.kept
)",
                                             FilterFormat::standard);
    // The three counts add up to twelve, which is the fourteen lines less the comment and the
    // header.
    EXPECT_EQ(counts.cosmetic, 1u);
    EXPECT_EQ(counts.ignored, 6u);
    EXPECT_EQ(counts.unsupported, 5u);
    Engine e = Engine::from_filter_set(set);
    // Only selectors without a class or id key, or tied to this site, could show up here. For
    // rejected generic ones such as ".bad{color:red}" the cosmetic count of one is the evidence.
    EXPECT_EQ(e.url_cosmetic_resources("https://example.com/").hide_selectors, std::vector<std::string>{".kept"});
}

}  // namespace
}  // namespace cosmetic_test
}  // namespace pellix::adblock
