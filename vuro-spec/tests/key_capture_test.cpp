/*
 * Checks which key presses a registered node claims for itself. Nodes are registered under a
 * 64-bit key, may be given a condition for keeping Tab, and are then asked about a key name with
 * its modifiers. The registrations live in per-thread state that outlasts a single test, so each
 * test forgets the nodes it registered.
 */
#include <gtest/gtest.h>

#include <thread>

#include "vuro/spec/key_capture.hpp"

namespace vuro {
namespace key_capture_test {
namespace {

constexpr std::uint64_t node_key(std::uint32_t generation, std::uint32_t index) {
    // The generation fills the upper 32 bits and the slot index the lower 32. Widening before the
    // shift matters, because shifting a 32-bit value by 32 is undefined.
    return (std::uint64_t{generation} << 32) | index;
}

TEST(KeyCapture, OnlyUnmodifiedEscapeAndArrowsOnRegisteredNodes) {
    const std::uint64_t field = node_key(1, 7);
    spec_key_capture_register(field);
    // A second registration must be harmless, so the table below is checked after both calls.
    spec_key_capture_register(field);
    struct Case {
        std::uint64_t node;
        const char* key;
        std::uint8_t modifiers;
        bool wanted;
    };
    const Case cases[] = {
        {field, "Escape", 0, true},
        {field, "ArrowUp", 0, true},
        {field, "ArrowDown", 0, true},
        {field, "Escape", kModifierShift, false},
        {field, "ArrowUp", kModifierControl, false},
        {field, "ArrowDown", kModifierAlt, false},
        {field, "ArrowLeft", 0, false},
        {field, "escape", 0, false},
        {node_key(1, 8), "Escape", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spec_key_capture_wants_key(c.node, c.key, c.modifiers), c.wanted) << c.key << " " << int(c.modifiers);
    spec_key_capture_forget(field);
}

// Tab leaves a field unless the field keeps it, and then only while its
// condition holds (its suggestions show): asked again at every press.
TEST(KeyCapture, TabAloneOrWithShiftOnlyWhileTheNodeKeepsIt) {
    const std::uint64_t field = node_key(2, 7);
    const std::uint64_t plain = node_key(2, 8);
    bool showing = true;
    spec_key_capture_register(field);
    // The condition holds a reference to the local variable, so the node has to be forgotten
    // before this test returns.
    spec_key_capture_keep_tab(field, SharedFn<bool()>([&showing] { return showing; }));
    spec_key_capture_register(plain);
    EXPECT_TRUE(spec_key_capture_wants_key(field, "Tab", 0));
    EXPECT_TRUE(spec_key_capture_wants_key(field, "Tab", kModifierShift));
    EXPECT_FALSE(spec_key_capture_wants_key(field, "Tab", kModifierControl));
    EXPECT_FALSE(spec_key_capture_wants_key(field, "Tab", kModifierShift | kModifierAlt));
    EXPECT_FALSE(spec_key_capture_wants_key(plain, "Tab", 0));
    EXPECT_FALSE(spec_key_capture_wants_key(field, "Escape", kModifierShift)) << "Shift counts for Tab alone";
    showing = false;
    EXPECT_FALSE(spec_key_capture_wants_key(field, "Tab", 0));
    // The condition governs Tab alone; Escape is still claimed while it is false.
    EXPECT_TRUE(spec_key_capture_wants_key(field, "Escape", 0));
    // Set back to true so that the refusal after registering again can only come from the dropped
    // condition, not from its value.
    showing = true;
    spec_key_capture_forget(field);
    spec_key_capture_register(field);
    EXPECT_FALSE(spec_key_capture_wants_key(field, "Tab", 0)) << "forgetting drops the condition";
    spec_key_capture_forget(field);
    spec_key_capture_forget(plain);
}

TEST(KeyCapture, ForgettingClearsTheSlotForItsNextGeneration) {
    const std::uint64_t old_node = node_key(3, 12);
    const std::uint64_t reused = node_key(5, 12);
    spec_key_capture_register(old_node);
    EXPECT_TRUE(spec_key_capture_contains(old_node));
    // Both keys share slot 12 but differ in generation, so a match needs the whole key and a later
    // node in that slot does not inherit the registration.
    EXPECT_FALSE(spec_key_capture_contains(reused));
    spec_key_capture_forget(old_node);
    EXPECT_FALSE(spec_key_capture_wants_key(old_node, "Escape", 0));
    EXPECT_FALSE(spec_key_capture_wants_key(reused, "Escape", 0));
    spec_key_capture_forget(node_key(9, 9));  // unknown: nothing happens
}

TEST(KeyCapture, TextCaptureIsAlwaysFalseAndThreadsAreSeparate) {
    const std::uint64_t canvas = node_key(1, 30);
    spec_key_capture_register(canvas);
    EXPECT_TRUE(spec_key_capture_contains(canvas));
    EXPECT_FALSE(spec_text_capture_contains(canvas));
    EXPECT_FALSE(spec_text_capture_contains(node_key(1, 31)));
    // Starts as true so that the check fails unless the other thread really stores false. Joining
    // before the read makes that value visible here without a data race.
    bool seen_elsewhere = true;
    std::thread other([&] { seen_elsewhere = spec_key_capture_contains(canvas); });
    other.join();
    EXPECT_FALSE(seen_elsewhere);
    spec_key_capture_forget(canvas);
}

}  // namespace
}  // namespace key_capture_test
}  // namespace vuro
