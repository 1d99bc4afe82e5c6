/*
 * Checks how separate declarations of element ids are combined into one sorted catalog.
 * Declarations of the same id must agree, and their source locations are then merged; otherwise
 * the build yields an error message in place of a catalog. Registered declarations end up in a
 * catalog for the whole process, which is read through tree_element_id_catalog_error().
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/core/element_ids.hpp"

namespace vuro {
namespace element_ids_test {
namespace {

using ::testing::ElementsAre;

// Runs both steps on a plain list, without touching the process-wide catalog. The result holds
// either the entries or the message.
ElementIdCatalog build(std::vector<ElementIdDeclaration> declarations) {
    return tree_element_id_catalog_build(tree_element_id_working_entries(declarations));
}

TEST(ElementIdCatalog, AgreeingDeclarationsMergeTheirSitesOnce) {
    // The three "pref" rows become one entry. Location b.rs:9 is given twice but listed once, and
    // a.rs:30 sorts ahead of it. An empty file name adds no location, so "sidebar" has none.
    const ElementIdCatalog catalog = build({
        {"pref", "vuro-piece-settings", "0.7.8", "b.rs", 9, true},
        {"pref", "vuro-piece-settings", "0.7.8", "a.rs", 30, true},
        {"pref", "vuro-piece-settings", "0.7.8", "b.rs", 9, true},
        {"sidebar", "vuro-pieces", "0.7.8", "", 0, true},
        {"sidebar", "vuro-pieces", "0.7.8", "", 0, true},
        {"vuro_menu_item", "vuro-pieces", "0.7.8", "", 0, true},
        {"vuro::search", "vuro-pieces", "0.7.8", "", 0, false},
    });
    ASSERT_TRUE(catalog.has_value()) << catalog.error();
    std::vector<std::string> ids;
    for (const ElementIdCatalogEntry& entry : *catalog) ids.push_back(entry.id);
    // Ids are in byte order: a colon comes before an underscore, which puts "vuro::search" ahead
    // of "vuro_menu_item".
    EXPECT_THAT(ids, ElementsAre("pref", "sidebar", "vuro::search", "vuro_menu_item"));
    EXPECT_THAT((*catalog)[0].locations, ElementsAre("a.rs:30", "b.rs:9"));
    EXPECT_TRUE((*catalog)[1].locations.empty());
}

TEST(ElementIdCatalog, TheFirstDisagreementBecomesTheMessage) {
    struct Case {
        std::vector<ElementIdDeclaration> declarations;
        std::string message;
    };
    // The cases differ in kind, package and version in turn, and each difference alone is a
    // conflict. In the second case "a" conflicts as well, but "row" is reported because it was
    // declared earlier, even though "a" sorts first. The location is added to the message only
    // where a file name is given.
    const std::vector<Case> cases = {
        {{{"row", "p", "1", "", 0, true}, {"row", "p", "1", "", 0, false}},
         "conflicting element ID declaration: row (keyed in p 1; static in p 1)"},
        {{{"row", "p", "1", "x.rs", 4, false},
          {"row", "q", "1", "", 0, false},
          {"a", "p", "1", "", 0, true},
          {"a", "p", "2", "", 0, true}},
         "conflicting element ID declaration: row (static in p 1 at x.rs:4; static in q 1)"},
        {{{"row", "p", "1", "", 0, false}, {"row", "p", "2", "y.rs", 7, false}},
         "conflicting element ID declaration: row (static in p 1; static in p 2 at y.rs:7)"},
    };
    for (const Case& c : cases) {
        const ElementIdCatalog catalog = build(c.declarations);
        // Reading the error is valid only when there is no value, so this has to stop the test.
        ASSERT_FALSE(catalog.has_value());
        EXPECT_EQ(catalog.error(), c.message);
    }
}

TEST(ElementIdCatalog, TheProcessCatalogHoldsRegisteredDeclarations) {
    static constexpr ElementIdDeclaration kDeclarations[] = {{"settings_done", "vuro-piece-settings", "0.7.8"}};
    tree_register_element_id_declarations(kDeclarations);
    const ElementIdCatalog& catalog = tree_element_id_catalog_error();
    ASSERT_TRUE(catalog.has_value());
    // Comparing addresses shows that repeated calls return the same object and not a fresh build.
    EXPECT_EQ(&catalog, &tree_element_id_catalog_error());
    // Looks for one entry instead of comparing the whole catalog, since other declarations may be
    // registered in the same process.
    EXPECT_THAT(*catalog, ::testing::Contains(::testing::Field(&ElementIdCatalogEntry::id, "settings_done")));
}

TEST(ElementIdCatalog, FamilyEndsAtTheFirstSingleColon) {
    // The third colon of "a:::b" is the single one, after a pair. An id with an empty key, "end:",
    // still has the family "end".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pref_value:dark%20mode", "pref_value"},
        {"vuro::search", "vuro::search"},
        {"a:::b", "a::"},
        {"plain", "plain"},
        {"end:", "end"},
    };
    for (const auto& [text, family] : cases) EXPECT_EQ(tree_element_id_family(text), family) << text;
}

}  // namespace
}  // namespace element_ids_test
}  // namespace vuro
