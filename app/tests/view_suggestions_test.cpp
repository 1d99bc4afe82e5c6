#include <gtest/gtest.h>

#include "actions/commands.hpp"
#include "browser/address_field.hpp"
#include "browser_fixture.hpp"
#include "pellix/preferences/keys.hpp"
#include "view_fixture.hpp"
#include "views/chrome_colors.hpp"
#include "views/suggestion_list.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/localization/catalog.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/pieces/basic/label.hpp"

namespace pellix {
namespace view_suggestions_test {
namespace {

using testing::BrowserTest;
using S = AddressSuggestion;

constexpr vuro::CatalogEntry kCatalog[] = {
    {"en",
     "switch_to_tab = Switch to {$site}\n"
     "go_to_site = Go to site\n"
     "search_with = Search with {$engine}\n"
     "fill_in_search = Fill in\n"},
};

class SuggestionsTest : public BrowserTest {
protected:
    static std::vector<AddressSuggestion> rows() {
        return {
            S{S::Search{"cats", false}},
            S{S::Search{"cats videos", true}},
            S{S::GoTo{"https://cats.example/"}},
            S{S::Page{"https://www.cats.example/a", "Cats", PageSuggestionKind::OpenTab}},
            S{S::Page{"https://cats.example/b", " ", PageSuggestionKind::History}},
        };
    }
};

TEST_F(SuggestionsTest, SecondLinesAndFillInByForm) {
    on_browser_thread([&] {
        vuro::l10n_set_app_catalog("en", kCatalog);
        vuro::prefs_string_set(kPrefSearchEngine, "duckduckgo");
        const char* detail[] = {"Search with DuckDuckGo", "", "Go to site", "Switch to cats.example",
                                "https://cats.example/b"};
        const bool engine[] = {false, true, false, false, false};
        const auto all = rows();
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(vuro::l10n_strip_isolation_marks(view_suggestion_detail_text(all[i])), detail[i]) << i;
            EXPECT_EQ(view_suggestion_has_detail(all[i]), *detail[i] != '\0') << i;
            EXPECT_EQ(view_suggestion_is_engine_suggestion(all[i]), engine[i]) << i;
        }
        EXPECT_EQ(view_suggestion_row_text(SuggestionItem{4, all[4]}),
                  (std::pair<std::uint64_t, std::string>{4, "https://cats.example/b"}));
        EXPECT_EQ(view_suggestion_row_text(SuggestionItem{1, all[1]}),
                  (std::pair<std::uint64_t, std::string>{1, "cats videos"}));
    });
}

TEST_F(SuggestionsTest, ThePanelShowsOnlyWhileEditingWithRows) {
    on_browser_thread([&] {
        Browser b = browser_on("https://page.example/");
        EXPECT_FALSE(view_suggestions_visible(b.address));
        b.address.suggestions.set(rows());
        EXPECT_FALSE(view_suggestions_visible(b.address)) << "not editing";
        b.address.editing.set(true);
        EXPECT_TRUE(view_suggestions_visible(b.address));
        b.address.suggestions.set({});
        EXPECT_FALSE(view_suggestions_visible(b.address));
        EXPECT_TRUE(b.address.editing.get_untracked());
    });
}

TEST_F(SuggestionsTest, RowsCarryKeyedIdsTitlesAndFollowTheKeyboardHighlight) {
    on_browser_thread([&] {
        vuro::l10n_set_app_catalog("en", kCatalog);
        testing::ViewTree tree;
        std::vector<vuro::LabelProps> labels;
        tree.fake->create_observer = [&](std::string_view, const vuro::AnyBox& props, vuro::NodeId) {
            if (const auto* label = props.get<vuro::LabelProps>()) labels.push_back(*label);
        };
        Browser b = browser_on("https://page.example/");
        b.address.editing.set(true);
        b.address.suggestions.set(rows());
        const auto items = view_suggestion_items(b.address);
        ASSERT_EQ(items.size(), 5u);
        std::vector<vuro::Signal<SuggestionItem>> cells;
        for (const SuggestionItem& item : items) {
            cells.push_back(vuro::signal_new(item));
            tree.mount(view_suggestion_row(cells.back(), vuro::signal_new(item.key), b));
        }
        EXPECT_EQ(tree.texts_under("suggestion:2"), (std::vector<std::string>{"https://cats.example", "Go to site"}));
        for (const char* row : {"suggestion:0", "suggestion:3"}) {
            EXPECT_TRUE(tree.holds_kind(*vuro::tree_find_element(row), "vuro.image")) << row;  // the row's symbol
        }
        EXPECT_EQ(tree.texts_under("suggestion:1"), (std::vector<std::string>{"cats videos", "Fill in"}));
        EXPECT_EQ(tree.texts_under("suggestion:4"),
                  (std::vector<std::string>{"https://cats.example/b", "https://cats.example/b"}));
        // Either line may be an address (a typed one too), which keeps its own
        // order in a right-to-left layout.
        ASSERT_EQ(labels.size(), 9u);
        for (const vuro::LabelProps& label : labels)
            EXPECT_EQ(label.text_direction, vuro::pieces::kTextOwnDirection) << label.text;

        // The arrow keys move the highlight; only the highlighted row has a background.
        browser_address_move_highlight(b.address, true);
        browser_address_move_highlight(b.address, true);
        const auto highlighted = b.address.highlighted.get_untracked();
        ASSERT_TRUE(highlighted);
        for (std::size_t row = 0; row < items.size(); ++row) {
            EXPECT_EQ(view_suggestion_row_background(b.address.highlighted, row) != kTransparent, row == *highlighted)
                << row;
        }

        // A new record at a kept position is read through the row's cell.
        cells[2].set(SuggestionItem{2, S{S::Search{"dogs", false}}});
        vuro::reactive_drain();
        EXPECT_EQ(tree.texts_under("suggestion:2").front(), "dogs");
    });
}

TEST_F(SuggestionsTest, FillInPutsTheRowsTextIntoTheField) {
    on_browser_thread([&] {
        Browser b = browser_on("https://page.example/");
        b.address.editing.set(true);
        const auto cell = vuro::signal_new(SuggestionItem{3, rows()[3]});
        view_command_fill_in_search(cell, b.address, b)();
        settle();
        EXPECT_EQ(b.address.text.get_untracked(), "https://www.cats.example/a");
        cell.set(SuggestionItem{1, rows()[1]});
        view_command_fill_in_search(cell, b.address, b)();
        settle();
        EXPECT_EQ(b.address.text.get_untracked(), "cats videos");
    });
}

TEST_F(SuggestionsTest, BothFormsOfTheListCarryTheirIdAndOnlyTheCardItsOutline) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_on("https://page.example/");
        for (const bool compact : {true, false}) {
            const vuro::NodeId node = tree.mount(view_suggestion_list(compact, b));
            EXPECT_TRUE(tree.has("suggestions")) << compact;
            // Only the card has a hairline around it.
            EXPECT_EQ(tree.holds_kind(node, "vuro.canvas"), !compact) << compact;
            vuro::tree_remove_node(node);
        }
    });
}

}  // namespace
}  // namespace view_suggestions_test
}  // namespace pellix
