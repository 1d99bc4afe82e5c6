/*
 * Checks that the animation given for a change is current while the change and the effects it
 * causes run, and that the earlier one comes back afterwards. The tests collect readings of
 * kind_now, which gives 0 when no animation is current, and compare them in order at the end.
 */
#include "vuro/core/animation.hpp"

#include <optional>
#include <stdexcept>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro {
namespace animation_test {
namespace {

using ::testing::ElementsAre;

// The two kinds differ from each other and from 0, so a collected number tells which animation was
// current, if any.
constexpr AnimationSpec kFade{.kind = 2, .duration_ms = 220};
constexpr AnimationSpec kSlide{.kind = 3, .duration_ms = 100};

std::uint64_t kind_now() {
    const auto animation = app_current_animation();
    return animation ? animation->kind : 0;
}

TEST(AnimationTest, EffectsOfTheChangeRunInsideTheTransaction) {
    const Signal<int> value = signal_new(0);
    std::vector<std::uint64_t> seen;  // the animation kind each effect run saw
    reactive_effect_new(
        [&] {
            value.get();
            seen.push_back(kind_now());
        },
        0);
    reactive_batch([&] {  // an enclosing batch does not hold the effects back
        app_with_animation(kFade, [&] { value.set(1); });
    });
    // Set outside a transaction, so the effect run it causes adds the final 0.
    value.set(2);
    reactive_drain();
    EXPECT_THAT(seen, ElementsAre(0u, 2u, 0u));
    EXPECT_EQ(app_current_animation(), std::nullopt);
}

TEST(AnimationTest, NestedTransactionsRestoreTheOuterAnimationAlsoWhenTheChangeStops) {
    std::vector<std::uint64_t> kinds;
    app_with_animation(kFade, [&] {
        app_with_animation(kSlide, [&] { kinds.push_back(kind_now()); });
        kinds.push_back(kind_now());
        // The exception skips the normal end of the inner transaction, yet the next reading must
        // be 2 again.
        EXPECT_THROW(app_with_animation(kSlide, [] { throw std::runtime_error("stop"); }), std::runtime_error);
        kinds.push_back(kind_now());
    });
    EXPECT_THAT(kinds, ElementsAre(3u, 2u, 2u));
    EXPECT_EQ(app_current_animation(), std::nullopt);
}

}  // namespace
}  // namespace animation_test
}  // namespace vuro
