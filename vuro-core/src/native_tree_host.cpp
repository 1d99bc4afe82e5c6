/*
 * Assembles the host from its part classes, which work on one node table and one backend.
 */
#include "vuro/core/native_tree_host.hpp"

#include <utility>

namespace vuro {

// NativeHostParts takes over the backend and must be constructed before the other parts, because
// they are handed references to it while they are being built.
NativeTreeHost::NativeTreeHost(std::unique_ptr<ToolkitBackend> backend, VuroXamlHandle root_handle, double width,
                               double height)
    : NativeHostParts(std::move(backend), root_handle, width, height),
      NativeNodes(table, *NativeHostParts::backend),
      NativeLayout(table, *NativeHostParts::backend),
      NativeWindows(table, *NativeHostParts::backend),
      NativeSemantics(table, *NativeHostParts::backend, *NativeHostParts::backend),
      NativeMenus(table, *NativeHostParts::backend, element_id_set()),
      NativeCollections(table, *this, *NativeHostParts::backend, *NativeHostParts::backend),
      NativePlatform(*NativeHostParts::backend, &table) {}

NativeTreeHost::~NativeTreeHost() = default;

}  // namespace vuro
