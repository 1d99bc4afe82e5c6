// Framework pieces built through the real backend over the recording native
// layer, for behaviour that only the native path shows: the native side
// delivers a gesture only to an element that enabled it, and content shown
// after a view is built joins its native parent at its place in the tree.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit_fixture.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/shape.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/testing/support.hpp"
#include "vuro/toolkit/native_element.hpp"
#include "vuro/toolkit/xaml_backend.hpp"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro::testing {
namespace pieces_on_binding_test {
namespace {

// Native gesture registrations and the codes they report (element_operations, native_events).
constexpr std::int32_t kTapGesture = 0;
constexpr std::int32_t kPanGesture = 2;
constexpr std::int32_t kTapped = 0;
constexpr std::int32_t kDragBegan = 1;
constexpr std::int32_t kDragMoved = 2;

// A tree over the real backend whose native events reach the tree driver.
void install_native_tree() {
    tk_set_event_sink([](std::uint64_t node, PieceEvent event) { tree_post_node_event(node, std::move(event)); });
    tree_install(
        std::make_unique<NativeTreeHost>(std::make_unique<XamlBackend>(), vuro_xaml_container_new(), 200, 100));
}

TEST_F(ToolkitTest, AShapeTakesNativeTapsInsideItsFigureAndDrags) {
    on_fresh_thread([&] {
        install_native_tree();
        auto taps = std::make_shared<int>(0);
        auto drags = std::make_shared<std::vector<std::uint8_t>>();
        pieces::ShapePiece shape;
        shape.shape = pieces::ShapeKind{pieces::ShapeKind::Ellipse{}};
        shape.on_tap = SharedFn<void()>([taps] { ++*taps; });
        shape.on_drag = SharedFn<void(const pieces::DragRecord&)>(
            [drags](const pieces::DragRecord& drag) { drags->push_back(drag.phase); });
        const NodeId canvas =
            with_owner(reactive_root_owner(), [&] { return pieces::render_piece(std::move(shape), tree_root_node()); });
        tree_relayout_now();
        const VuroXamlHandle element = tk_native_element(canvas)->object;

        xaml::fake::raise_gesture(element, kTapGesture, kTapped, 100, 50, 0, 0);  // the centre
        xaml::fake::raise_gesture(element, kTapGesture, kTapped, 2, 2, 0, 0);     // a corner outside the ellipse
        xaml::fake::raise_gesture(element, kPanGesture, kDragBegan, 10, 10, 0, 0);
        xaml::fake::raise_gesture(element, kPanGesture, kDragMoved, 20, 10, 10, 0);
        EXPECT_EQ(*taps, 1);
        EXPECT_EQ(*drags, (std::vector<std::uint8_t>{0, 1}));
        tree_install(nullptr);
    });
}

pieces::LabelPiece label(std::string text) {
    pieces::LabelPiece piece;
    piece.text = pieces::PieceText(std::move(text));
    return piece;
}

// Optional content between two labels, shown, replaced and hidden after the
// column was built: the native column holds it between them each time.
TEST_F(ToolkitTest, ContentShownLaterJoinsTheNativeParentAtItsPlace) {
    on_fresh_thread([&] {
        install_native_tree();
        auto middle = with_owner(reactive_root_owner(), [] { return signal_new(std::optional<std::string>()); });
        const NodeId column = with_owner(reactive_root_owner(), [&] {
            return pieces::render_piece(
                pieces::vstack(0, StackAlignment::Start, label("first"),
                               pieces::optional_content([middle] { return middle.get(); },
                                                        [](const std::string& text) { return label(text); }),
                               label("last")),
                tree_root_node());
        });
        tree_relayout_now();
        const VuroXamlHandle native_column = tk_native_element(column)->object;
        const auto shown = [&] { return xaml::fake::element(native_column).children; };
        const std::vector<int> ends = shown();
        ASSERT_EQ(ends.size(), 2u);

        std::optional<int> previous;
        for (const char* text : {"shown", "replaced"}) {
            SCOPED_TRACE(text);
            middle.set(std::string(text));
            reactive_drain();
            const std::vector<int> now = shown();
            ASSERT_EQ(now.size(), 3u);
            EXPECT_EQ(now[0], ends[0]);
            EXPECT_EQ(now[2], ends[1]);
            EXPECT_NE(now[1], previous.value_or(0)) << "a new element";
            previous = now[1];
        }
        middle.set(std::nullopt);
        reactive_drain();
        EXPECT_EQ(shown(), ends);
        tree_install(nullptr);
    });
}

}  // namespace
}  // namespace pieces_on_binding_test
}  // namespace vuro::testing
