#include "vuro/core/native/layout.hpp"

#include <utility>

namespace vuro {

void NativeLayout::invalidate_layout(NodeId node) { table_.invalidate_upward(node); }

void NativeLayout::mark_layout_dirty() { table_.layout_dirty = true; }

void NativeLayout::invalidate_all_layout() { table_.invalidate_all_measurements(); }

void NativeLayout::layout_pass() {
    if (!table_.layout_dirty) return;
    table_.layout_dirty = false;
    std::vector<PendingNativeDestroy> destroys = std::exchange(table_.pending_native_destroys, {});
    for (const PendingNativeDestroy& entry : destroys) {
        elements_.tk_renderer_destroy_hook(entry.kind, entry.element);
        elements_.tk_destroy_element(entry.element);
    }
}

void NativeLayout::set_main_root_size(double width, double height) {
    table_.main_root();  // stops when there is no root
    RootEntry& main = table_.roots.front();
    if (main.width == width && main.height == height) return;
    main.width = width;
    main.height = height;
    table_.invalidate_upward(main.root);
}

void NativeLayout::merge_layout_params(NodeId node, LayoutParamsPatch params) {
    TreeNode* record = table_.live(node);
    if (record == nullptr) return;
    LayoutParams& target = record->layout_params;
    if (params.attribute != 0) target.attribute = params.attribute;
    if (params.attribute_a != kLayoutByteUnset) target.attribute_a = params.attribute_a;
    if (params.attribute_b != kLayoutByteUnset) target.attribute_b = params.attribute_b;
    if (params.attribute_flag) target.attribute_flag = 1;
}

void NativeLayout::copy_layout_flag(NodeId node, NodeId from) {
    TreeNode* record = table_.live(node);
    if (record == nullptr) return;
    const TreeNode* source = table_.live(from);
    record->layout_params.ignores_vertical_insets = source != nullptr ? source->layout_params.ignores_vertical_insets : 0;
}

}  // namespace vuro
