/*
 * Checks how open-URL requests travel from a posting thread to a handler or to the pending route.
 * Posting only queues a request; draining, done on the test's own thread, offers each URL to the
 * handlers in order of registration and stops at the first that returns true. A URL nobody takes
 * loses its scheme and becomes the pending route, provided the route check, when one is set,
 * accepts its path.
 */
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/base/log.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/spec/pending_url.hpp"

namespace vuro {
namespace open_url_test {
namespace {

using ::testing::ElementsAre;

class OpenUrlTest : public ::testing::Test {
protected:
    OpenUrlTest() { spec_take_pending_url(); }
    // Handlers capture this, so their owner is disposed before the fixture goes away. The drain
    // comes before the final take because a leftover request may itself become the pending URL.
    ~OpenUrlTest() override {
        reactive_owner_dispose(owner);
        tree_set_route_check({});
        tree_drain_open_requests();
        spec_take_pending_url();
    }
    void handle(std::string name, bool takes) {
        with_owner(owner, [&] {
            tree_on_open_url([this, name, takes](std::string_view url) {
                seen.push_back(name + ":" + std::string(url));
                return takes;
            });
        });
    }

    OwnerKey owner = reactive_owner_new();
    std::vector<std::string> seen;
};

TEST_F(OpenUrlTest, RequestsFromAnyThreadReachTheHandlersInOrderUntilOneTakesThem) {
    // Joining each thread before the next starts fixes the order in which the requests are queued.
    std::thread([] { tree_post_open_request("app://one"); }).join();
    std::thread([] {
        // The empty request is dropped: seen holds just the two real URLs.
        tree_post_open_request("");
        tree_post_open_request("app://two");
    }).join();
    // Registered after the requests queued: they still reach it.
    handle("first", true);
    handle("second", true);
    tree_drain_open_requests();
    EXPECT_THAT(seen, ElementsAre("first:app://one", "first:app://two"));
    EXPECT_EQ(spec_peek_pending_url(), std::nullopt);
}

TEST_F(OpenUrlTest, AnUntakenUrlBecomesThePendingRouteAndGoneHandlersHearNothing) {
    handle("declining", false);
    reactive_owner_dispose(owner);
    tree_post_open_request("app://settings/about");
    tree_drain_open_requests();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(spec_take_pending_url(), "settings/about");
}

TEST_F(OpenUrlTest, TheRouteOfAnUntakenUrlIsTheTextAfterItsScheme) {
    struct Case {
        std::string_view url;
        std::string_view route;
    };
    const Case cases[] = {{"pellix://settings", "settings"},
                          {"settings/about", "settings/about"},
                          {"a://b://c", "b://c"},
                          {"pellix://", ""}};
    for (const Case& c : cases) {
        spec_take_pending_url();
        tree_post_open_request(c.url);
        tree_drain_open_requests();
        if (c.route.empty())
            EXPECT_EQ(spec_take_pending_url(), std::nullopt) << c.url << ": nothing to open";
        else
            EXPECT_EQ(spec_take_pending_url(), c.route) << c.url;
    }
}

TEST_F(OpenUrlTest, AnUntakenUrlReachesOnlyDeclaredRoutes) {
    std::vector<std::string> checked;
    tree_set_route_check([&](std::string_view path) {
        checked.emplace_back(path);
        return path == "settings";
    });
    LogCapture log;
    tree_post_open_request("app://settings?from=cli");
    // The check is given the path without query or fragment, while the pending route keeps its
    // query: settings is checked, settings?from=cli is stored. The log message is cut at the path
    // too, which keeps the token out of it.
    tree_post_open_request("app://admin/reset?token=secret#x");
    tree_drain_open_requests();
    EXPECT_THAT(checked, ElementsAre("settings", "admin/reset"));
    EXPECT_EQ(spec_take_pending_url(), "settings?from=cli");
    EXPECT_TRUE(log.contains("no declared route for app://admin/reset; ignored"));
    EXPECT_FALSE(log.contains("secret"));
}

}  // namespace
}  // namespace open_url_test
}  // namespace vuro
