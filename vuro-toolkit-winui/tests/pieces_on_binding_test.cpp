// Framework pieces built through the real backend over the recording native
// layer, for behaviour that only the native path shows: the native side
// delivers a gesture only to an element that enabled it.
#include <memory>
#include <vector>

#include "toolkit_fixture.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/pieces/basic/shape.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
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

}  // namespace
}  // namespace pieces_on_binding_test
}  // namespace vuro::testing
