// Row values by id, the views that follow them, refusable tree selections
// and builds inside an activity.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nav_fixture.hpp"
#include "vuro/pieces/navigation/nav_closures.hpp"

namespace vuro::pieces {
namespace nav_closures_test {
namespace {

using Strings = std::vector<std::string>;

class NavClosuresTest : public testing::NavTest {
protected:
    // Without an id the row stands for a header. The key has a prefix the id lacks, so a lookup
    // that used the key by mistake would miss.
    SidebarRowCell<std::string> cell_of(std::optional<std::string> id) {
        ListRow<std::string> row;
        row.key = id ? "item:" + *id : "header:s";
        row.id = id;
        row.title = "T";
        return {signal(row), signal(row.key)};
    }
};

// The result 2 means that no value was found: the id is unknown, the cell is a header or there is
// no source. The 0 found for b is a value like any other.
TEST_F(NavClosuresTest, RowValuesAreLookedUpByIdAndNoneForHeaders) {
    // Includes an entry without an id, yet a header cell must not pick up that entry's value.
    const RowValueSource source = [] {
        return std::vector<std::pair<std::optional<std::string>, std::uint8_t>>{{"a", 1}, {std::nullopt, 0}, {"b", 0}};
    };
    struct Case {
        std::optional<std::string> id;
        bool with_source;
        std::uint8_t want;
    };
    for (const Case& c : {Case{"a", true, 1}, Case{"b", true, 0}, Case{"", true, 0}, Case{"zz", true, 2},
                          Case{std::nullopt, true, 2}, Case{"a", false, 2}})
        EXPECT_EQ(row_cell_id_value(cell_of(c.id), c.with_source ? std::optional(source) : std::nullopt), c.want)
            << c.id.value_or("header");

    // The view shows while the row's value exists, and follows the source.
    const auto values = signal(std::vector<std::pair<std::optional<std::string>, std::uint8_t>>{});
    // Visibility depends on whether an entry for the id exists, not on its value: the row appears
    // although its value is 0.
    const NodeId shown = mount(value_visibility_piece(cell_of("a"), RowValueSource([values] { return values.get(); }),
                                                      ContentFn([] { return box_piece(testing::Leaf{"dot"}); })));
    EXPECT_EQ(labels(shown), Strings{});
    set(values, {{"a", 0}});
    EXPECT_EQ(labels(shown), Strings{"dot"});
}

// The comparison is needed by the checks on whole lists of chosen rows.
struct Item {
    std::string key;
    bool operator==(const Item&) const = default;
};

TEST_F(NavClosuresTest, ARefusedKeyLeavesTheTreeSelectionAlone) {
    const auto items = signal(std::vector<Item>{{"a"}, {"b"}});
    RowStore<Item> store(tree_row_source([items] { return items.get(); }, [](const Item& i) { return i.key; },
                                         [](const Item&) { return std::optional<std::string>(); }));
    // The store has to be filled before keys can be looked up in it. Running this untracked keeps
    // the read of items from subscribing anything.
    untrack([&] { store.replace(); });
    const auto revision = signal<std::uint64_t>(0);
    // Starts with a marker value, so a refused change that touched the selection would be noticed.
    const auto selection = signal(std::vector<std::uint64_t>{7});
    std::vector<std::vector<Item>> chosen;
    const std::optional<SharedFn<void(std::vector<Item>)>> on_select = [&](std::vector<Item> rows) {
        chosen.push_back(rows);
    };
    const std::uint64_t a = key_hash(std::string_view("a"));
    const std::uint64_t b = key_hash(std::string_view("b"));
    std::vector<std::uint64_t> offered;
    // Returning true refuses the key, and each key offered is recorded.
    const SharedFn<bool(std::uint64_t)> refuses = [&](std::uint64_t key) {
        offered.push_back(key);
        return key == a;
    };
    // The first b passes and a is refused, which ends the change before the second b. The revision
    // goes up by one, while the selection stays and on_select is not called.
    tree_selection_change(refuses, revision, selection, store, on_select, {b, a, b});
    EXPECT_EQ(revision.get_untracked(), 1u);
    EXPECT_EQ(selection.get_untracked(), std::vector<std::uint64_t>{7});
    EXPECT_EQ(offered, (std::vector<std::uint64_t>{b, a})) << "keys after the refused one are not offered";
    EXPECT_TRUE(chosen.empty());

    // No key means nothing to refuse, so the selection is cleared and the handler gets an empty
    // list. The next call shows accepted keys being turned back into items through the store.
    tree_selection_change(refuses, revision, selection, store, on_select, {});
    EXPECT_EQ(selection.get_untracked(), std::vector<std::uint64_t>{});
    tree_selection_change(refuses, revision, selection, store, on_select, {b});
    EXPECT_EQ(chosen, (std::vector<std::vector<Item>>{{}, {{"b"}}}));
    EXPECT_TRUE(row_store_callback<Item>(
        store, [](const Item& i) { return i.key == "b"; }, b));
    // No item has the key 99, so the result is false although the function itself would return
    // true.
    EXPECT_FALSE(row_store_callback<Item>(
        store, [](const Item&) { return true; }, 99));
}

// Activity predicates are in force only while the content builds, so content that needs them later
// has to take a snapshot during its build, as the probe does.
TEST_F(NavClosuresTest, ContentBuiltInsideAnActivityFollowsIt) {
    // Shared with the predicate, so changing it afterwards alters what the snapshot already taken
    // reports.
    const auto active = std::make_shared<bool>(false);
    std::vector<ActivityPredicate> seen;
    struct Probe {
        // A pointer, because the probe is moved into a box and consumed by its build, while the
        // result must outlive it.
        std::vector<ActivityPredicate>* seen;
        NodeId build(NodeId parent) && {
            *seen = nav_activity_snapshot();
            return render_piece(testing::Leaf{"probe"}, parent);
        }
    };
    with_owner(owner, [&] {
        return nav_with_activity_app([active] { return *active; }, std::nullopt, box_piece(Probe{&seen}), root);
    });
    EXPECT_FALSE(nav_activity_all(seen));
    *active = true;
    EXPECT_TRUE(nav_activity_all(seen));
    EXPECT_TRUE(nav_activity_snapshot().empty()) << "popped after the build";
}

}  // namespace
}  // namespace nav_closures_test
}  // namespace vuro::pieces
