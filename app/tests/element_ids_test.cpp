// The program's element-id catalog as start-up registers it: the browser's
// ids and every id the framework's pieces and settings surface declare,
// without a conflict between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "catalog/chrome_ids.hpp"
#include "vuro/app/app_run.hpp"
#include "vuro/core/element_ids.hpp"

namespace pellix {
namespace element_ids_test {
namespace {

TEST(ElementIds, TheProgramRegistersEveryFrameworkId) {
    vuro::app_register_framework_element_ids();
    chrome_register_element_ids();
    const vuro::ElementIdCatalog& catalog = vuro::tree_element_id_catalog_error();
    ASSERT_TRUE(catalog) << catalog.error();

    struct Expected {
        std::string_view id;
        std::string_view package;
        bool keyed;
    };
    // A sample of both packages, keyed and static, including ids only the
    // pieces declare and one declared twice.
    const Expected expected[] = {
        {"pref_value", "vuro-piece-settings", true},     {"prefs_group", "vuro-piece-settings", true},
        {"settings_done", "vuro-piece-settings", false}, {"sidebar", "vuro-pieces", true},
        {"vuro::search", "vuro-pieces", false},          {"nav_menu", "vuro-pieces", false},
        {"document_tab", "vuro-pieces", true},           {"stepper_increment", "vuro-pieces", true},
        {"color_picker_hue", "vuro-pieces", false},      {"vuro::sidebar_toggle", "vuro-pieces", false},
    };
    for (const Expected& e : expected) {
        const auto entry = std::ranges::find(*catalog, e.id, &vuro::ElementIdCatalogEntry::id);
        ASSERT_NE(entry, catalog->end()) << e.id;
        EXPECT_EQ(entry->package, e.package) << e.id;
        EXPECT_EQ(entry->keyed, e.keyed) << e.id;
    }
    const auto framework = std::ranges::count_if(*catalog, [](const vuro::ElementIdCatalogEntry& entry) {
        return entry.package == "vuro-pieces" || entry.package == "vuro-piece-settings";
    });
    EXPECT_EQ(framework, 46);
}

}  // namespace
}  // namespace element_ids_test
}  // namespace pellix
