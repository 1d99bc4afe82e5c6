#include "vuro/app/app_run.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "vuro/app/termination.hpp"
#include "vuro/base/descriptor_table.hpp"
#include "vuro/base/large_blocks.hpp"
#include "vuro/core/capture_readiness.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/prefs/file.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/script/interpreter.hpp"
#include "vuro/script/runner_services.hpp"
#include "vuro/script/server.hpp"
#include "vuro/settings/card_renderer.hpp"
#include "vuro/toolkit/native_element.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/toolkit_run.hpp"
#include "vuro/toolkit/value_controls.hpp"
#include "vuro/toolkit/window_registry.hpp"
#include "vuro/toolkit/window_services.hpp"
#include "vuro/toolkit/xaml_backend.hpp"
#include "vuro/webview/eval.hpp"
#include "vuro/webview/host.h"
#include "vuro/webview/web_view_piece.hpp"
#include "vuro/xaml/shell.h"

namespace vuro {
namespace {

constexpr std::string_view kToolkitName = "winui";

// A browser holds some seventy descriptors by its first page's load end
// (the engine most of them), past the kernel's first table of 64.
constexpr int kDescriptorsAtStart = 256;

// Navigation stacks keep their state in the preferences under "vuro.nav." + key.
class PrefsNavStateStore final : public NavStateStore {
public:
    std::optional<std::string> load(std::string_view key) override { return prefs_file_get(nav_key(key)); }
    void save(std::string_view key, std::string_view value) override { (void)prefs_file_set(nav_key(key), value); }

private:
    static std::string nav_key(std::string_view key) { return "vuro.nav." + std::string(key); }
};

void install_localization(const AppDescription& description) {
    l10n_add_preferred_locales({});
    if (!description.default_locale) return;
    std::vector<CatalogEntry> entries;
    entries.reserve(description.catalogs.size());
    for (const AppCatalog& catalog : description.catalogs) entries.push_back({catalog.locale, catalog.ftl});
    l10n_install_app_catalog(*description.default_locale, entries, [](std::string_view locale) {
        app_set_rtl_for_locale(app_is_rtl_language(locale) ? 1 : 0);
    });
}

// What the automation steps ask of the layers above the core: catalog texts,
// the hosts' pending frames, the input on its way, the main window's drawings
// and its last frame.
void install_automation_services() {
    script::RunnerServices services;
    services.localize = [](std::string_view key, std::span<const script::LocalizedArgument> arguments) {
        LocalizedMessage message = piece_l10n_message_new(key);
        for (const script::LocalizedArgument& argument : arguments) {
            message.args.push_back(
                {argument.name,
                 std::visit([](const auto& value) { return LocalizedArgValue(value); }, argument.value)});
        }
        return untrack([&] { return l10n_resolve_text(message); });
    };
    services.host_frame_pending = [] { return !tk_host_frames_ready(); };
    services.input_mark = [] { return tk_input_mark(); };
    services.input_mark_passed = [](std::uint64_t mark) { return tk_input_mark_passed(mark); };
    services.native_frame_bytes = []() -> std::optional<std::vector<std::uint8_t>> {
        const std::optional<NativeBytesView> view = tk_main_window_view();
        if (!view || view->data == 0) return std::nullopt;
        const auto* data = reinterpret_cast<const std::uint8_t*>(view->data);
        return std::vector<std::uint8_t>(data, data + view->length);
    };
    script::runner_set_services(std::move(services));

    CaptureServices capture;
    capture.drawn_frames = [](bool request) { return tk_main_window_drawn_frames(request); };
    capture.content_offset = []() -> std::optional<CaptureInset> {
        const std::optional<std::pair<double, double>> offset = tk_main_window_content_offset();
        if (!offset) return std::nullopt;
        return CaptureInset{offset->first, offset->second};
    };
    tree_set_capture_services(std::move(capture));
}

AppToolkit toolkit(TkRunEnd& end) {
    return AppToolkit{
        .name = std::string(kToolkitName),
        .post = [](OnceFn<void()> job) { tk_post(std::move(job)); },
        .post_delayed = [](std::uint32_t ms, OnceFn<void()> job) { tk_post_delayed(ms, std::move(job)); },
        .run =
            [&end](AppDescription description, BackendReady ready) {
                app_quit_on_termination_signals();
                end = tk_run(std::move(description),
                             [ready = std::move(ready)](VuroXamlHandle root, double width, double height) mutable {
                                 std::move(ready)(std::make_unique<XamlBackend>(), root, width, height);
                             });
            },
    };
}

}  // namespace

std::span<const RendererRegistration> app_renderer_registrations() {
    static const std::vector<RendererRegistration> registrations = [] {
        std::vector<RendererRegistration> list(tk_value_control_registrations().begin(),
                                               tk_value_control_registrations().end());
        list.push_back(&settings::settings_register_card_renderer);
        list.push_back(&webview::webview_register_renderer);
        return list;
    }();
    return registrations;
}

void app_apply_title(AppDescription& description) {
    if (!description.title_callback) return;
    std::string title;
    (*description.title_callback)(title);
    description.name = std::move(title);
}

void app_end_process(int code) {
    // Preference changes a full disk refused get their last chance.
    (void)prefs_file_write_kept();
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    std::_Exit(code);
}

int app_run(AppDescription description, AppRoot root) {
    // Before the first thread: growing the table later stalled the engine's
    // first page by a grace period of the kernel's.
    reserve_descriptor_table(kDescriptorsAtStart);
    // Page pictures and the engine's frames would otherwise leave their
    // size of heap behind for good.
    large_blocks_map_alone();
    // Whatever the process adds to its environment goes in before its first
    // thread (the automation server's) can read it.
    vuro_xaml_prepare_environment();
    vuro_webview_prepare_environment();
    // The web engine takes its schemes only before the native application exists.
    vuro_webview_register_url_schemes();
    script::script_install(script::script_main_hand_off());
    script::script_install_conformance_host();
    install_automation_services();
    app_register_framework_element_ids();
    tk_renderers_install(tk_renderers_build(app_renderer_registrations()));
    webview::webview_register_eval_service();
    install_localization(description);
    if (!app_nav_state_store_installed()) app_nav_state_store_install(std::make_shared<PrefsNavStateStore>());
    app_apply_title(description);

    TkRunEnd end = TkRunEnd::Quit;
    app_platform_run(std::move(description), toolkit(end), std::move(root));
    tk_main_root_free();
    vuro_webview_end_profiles();
    return end == TkRunEnd::NoWindow ? 1 : 0;
}

}  // namespace vuro
