// The web view's entry in the toolkit's renderer list, apart from the rest
// of the piece so that only a program that starts the toolkit links it.
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/renderer_registry.hpp"
#include "vuro/webview/host_callbacks.hpp"
#include "vuro/webview/web_view_piece.hpp"

namespace vuro::webview {

void webview_register_renderer(RendererEntry& entry) {
    entry.kind = kWebViewKind;
    entry.create = [](const AnyBox& props, PackedNode node) {
        // Reports of the views reach their nodes through the toolkit's sink.
        webview_set_report_sink([](VuroCtx ctx, PieceEvent::Named event) { tk_emit_event(ctx, std::move(event)); });
        return webview_renderer_create(props, node);
    };
    entry.update = [](VuroXamlHandle view, const AnyBox& update) { webview_renderer_update(view, update); };
    entry.measure = [](VuroXamlHandle view, std::optional<double> width) {
        const Size size = webview_renderer_measure(view, ProposedSize{width, std::nullopt});
        return std::pair{size.width, size.height};
    };
    entry.destroy = [](VuroXamlHandle view) { webview_renderer_destroy(view); };
}

}  // namespace vuro::webview
