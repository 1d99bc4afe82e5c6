/*
 * Checks the support for conformance tests: how cases are named and listed, how opened addresses
 * and announcements are captured, how a case begins and ends, and how a thrown value becomes a
 * message. Listing, capture, test host and current case are shared between calls rather than held
 * by an object. The fixture therefore resets the last three after each test, while registered
 * cases stay listed, which is why a single test registers them.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/automation_support.hpp"
#include "vuro/core/conformance.hpp"
#include "vuro/core/link_open.hpp"

namespace vuro {
namespace conformance_test {
namespace {

using ::testing::ElementsAre;

void make_plain(ConformanceTestCase&) {}
// The two annotations return different numbers, so the listing test can tell which one is picked:
// the second, whose function returns 2.
void make_annotated(ConformanceTestCase& test_case) {
    test_case.annotations.push_back({"not this", [] { return std::uint8_t{1}; }});
    test_case.annotations.push_back({"skip on CI", [] { return std::uint8_t{2}; }});
}

class ConformanceTest : public ::testing::Test {
protected:
    ~ConformanceTest() override {
        tree_conformance_capture(false);
        // Removed before the case ends, because a test's host may refer to its local variables,
        // and those are gone when this destructor runs.
        tree_conformance_set_test_host({});
        tree_conformance_end();
    }
};

TEST_F(ConformanceTest, NamesComeFromTheLastPathSegment) {
    // The last segment loses its surrounding spaces and its underscores become hyphens.
    EXPECT_EQ(tree_conformance_test_name("app::tests:: shows_home_page "), "shows-home-page");
    EXPECT_EQ(tree_conformance_test_name("lonely_test"), "lonely-test");
}

TEST_F(ConformanceTest, TestsAreListedByNameAndDuplicateNamesAreReported) {
    // The paths differ, but both names become "zoom-in", so duplicates have to be looked for among
    // the finished names.
    static constexpr ConformanceTestEntry kListed[] = {{"app::zoom_in", make_plain}, {"other::zoom-in", make_plain}};
    EXPECT_EQ(tree_conformance_duplicate_name(), std::nullopt);
    tree_register_conformance_tests(kListed);
    tree_conformance_register_test({"app::annotated_case", make_annotated});
    // A single registration with a known make function is dropped, while the two table entries
    // sharing make_plain both stay; that leaves three names.
    tree_conformance_register_test({"app::ignored_repeat", make_plain});  // its make is listed already

    std::vector<std::string> names;
    for (const ConformanceTestCase& test_case : tree_conformance_tests()) names.push_back(test_case.name);
    EXPECT_THAT(names, ElementsAre("annotated-case", "zoom-in", "zoom-in"));
    EXPECT_EQ(tree_conformance_duplicate_name(), "duplicate conformance test name zoom-in; rename one before running");
    // Index 0 is the annotated case, because the list is sorted by name and not by registration.
    EXPECT_EQ(tree_conformance_annotation(tree_conformance_tests()[0]), "skip on CI");
}

TEST_F(ConformanceTest, CaptureRecordsOpenedUrlsOnlyWhileOn) {
    FakeBackend* fake = testing::install_fake_tree();
    tree_open_url_external("https://a.test/");
    tree_conformance_capture(true);
    tree_open_url_external("https://b.test/");
    // Only the address opened before capture went on reached the backend; the second was recorded
    // instead.
    EXPECT_THAT(fake->calls_of("tk_open_url"), ElementsAre("tk_open_url(https://a.test/)"));
    tree_install(nullptr);
    // Recording works without a tree, as the one installed above is already gone.
    EXPECT_TRUE(tree_conformance_record_announcement("Saved"));
    EXPECT_THAT(*tree_conformance_opened_urls(), ElementsAre("https://b.test/"));
    tree_conformance_capture(true);  // on again: emptied
    EXPECT_TRUE(tree_conformance_opened_urls()->empty());
    EXPECT_TRUE(tree_conformance_announcements()->empty());
    tree_conformance_capture(false);
    EXPECT_EQ(tree_conformance_opened_urls(), std::nullopt);
}

TEST_F(ConformanceTest, AnAnnouncementIsRecordedInsteadOfSpokenOnlyWhileCaptureIsOn) {
    FakeBackend* fake = testing::install_fake_tree();
    const auto announce = [](std::string text) {
        with_tree([&](TreeHost& tree) { tree.announce(std::move(text), 1); });
    };
    announce("Tab closed");
    EXPECT_EQ(tree_conformance_announcements(), std::nullopt);
    tree_conformance_capture(true);
    announce("Saved");
    EXPECT_THAT(*tree_conformance_announcements(), ElementsAre("Saved"));
    EXPECT_THAT(*app_captured_announcements(), ElementsAre("Saved"));  // what the steps read
    tree_conformance_capture(false);
    announce("Downloaded");
    EXPECT_EQ(tree_conformance_announcements(), std::nullopt);
    // The announcement made during capture is missing here, so capture replaces speaking rather
    // than adding to it.
    EXPECT_THAT(fake->calls_of("tk_announce"), ElementsAre("tk_announce(Tab closed, 1)", "tk_announce(Downloaded, 1)"));
    tree_install(nullptr);
}

TEST_F(ConformanceTest, BeginWithoutAHostStillStoresTheCaseAndClearsThePagePanic) {
    tree_conformance_set_page_panic("page fell over");
    // Returns false as there is no host to show the case, but the panic left from an earlier page
    // is still cleared.
    EXPECT_FALSE(tree_conformance_begin({"first", {}, {}}));
    EXPECT_EQ(tree_conformance_take_page_panic(), std::nullopt);

    int shown = 0;
    tree_conformance_set_test_host([&] { ++shown; });
    EXPECT_TRUE(tree_conformance_begin({"second", {}, {}}));
    tree_conformance_end();
    // Only one case was begun after the host was set, yet the host ran twice, so it also runs
    // outside tree_conformance_begin.
    EXPECT_EQ(shown, 2);
}

TEST_F(ConformanceTest, PanicMessagesAndTheDefaultSetup) {
    // Runs the function and turns what it throws into a message. Should nothing be thrown, the
    // empty text makes the comparison fail.
    const auto caught = [](auto&& thrower) {
        try {
            thrower();
        } catch (...) {
            return tree_conformance_panic_message(std::current_exception());
        }
        return std::string();
    };
    EXPECT_EQ(caught([] { panic("boom"); }), "boom");
    EXPECT_EQ(caught([] { throw std::string("owned"); }), "owned");
    EXPECT_EQ(caught([] { throw "static"; }), "static");
    // A thrown value that carries no text gets this fixed message.
    EXPECT_EQ(caught([] { throw 42; }), "a panic with no message");

    BoxFuture<void> setup = tree_conformance_setup({"case", {}, {}});
    // The default setup is ready at the first poll, so nothing ever has to be woken.
    const Waker waker = Waker::noop();
    Context cx(waker);
    EXPECT_TRUE(setup->poll(cx).is_ready());
    // A finished setup must not be polled again; doing so panics.
    EXPECT_THROW(setup->poll(cx), Panic);
}

}  // namespace
}  // namespace conformance_test
}  // namespace vuro
