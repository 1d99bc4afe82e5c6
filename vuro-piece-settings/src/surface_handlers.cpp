/*
 * Opens settings destinations and runs card actions. Sections and About only append to the
 * navigation path signal, a section by its id and About as nullopt; opening a page, copying and
 * tapping act at once.
 */
#include "vuro/settings/surface_handlers.hpp"

#include "vuro/toolkit/window_services.hpp"

namespace vuro::settings {

void bind_settings_section_open(const Signal<NavigationPath>& path, const std::string& id) {
    path.update([&](NavigationPath& entries) { entries.push_back(id); });
}

void bind_settings_about_open(const Signal<NavigationPath>& path) {
    path.update([](NavigationPath& entries) { entries.push_back(std::nullopt); });
}

void bind_settings_page_open(const SharedPreferencesState& state, const PieceText& name, const PageBuilder& builder) {
    open_page(state, name, builder);
}

// Resolves the text when called and drops the clipboard call's result.
void bind_settings_copy_value(const PieceText& value) {
    (void)tk_clipboard_set_text(pieces::struct_piece_text_resolve(value));
}

void bind_settings_card_tap(const SharedFn<void()>& action) { action(); }

}  // namespace vuro::settings
