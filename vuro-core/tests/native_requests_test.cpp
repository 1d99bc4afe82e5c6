/*
 * Tests for answers that come back from native code for an earlier request. A requester takes a
 * key, enters a reply under it, and the later answer finds that reply by the key, stores the
 * result and wakes the waiter. The other tests look at requesters that have given up, where a
 * registered image has to be released again, at once or on a later turn if the tree is in use.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/core/native_requests.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"

namespace vuro {
namespace native_requests_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The first number is the width, which the callback test reads back as 16.
const ImageRecord kImage{16, 8, 1.0, 2, true};

class NativeRequestsTest : public ::testing::Test {
protected:
    NativeRequestsTest() {
        fake = testing::install_fake_tree();
        // Empties releases left waiting by an earlier test, so they cannot show up in this one's
        // call log.
        tree_flush_image_releases();
    }
    ~NativeRequestsTest() override { tree_install(nullptr); }

    // An image registration whose requester has given up.
    std::uint64_t abandoned_registration(std::uint64_t image_id) {
        auto reply = std::make_shared<NativeReply<ImageAnswer>>();
        reply->abandoned = true;
        const std::uint64_t key = tree_native_request_key();
        tree_expect_image_registration(key, {image_id, reply, nullptr});
        return key;
    }

    FakeBackend* fake = nullptr;
};

TEST_F(NativeRequestsTest, AnswerReachesTheWaitingReplyOnceAndWakesIt) {
    auto reply = std::make_shared<NativeReply<BytesAnswer>>();
    struct Counter {
        int woken = 0;
        void wake() { ++woken; }
    };
    auto counter = std::make_shared<Counter>();
    reply->waker.replace(Waker::from_shared(counter));
    const std::uint64_t key = tree_native_request_key();
    tree_expect_bitmap_export(key, {0, reply, nullptr});

    // The first answer removes the entry for the key, so the second finds nothing: the bytes stay
    // 1, 2 and the waiter is woken once.
    tree_bitmap_exported(key, std::vector<std::uint8_t>{1, 2});
    tree_bitmap_exported(key, std::vector<std::uint8_t>{9});  // no entry any more: dropped
    EXPECT_EQ(*reply->answer.borrow(), BytesAnswer(std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(counter->woken, 1);
}

TEST_F(NativeRequestsTest, ACallbackTakesTheAnswerEvenWhenTheReplyIsAbandoned) {
    auto reply = std::make_shared<NativeReply<RasterAnswer>>();
    reply->abandoned = true;
    std::vector<double> widths;
    const std::uint64_t key = tree_native_request_key();
    // The callback receives the image, so it is not released even though the reply is marked as
    // abandoned.
    tree_expect_canvas_rasterization(key, {7, reply, [&](RasterAnswer answer) { widths.push_back(answer->width); }});
    tree_canvas_rasterized(key, kImage);
    EXPECT_THAT(widths, ElementsAre(16.0));
    EXPECT_THAT(fake->calls_of("tk_image_cache_drop"), IsEmpty());
}

TEST_F(NativeRequestsTest, AnUnwantedImageIsReleasedAtOnceOrOnTheNextTurnPass) {
    tree_image_registered(abandoned_registration(11), kImage);
    tree_image_registered(abandoned_registration(12), std::unexpected(3));  // failed: nothing to release
    EXPECT_THAT(fake->calls_of("tk_image_cache_drop"), ElementsAre("tk_image_cache_drop(11)"));
    fake->clear_calls();

    // Answered while the tree is in use: it waits for the next pass.
    const std::uint64_t key = abandoned_registration(13);
    // The tree is held during the answer, so the drop call cannot be made yet and id 13 is kept in
    // the pending list.
    with_tree([&](TreeHost&) { tree_image_registered(key, kImage); });
    EXPECT_THAT(tree_pending_image_releases(), ElementsAre(13u));
    // The services must be installed before the turn runs, because the turn pass is what releases
    // the waiting images.
    tree_native_requests_install_turn_services();
    tree_request_turn();
    tree_driver_turn();
    EXPECT_THAT(fake->calls_of("tk_image_cache_drop"), ElementsAre("tk_image_cache_drop(13)"));
    EXPECT_THAT(tree_pending_image_releases(), IsEmpty());
    // Clears the services numbered 1 to 4 and the hook again, so that they do not run in later
    // tests.
    for (std::size_t i = 0; i < 4; ++i) tree_set_turn_service(static_cast<TurnService>(1 + i), {});
    tree_set_turn_hook(TurnHook::PassStart, {});
}

}  // namespace
}  // namespace native_requests_test
}  // namespace vuro
