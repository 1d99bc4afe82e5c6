// The backend under the tree host, over the recording layer: nodes reach
// their native elements, a secure field shows as the other class, and text
// typed in through the tree reaches the native field.
#include <string>
#include <vector>

#include "toolkit_fixture.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/edit_commands.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/testing/support.hpp"
#include "vuro/toolkit/native_element.hpp"
#include "vuro/toolkit/xaml_backend.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro::testing {
namespace native_element_test {
namespace {

TEST_F(ToolkitTest, NodesLeadToTheirNativeElementAndClass) {
    on_fresh_thread([&] {
        tree_install(
            std::make_unique<NativeTreeHost>(std::make_unique<XamlBackend>(), vuro_xaml_container_new(), 800, 600));
        const auto make = [](std::string_view kind, AnyBox props, bool native) {
            return with_tree([&](TreeHost& tree) {
                return tree.create_node(kind, props, std::make_shared<NativeLeafLayout>(), {}, native, false,
                                        reactive_root_owner());
            });
        };
        const NodeId label = make("vuro.label", AnyBox(LabelProps{"a", {}}), true);
        const NodeId field = make("vuro.text_field", AnyBox(TextFieldProps{}), true);
        const NodeId picker = make("vuro.picker", AnyBox(PickerProps{{"x"}, 0, 1}), true);
        const NodeId wrapper = make("vuro.layout", AnyBox(), false);

        EXPECT_EQ(tk_native_element(label)->class_name, "TextBlock");
        EXPECT_EQ(tk_native_element(field)->class_name, "TextBox");
        EXPECT_TRUE(tk_native_element(picker)->class_name.empty());
        EXPECT_NE(tk_native_element(picker)->object, nullptr);
        EXPECT_FALSE(tk_native_element(wrapper));

        with_tree([&](TreeHost& tree) { tree.secure(field, true); });
        EXPECT_EQ(tk_native_element(field)->class_name, "PasswordBox");
        with_tree([&](TreeHost& tree) { tree.secure(field, false); });
        EXPECT_EQ(tk_native_element(field)->class_name, "TextBox");
        EXPECT_TRUE(tk_host_frames_ready());
        tree_install(nullptr);
    });
}

// Autodrive and automation type into a field through the tree: the native
// field must show the text, and the field's own report of it stays quiet.
TEST_F(ToolkitTest, SynthesizedTextReachesTheNativeField) {
    on_fresh_thread([&] {
        tree_install(
            std::make_unique<NativeTreeHost>(std::make_unique<XamlBackend>(), vuro_xaml_container_new(), 800, 600));
        const NodeId field =
            app_mount_leaf_node(tree_root_node(), "vuro.text_field", AnyBox(TextFieldProps{"", "Search", 1}), {}, 0);
        xaml::fake::clear_calls();
        app_input_text(field, "hello");
        std::vector<std::string> texts;
        for (const std::string& call : xaml::fake::calls()) {
            if (call.starts_with("vuro_xaml_text_field_set_text") ||
                call.starts_with("vuro_xaml_text_field_set_placeholder"))
                texts.push_back(call.substr(call.find(',') + 2));
        }
        EXPECT_EQ(texts, std::vector<std::string>{"\"hello\")"});
        tree_install(nullptr);
    });
}

}  // namespace
}  // namespace native_element_test
}  // namespace vuro::testing
