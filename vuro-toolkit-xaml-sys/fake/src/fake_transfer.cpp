// Drag sources and drop targets in the recording layer: the test plays the
// desktop's part, starting drags and dropping onto elements.

#include "common/transfer.hpp"
#include "fake_state.hpp"
#include "fake_windows_state.hpp"
#include "vuro/xaml/fake_presentations.hpp"
#include "vuro/xaml/transfer.h"

namespace vuro::xaml::fake {

namespace {

// The record of an element that exists; stops for a null or unknown handle.
TransferState& state_of_live(VuroXamlHandle handle) {
    element_of(handle);
    return *transfer_states().state_for(handle);
}

// As the real layer does: the offered forms become one transfer, which the
// target takes only as the layer would hand it on.
bool drop_offered(VuroXamlHandle target, double x, double y, const OfferedData& offered, bool same_session) {
    const auto state = transfer_states().find(target);
    if (!drag_over_element(target, x, y, drop_format_list(offered), same_session)) return false;
    const auto transfer = drop_transfer(offered);
    if (!transfer || !state->alive || state->drop == nullptr) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(transfer->data());
    return state->drop(target, x, y, bytes, transfer->size(), same_session ? 1 : 0) != 0;
}

}  // namespace

std::optional<std::string> begin_drag(VuroXamlHandle source, double x, double y) {
    const auto state = transfer_states().find(source);
    if (!state) return std::nullopt;
    auto payload = produce_drag(*state, x, y);
    if (!payload) return std::nullopt;
    current_drag_session() = new_session_id();
    return payload->bytes;
}

void end_drag() { current_drag_session().clear(); }

bool drag_over_element(VuroXamlHandle target, double x, double y, const std::string& formats, bool same_session) {
    const auto state = transfer_states().find(target);
    if (!state || !state->alive || state->drag_over == nullptr) return false;
    return state->drag_over(target, x, y, formats.c_str(), same_session ? 1 : 0) != 0;
}

bool drop_on_element(VuroXamlHandle target, double x, double y, const std::string& transfer, bool same_session) {
    OfferedData offered;
    offered.transfer = transfer;
    return drop_offered(target, x, y, offered, same_session);
}

bool drop_text_on_element(VuroXamlHandle target, double x, double y, const std::string& text) {
    OfferedData offered;
    offered.text = text;
    return drop_offered(target, x, y, offered, false);
}

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

void vuro_xaml_drag_source(VuroXamlHandle handle, VuroXamlDragProduce produce, VuroXamlDragRelease release) {
    record("vuro_xaml_drag_source", "{}", ref(handle));
    entry_void("vuro_xaml_drag_source", [&] {
        TransferState& state = state_of_live(handle);
        state.produce = produce;
        state.release = release;
    });
}

void vuro_xaml_drop_target(VuroXamlHandle handle, VuroXamlDragOver drag_over, VuroXamlDrop drop) {
    record("vuro_xaml_drop_target", "{}", ref(handle));
    entry_void("vuro_xaml_drop_target", [&] {
        TransferState& state = state_of_live(handle);
        state.drag_over = drag_over;
        state.drop = drop;
    });
}

}  // extern "C"
