/*
 * Tests for in-app navigation: deep link paths, the handlers that show their segments, saved state
 * and the system back action. A path is split into segments, the best matching handler opens the
 * first one and the rest are pushed, or wait until a deeper handler registers. The Piece helper
 * plays such a handler and records what it was asked to do. Where several handlers could act,
 * priority, then depth, then age decides, and disabled ones are passed over.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installed_tree_fixture.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/core/routes.hpp"

namespace vuro {
namespace navigation_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Node 3 has the ancestors 2 and 1, so its depth is 2. Nodes 8 and 9 would lead to each other for
// ever; the count ends at 4096 instead of hanging.
TEST(NavDepthTest, EachNodeCountsItsAncestorsAndACycleStopsAtTheLimit) {
    // 1 <- 2 <- 3; 8 and 9 are each other's parent.
    const std::map<std::uint32_t, std::uint32_t> parents{{2, 1}, {3, 2}, {8, 9}, {9, 8}};
    const auto parent_of = [&](NodeId node) -> std::optional<NodeId> {
        const auto found = parents.find(node.index);
        if (found == parents.end()) return std::nullopt;
        return NodeId{.index = found->second};
    };
    const std::vector<NodeId> nodes{{.index = 3}, {.index = 1}, {.index = 2}, {.index = 8}};
    EXPECT_THAT(app_nav_item_depths(nodes, parent_of), ElementsAre(2u, 0u, 1u, 4096u));
}

TEST(NavPathTest, ParsesAndBuildsDeepLinkPaths) {
    struct Case {
        const char* text;
        std::vector<std::string> segments;
        QueryPairs query;
    };
    // Empty segments and empty query parts are dropped, and a pair is split at its first "=".
    // Escapes are decoded after splitting, so "a%2Fb" stays one segment. Malformed escapes are
    // kept as written, and a byte that is not valid UTF-8 becomes the replacement character.
    const Case cases[] = {
        {"", {}, {}},
        {"/", {}, {}},
        {"/a//b/", {"a", "b"}, {}},
        {"a%2Fb", {"a/b"}, {}},
        {"100%/%zz", {"100%", "%zz"}, {}},
        {"x?k=v&&flag&q=1=2", {"x"}, {{"k", "v"}, {"flag", ""}, {"q", "1=2"}}},
        {"%ff", {"\xEF\xBF\xBD"}, {}},
    };
    for (const Case& c : cases) {
        const ParsedPath parsed = app_nav_parse_path(c.text);
        EXPECT_EQ(parsed.segments, c.segments) << c.text;
        EXPECT_EQ(parsed.query, c.query) << c.text;
    }
    // Building escapes the slash and the percent sign inside a segment, so that parsing gives the
    // same segments back. The space in the query value is left as it is.
    EXPECT_EQ(app_nav_build_path({"a/b"}), "a%2Fb");
    EXPECT_EQ(app_nav_build_path({"a", "b"}, {{"k", "v w"}}), "a/b?k=v w");
    EXPECT_EQ(app_nav_build_path({"100%"}), "100%25");
}

// A navigation piece: shows one segment, takes pushes onto a stack of pages.
struct Piece {
    std::string name;
    std::uint64_t level = 0;
    std::uint64_t priority = 0;
    std::vector<std::string> accepts;  // segments it can show; empty: any
    bool accepts_pushes = false;
    bool enabled = true;
    std::string shown;
    std::vector<std::string> pages;
    std::vector<std::string>* log = nullptr;

    // The functions hold a pointer to this piece, so it must not move or go away while its handler
    // can be called. Priority and enabled are read afresh on each call, but the level is copied
    // once, when the handler is built.
    RouteHandler handler() {
        RouteHandler route;
        route.open = [this](std::string_view segment) {
            // An empty segment asks for the root and is accepted whatever the list holds. Any
            // other segment must be in the list, unless the list is empty.
            if (!segment.empty() && !accepts.empty() && std::ranges::find(accepts, segment) == accepts.end())
                return false;
            shown = segment;
            // Opening starts over: pages pushed onto the earlier segment are dropped.
            pages.clear();
            if (log) log->push_back(name + " open " + std::string(segment));
            return true;
        };
        route.back = [this] {
            // With no page left to close, the piece reports that it did not handle the step back.
            if (pages.empty()) return false;
            pages.pop_back();
            return true;
        };
        route.current = [this] { return shown; };
        route.push = [this](std::string_view segment) {
            if (!accepts_pushes) return false;
            pages.emplace_back(segment);
            return true;
        };
        route.segments = [this] {
            // The shown segment comes first, then the pages in push order, which is the order they
            // have in a path.
            std::vector<std::string> all;
            if (!shown.empty()) all.push_back(shown);
            all.insert(all.end(), pages.begin(), pages.end());
            return all;
        };
        route.priority = [this] { return priority; };
        route.enabled = [this] { return enabled; };
        route.level = level;
        return route;
    }
};

class NavTest : public testing::InstalledTreeTest {};

TEST_F(NavTest, AOneSegmentPathGoesToTheHighestPriorityThenDeepestThenNewestHandler) {
    std::vector<std::string> log;
    Piece a{"a", 1, 0, {}, false, true, "", {}, &log};
    Piece b{"b", 2, 0, {}, false, true, "", {}, &log};
    Piece c{"c", 2, 0, {}, false, true, "", {}, &log};
    Piece d{"d", 0, 5, {}, false, false, "", {}, &log};  // highest priority but disabled
    // The disabled d is passed over despite priority 5. The others tie on priority 0, b and c are
    // both deeper than a, and c was registered after b, so c alone is asked to open.
    for (Piece* piece : {&a, &b, &c, &d}) app_nav_register_handler(piece->handler());
    EXPECT_TRUE(app_nav_open_path("x"));
    EXPECT_THAT(log, ElementsAre("c open x"));
    EXPECT_EQ(app_nav_current_path(), "x");
}

TEST_F(NavTest, DeeperSegmentsWaitForTheHandlerThatRegistersLater) {
    Piece outer{"outer", 0, 0, {"settings"}};
    app_nav_register_handler(outer.handler());
    // The outer piece shows "settings" but takes no pushes, so the other two segments wait. The
    // call still reports success.
    EXPECT_TRUE(app_nav_open_path("settings/general/fonts"));
    EXPECT_EQ(outer.shown, "settings");
    EXPECT_THAT(app_nav_pending_segments(), ElementsAre("general", "fonts"));

    std::vector<std::string> log;
    Piece inner{"inner", 1, 0, {}, true, true, "", {}, &log};
    // Registering is enough to deliver the waiting segments: the new handler is first opened with
    // an empty segment, then given "general" and "fonts" as pushes.
    app_nav_register_handler(inner.handler());
    EXPECT_THAT(log, ElementsAre("inner open ")) << "a late handler starts from its root";
    EXPECT_THAT(inner.pages, ElementsAre("general", "fonts"));
    EXPECT_THAT(app_nav_pending_segments(), IsEmpty());
    EXPECT_EQ(app_nav_current_path(), "settings/general/fonts");

    // Going back closes "fonts" in the inner piece; the outer one still shows "settings".
    EXPECT_TRUE(app_nav_back());
    EXPECT_EQ(app_nav_current_path(), "settings/general");
}

TEST_F(NavTest, AFallbackTakesWhatNoRouteHandlerShows) {
    Piece sidebar{"sidebar", 0, 0, {"home"}};
    Piece settings{"settings", 0, 0, {"settings"}, true};
    app_nav_register_handler(sidebar.handler());
    app_nav_register_fallback(settings.handler());
    EXPECT_TRUE(app_nav_open_path("settings/general"));
    EXPECT_THAT(settings.pages, ElementsAre("general"));
    // Neither the route handler nor the fallback takes the first segment, so the whole path is
    // refused and "else" is not kept waiting.
    EXPECT_FALSE(app_nav_open_path("nowhere/else"));
    EXPECT_THAT(app_nav_pending_segments(), IsEmpty());
}

TEST_F(NavTest, PathsFromOutsideThatMatchNothingAreLoggedAtDebugLevelOnly) {
    Piece sidebar{"sidebar", 0, 0, {"home"}};
    app_nav_register_handler(sidebar.handler());
    LogCapture logs;
    // The logged route ends before the question mark, so query values do not get into the log.
    app_nav_navigate_to("private/visit?u=https://example.com/secret");
    ASSERT_EQ(logs.records().size(), 1u);
    EXPECT_EQ(logs.records()[0].level, Level::Debug);
    EXPECT_EQ(logs.records()[0].message, "requested route private/visit did not match");
    EXPECT_EQ(sidebar.shown, "");
}

TEST_F(NavTest, ThePathListenerHearsEachPublishedPathOnce) {
    std::vector<std::string> heard;
    app_nav_set_path_listener(
        [&](std::string_view path, std::optional<std::string_view>) { heard.emplace_back(path); });
    // The second "a" equals the path already published and is not reported. The empty path differs
    // from it, so it is.
    app_nav_publish_path("a", std::nullopt);
    app_nav_publish_path("a", std::nullopt);
    app_nav_publish_path("", std::nullopt);
    EXPECT_THAT(heard, ElementsAre("a", ""));
    // The listener refers to the local list, so it is removed before that goes away.
    app_nav_set_path_listener({});
}

TEST_F(NavTest, SavedStateGoesToTheInstalledStoreAndComesBack) {
    struct Store : NavStateStore {
        // std::less<> lets find take a string_view without building a string first.
        std::map<std::string, std::string, std::less<>> values;
        std::optional<std::string> load(std::string_view key) override {
            const auto found = values.find(key);
            return found == values.end() ? std::nullopt : std::optional(found->second);
        }
        void save(std::string_view key, std::string_view value) override { values[std::string(key)] = value; }
    };
    // With no store installed, saving is quietly dropped and loading gives nothing.
    app_nav_state_store_install(nullptr);
    app_nav_state_save("vuro.nav.stack", "a/b");
    EXPECT_EQ(app_nav_state_load("vuro.nav.stack"), std::nullopt);

    auto first = std::make_shared<Store>();
    app_nav_state_store_install(first);
    // The slash inside the second segment is escaped in the saved text, so it comes back as two
    // segments and not three.
    const std::string saved = app_nav_build_path({"library", "a/b"});
    app_nav_state_save("vuro.nav.stack", saved);
    const std::optional<std::string> loaded = app_nav_state_load("vuro.nav.stack");
    ASSERT_TRUE(loaded);
    EXPECT_THAT(app_nav_parse_path(*loaded).segments, ElementsAre("library", "a/b"));

    auto second = std::make_shared<Store>();
    app_nav_state_store_install(second);
    EXPECT_EQ(app_nav_state_load("vuro.nav.stack"), std::nullopt) << "the second store replaces the first";
    app_nav_state_store_install(nullptr);
}

TEST_F(NavTest, SystemBackRunsTheHighestPriorityThenDeepestThenNewestHandler) {
    // Three layout nodes are nested below the shallow one, so the two handler nodes differ clearly
    // in depth.
    const NodeId shallow = mount("vuro.container", true);
    NodeId deep = shallow;
    for (int level = 0; level < 3; ++level) {
        const NodeId child = tree_create_node("vuro.layout", AnyBox(), std::make_shared<PassThroughLayout>(), {}, false,
                                              0, reactive_root_owner());
        tree_append_child(deep, child);
        deep = child;
    }
    std::vector<std::string> ran;
    // The name is copied into the action, but the list is held by reference, so it has to outlive
    // the handlers.
    auto handler = [&](NodeId node, std::uint64_t priority, bool enabled, std::string name) {
        return BackHandler{node, [priority] { return priority; }, [] { return true; }, [enabled] { return enabled; },
                           [&ran, name] { ran.push_back(name); }};
    };
    EXPECT_FALSE(app_nav_dispatch_system_back());
    app_nav_register_back_handler(handler(deep, 0, true, "deep"));
    const std::uint64_t shallow_id = app_nav_register_back_handler(handler(shallow, 0, true, "shallow"));
    app_nav_register_back_handler(handler(shallow, 0, true, "shallow newer"));
    app_nav_register_back_handler(handler(shallow, 9, false, "disabled"));
    // The disabled handler is passed over despite priority 9. The others share priority 0, so
    // depth decides before age, and "deep" wins over the newer shallow handler.
    EXPECT_TRUE(app_nav_dispatch_system_back());
    EXPECT_THAT(ran, ElementsAre("deep"));
    // Priority 1 beats depth. Once this handler is unregistered, the deep one is chosen again.
    const std::uint64_t preferred = app_nav_register_back_handler(handler(shallow, 1, true, "preferred"));
    app_nav_dispatch_system_back();
    EXPECT_EQ(ran.back(), "preferred");
    app_nav_unregister(preferred);
    app_nav_unregister(shallow_id);
    app_nav_dispatch_system_back();
    EXPECT_EQ(ran.back(), "deep");
    EXPECT_TRUE(tree_core_state().navigation.back_enabled);

    // Installing another tree drops all back handlers, and the ids start again at 1.
    tree_install(std::make_unique<NativeTreeHost>(std::make_unique<FakeBackend>(), nullptr, 800, 600));
    EXPECT_FALSE(tree_core_state().navigation.back_enabled) << "a new tree starts without handlers";
    EXPECT_EQ(app_nav_register_back_handler(handler(shallow, 0, false, "x")), 1u);
}

TEST_F(NavTest, ASyncWhileTheTreeIsInUseWaitsForIt) {
    bool enabled = true;
    with_tree([&](TreeHost&) {
        // The handler is registered, but the back flag cannot be updated while the tree is held.
        // The update is made by the time with_tree has returned.
        app_nav_register_back_handler(BackHandler{NodeId{}, [] { return std::uint64_t{0}; }, [] { return true; },
                                                  [&] { return enabled; }, [] {}});
        EXPECT_FALSE(tree_core_state().navigation.back_enabled);
    });
    EXPECT_TRUE(tree_core_state().navigation.back_enabled);
}

}  // namespace
}  // namespace navigation_test
}  // namespace vuro
