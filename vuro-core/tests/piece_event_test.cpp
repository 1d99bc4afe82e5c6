/*
 * Checks the numbering of PieceEvent variants, the gesture kind derived from an event and the
 * independence of cloned events. Events are plain values here, so no tree or backend is needed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/core/piece_event.hpp"

namespace vuro {
namespace piece_event_test {
namespace {

// tag() follows the order of declaration, so inserting or moving a variant shifts the numbers
// after it. Samples spread from 0 to 54 show where such a shift begins.
TEST(PieceEvent, VariantNumbersFollowDeclarationOrder) {
    EXPECT_EQ(PieceEvent(PieceEvent::Pressed{}).tag(), 0u);
    EXPECT_EQ(PieceEvent(PieceEvent::FocusChanged{true}).tag(), 11u);
    EXPECT_EQ(PieceEvent(PieceEvent::Tap{1, 2}).tag(), 12u);
    EXPECT_EQ(PieceEvent(PieceEvent::Resized{3, 4}).tag(), 22u);
    EXPECT_EQ(PieceEvent(PieceEvent::Key{"Escape"}).tag(), 25u);
    EXPECT_EQ(PieceEvent(PieceEvent::Named{"", "vuro:synthesized-text", 0}).tag(), 34u);
    EXPECT_EQ(PieceEvent(PieceEvent::Lifecycle{2}).tag(), 41u);
    EXPECT_EQ(PieceEvent(PieceEvent::TreeRows{}).tag(), 54u);
}

TEST(PieceEvent, GestureEventsCarryTheirKind) {
    // ContextMenuRequest is the counterexample: it is a pointer-like event but belongs to no
    // gesture kind, so the lookup gives nullopt.
    const std::pair<PieceEvent, std::optional<GestureKind>> cases[] = {
        {PieceEvent::Tap{}, GestureKind::Tap},       {PieceEvent::LongPress{}, GestureKind::LongPress},
        {PieceEvent::Drag{}, GestureKind::Drag},     {PieceEvent::Pinch{}, GestureKind::Pinch},
        {PieceEvent::Rotate{}, GestureKind::Rotate}, {PieceEvent::Pan{}, GestureKind::Pan},
        {PieceEvent::Hover{}, GestureKind::Hover},   {PieceEvent::ContextMenuRequest{}, std::nullopt},
    };
    for (const auto& [event, kind] : cases) EXPECT_EQ(gesture_of_event(event), kind) << event.tag();
    EXPECT_EQ(gesture_kind_name(GestureKind::LongPress), "LongPress");
}

TEST(PieceEvent, CloneCopiesPayloadsDeeply) {
    const PieceEvent key = PieceEvent::Key{"ArrowDown", std::nullopt, 3};
    const PieceEvent key_copy = tree_event_clone(key);
    EXPECT_EQ(key_copy.get<PieceEvent::Key>()->name, "ArrowDown");
    // An absent text must stay absent in the copy and not become an empty string.
    EXPECT_FALSE(key_copy.get<PieceEvent::Key>()->text.has_value());
    EXPECT_EQ(key_copy.get<PieceEvent::Key>()->modifiers, 3);

    const PieceEvent rows = PieceEvent::RowsSelected{};
    EXPECT_TRUE(tree_event_clone(rows).get<PieceEvent::RowsSelected>()->rows.empty());

    const PieceEvent exported = PieceEvent::BitmapExported{std::vector<std::uint8_t>{1, 2}, 9};
    PieceEvent copy = tree_event_clone(exported);
    // Growing the copy to three bytes must leave the original at two; a clone that shared the
    // buffer would show three in both.
    std::get<PieceEvent::BitmapExported>(copy.value).bytes->push_back(3);
    EXPECT_EQ(exported.get<PieceEvent::BitmapExported>()->bytes->size(), 2u);
    EXPECT_EQ(copy.tag(), 31u);

    // The payload clone works on a bare Key record, without an event around it.
    const PieceEvent::Key record{"a", "b", 1};
    EXPECT_EQ(tree_event_text_payload_clone(record).text, "b");
}

}  // namespace
}  // namespace piece_event_test
}  // namespace vuro
