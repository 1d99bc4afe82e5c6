/*
 * Finds the native element behind a tree node, and tells whether the host's frames are ready by
 * asking a shared list of registered checks. The list is guarded by a mutex; the input mark
 * functions simply forward to the native layer.
 */
#include "vuro/toolkit/native_element.hpp"

#include <mutex>
#include <vector>

#include "vuro/core/native_handle.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/probe.h"

namespace vuro {
namespace {

std::mutex g_checks_lock;
std::vector<HostFrameCheck> g_checks;

std::string_view class_name_of(std::string_view kind, VuroXamlHandle element) {
    // Both field classes share one kind, so the element itself must be asked which it is.
    if (kind == "vuro.text_field") return vuro_xaml_field_is_secure(element) != 0 ? "PasswordBox" : "TextBox";
    if (kind == "vuro.label") return "TextBlock";
    if (kind == "vuro.button") return "Button";
    if (kind == "vuro.toggle") return "ToggleSwitch";
    if (kind == "vuro.slider") return "Slider";
    if (kind == "vuro.progress") return "ProgressBar";
    return {};
}

}  // namespace

std::optional<NativeElement> tk_native_element(NodeId node) {
    // Handle and kind are read in one visit to the tree, so they describe the same state of the
    // node.
    auto [handle, kind] = with_tree([&](TreeHost& tree) {
        return std::pair{tree.native_handle_of(node), tree.node_kind(node)};
    });
    if (!handle) return std::nullopt;
    const auto* element = handle->get<VuroXamlHandle>();
    if (element == nullptr || *element == nullptr) return std::nullopt;
    // An unlisted kind still yields the element, with an empty class name.
    return NativeElement{*element, class_name_of(kind.value_or(""), *element)};
}

void tk_host_frame_check_add(HostFrameCheck check) {
    std::lock_guard lock(g_checks_lock);
    g_checks.push_back(check);
}

// True when no check is registered; otherwise the first check that fails ends the run.
bool tk_host_frames_ready() {
    std::vector<HostFrameCheck> checks;
    {
        std::lock_guard lock(g_checks_lock);
        checks = g_checks;
    }
    // Run outside the lock, so a failing check cannot leave it held.
    for (HostFrameCheck check : checks) {
        if (!check()) return false;
    }
    return true;
}

std::uint64_t tk_input_mark() { return vuro_xaml_input_mark(); }

bool tk_input_mark_passed(std::uint64_t mark) { return vuro_xaml_input_mark_passed(mark) != 0; }

}  // namespace vuro
