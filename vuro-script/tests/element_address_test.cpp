// Which ids a step names, how an id text is checked against the catalog, and
// which menu items a menu step addresses.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vuro/script/element_address.hpp"

namespace element_address_test {
namespace {

namespace script = vuro::script;
using vuro::ElementIdCatalogEntry;
using vuro::MenuItem;

// Built on first use and kept until the program ends, so results that refer to an entry stay
// valid. Two ids contain "::", which must not be taken for the single colon that starts a key.
const std::vector<ElementIdCatalogEntry>& catalog() {
    static const std::vector<ElementIdCatalogEntry> entries{
        {.id = "history_row", .keyed = true},
        {.id = "library_pane", .keyed = false},
        {.id = "vuro::search", .keyed = false},
        {.id = "vuro::row", .keyed = true},
    };
    return entries;
}

// A keyed id is the declared id, a colon and the key, and the key may be empty. In "vuro::row:k"
// the id is "vuro::row" and the key "k".
TEST(ElementIdResolve, AcceptsDeclaredIdsInTheirOneCanonicalForm) {
    for (const char* text : {"library_pane", "vuro::search", "history_row:", "history_row:a-b.c_d~9",
                             "history_row:%C3%A9", "history_row:%20%2F", "vuro::row:x"}) {
        const auto entry = script::element_id_resolve(catalog(), text);
        ASSERT_TRUE(entry.has_value()) << text << ": " << entry.error();
    }
    EXPECT_EQ((*script::element_id_resolve(catalog(), "vuro::row:k"))->id, "vuro::row");
    EXPECT_EQ((*script::element_id_resolve(catalog(), "history_row:k"))->id, "history_row");
}

TEST(ElementIdResolve, RefusesEachMalformedIdWithItsOwnMessage) {
    // The id is looked up before its shape or key is judged, so "nowhere:key" is undeclared. Each
    // key has one spelling: %41 is refused because the letter A can stand as itself, and %4 is cut
    // short. The last four are well-formed escapes whose bytes are not UTF-8: an impossible byte,
    // a lead byte alone, an overlong form and a surrogate.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"nowhere", "undeclared element ID nowhere"},
        {"nowhere:key", "undeclared element ID nowhere"},
        {"library_pane:x", "element ID library_pane:x has wrong static/keyed shape"},
        {"history_row", "element ID history_row has wrong static/keyed shape"},
        {"history_row:%2d", "element key escapes require uppercase hexadecimal"},
        {"history_row:%G1", "element key escapes require uppercase hexadecimal"},
        {"history_row:%41", "unnecessary element key escape"},
        {"history_row:a b", "noncanonical element key; use percent-encoded UTF-8"},
        {"history_row:a:b", "noncanonical element key; use percent-encoded UTF-8"},
        {"history_row:%4", "noncanonical element key; use percent-encoded UTF-8"},
        {"history_row:\xC3\xA9", "noncanonical element key; use percent-encoded UTF-8"},
        {"history_row:%FF", "element key is not UTF-8"},
        {"history_row:%C3", "element key is not UTF-8"},
        {"history_row:%C0%AF", "element key is not UTF-8"},
        {"history_row:%ED%A0%80", "element key is not UTF-8"},
    };
    for (const auto& c : cases) {
        const auto entry = script::element_id_resolve(catalog(), c.text);
        // Has to stop the test, since error() may not be called on a result that holds a value.
        ASSERT_FALSE(entry.has_value()) << c.text;
        EXPECT_EQ(entry.error(), c.error) << c.text;
    }
}

TEST(StepElementIds, NamesIdThenRelativeToThenItemIdThenAToolbarsItem) {
    // The order of the result is fixed, so callers can rely on the step's own element coming
    // first.
    vuro::Step frame = vuro::step::AssertFrame{.id = "a", .relative_to = "b"};
    EXPECT_EQ(script::step_element_ids(frame), (std::vector<std::string>{"a", "b"}));
    vuro::Step menu = vuro::step::ContextMenu{.id = "row", .item_id = "delete"};
    EXPECT_EQ(script::step_element_ids(menu), (std::vector<std::string>{"row", "delete"}));
    // A toolbar step has no id here; its item is taken as the element id instead.
    vuro::Step toolbar = vuro::step::Toolbar{.item = "reload"};
    EXPECT_EQ(script::step_element_ids(toolbar), (std::vector<std::string>{"reload"}));
    EXPECT_TRUE(script::step_element_ids(vuro::step::Undo{}).empty());
}

TEST(StepEvidence, FollowsTheOperationAndWebEvalsExpectation) {
    using vuro::EvidenceClass;
    EXPECT_EQ(script::step_evidence_class(vuro::step::Tap{}), EvidenceClass::interaction);
    EXPECT_EQ(script::step_evidence_class(vuro::step::AssertText{}), EvidenceClass::assertion);
    EXPECT_EQ(script::step_evidence_class(vuro::step::AssertHidden{}), EvidenceClass::negative);
    EXPECT_EQ(script::step_evidence_class(vuro::step::WaitFor{}), EvidenceClass::observed);
    // An expectation in contains makes the evaluation a check; without one it merely observes.
    EXPECT_EQ(script::step_evidence_class(vuro::step::WebEval{.contains = "x"}), EvidenceClass::assertion);
    EXPECT_EQ(script::step_evidence_class(vuro::step::WebEval{}), EvidenceClass::observed);
    // Some operations have no evidence class, and the empty optional says so.
    EXPECT_EQ(script::step_evidence_class(vuro::step::Activate{}), std::nullopt);
    EXPECT_EQ(script::step_evidence_class(vuro::step::Screenshot{}), std::nullopt);
}

// The action number also serves as the item's mark, by which the expectations below tell equal
// titles apart.
MenuItem command(std::string title, std::uint64_t action, std::optional<std::string> id = std::nullopt,
                 std::optional<vuro::MenuRole> role = std::nullopt) {
    return MenuItem{
        MenuItem::Command{.title = std::move(title), .element_id = std::move(id), .action = action, .role = role}};
}

MenuItem submenu(std::string title, std::vector<MenuItem> children) {
    return MenuItem{MenuItem::Submenu{.title = std::move(title), .children = std::move(children)}};
}

TEST(MenuCollectMatches, MatchesByIdOrTitleOrRoleAndHonoursThePath) {
    // "Open" occurs at the top level, under File > Recent and under a separate Recent, so title
    // and path can each be tested against the others.
    const std::vector<MenuItem> menu{
        command("Open", 1, "open"),
        MenuItem{MenuItem::Separator{}},
        submenu("File", {submenu("Recent", {command("Open", 2), command("", 3, std::nullopt, vuro::MenuRole::Copy)})}),
        submenu("Recent", {command("Open", 4)}),
    };
    const auto actions = [](const std::vector<script::MenuMatch>& matches) {
        std::vector<std::uint64_t> out;
        // No item uses action 0, so a 0 in the output would show a match without an action.
        for (const auto& match : matches) out.push_back(match.action.value_or(0));
        return out;
    };
    // Submenus are searched where they stand, so the matches come in menu order, and the separator
    // is passed over.
    EXPECT_EQ(actions(script::menu_collect_matches(menu, {.title = "Open"})), (std::vector<std::uint64_t>{1, 2, 4}));
    // An item id wins over the title.
    EXPECT_EQ(actions(script::menu_collect_matches(menu, {.item_id = "open", .title = "Recent"})),
              (std::vector<std::uint64_t>{1}));
    // An empty title never matches; a role matches by its command id.
    EXPECT_TRUE(script::menu_collect_matches(menu, {.title = ""}).empty());
    EXPECT_EQ(actions(script::menu_collect_matches(menu, {.command_id = "vuro_copy"})),
              (std::vector<std::uint64_t>{3}));
    const auto under = script::menu_collect_matches(menu, {.title = "Open", .path = {"File", "Recent"}});
    ASSERT_EQ(actions(under), (std::vector<std::uint64_t>{2}));
    // The titles are those of the submenus above the item, from the outside in, without the item's
    // own.
    EXPECT_EQ(under[0].titles, (std::vector<std::string>{"File", "Recent"}));
    // A path need not start at the top level: Recent matches inside File as well as on its own,
    // giving 2 and 4, while the top-level "Open" with no submenu above it drops out.
    EXPECT_EQ(actions(script::menu_collect_matches(menu, {.title = "Open", .path = {"Recent"}})),
              (std::vector<std::uint64_t>{2, 4}));
}

}  // namespace
}  // namespace element_address_test
