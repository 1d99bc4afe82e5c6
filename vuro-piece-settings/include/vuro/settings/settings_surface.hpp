// The settings surface: installed once per user-interface thread from the
// application's model, it registers the settings and About windows and the
// "settings", "about" and section routes, and opens sections and sub-pages.
// The surface shows in a window of its own with a sidebar of sections, or as
// a navigation stack when the platform has no such windows. Everything here
// runs on the user-interface thread; the state lives as long as any window,
// route or closure holds it.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/settings/settings_model.hpp"

namespace vuro::settings {

inline constexpr std::string_view kPreferencesWindowId = "vuro.preferences";
inline constexpr std::string_view kAboutWindowId = "vuro.about";
inline constexpr std::string_view kSubPageWindowPrefix = "vuro.settings.";
inline constexpr std::string_view kPagePrefix = "page:";
inline constexpr std::string_view kLogTarget = "vuro_piece_settings";

// An entry of the navigation path: a section id, "page:" and a sub-page
// title, or none for the About page.
using PathEntry = std::optional<std::string>;
using NavigationPath = std::vector<PathEntry>;

struct PreferencesState {
    std::vector<SettingsSection> sections;  // sorted by order, stable
    std::optional<AboutInfo> about;
    PieceText title;
    Signal<std::string> selected_section;    // the sidebar's selection
    Signal<NavigationPath> navigation_path;  // the settings stack's pages
    bool in_navigation = false;
};
using SharedPreferencesState = std::shared_ptr<const PreferencesState>;

// The modules' registered providers, read whole at install, in this order.
void settings_register_providers(std::span<const SettingsProvider* const> providers);
// The providers this thread adds after the registered ones.
void settings_add_thread_provider(const SettingsProvider* provider);

SharedPreferencesState install(Preferences model);
// The installed state; none before install.
SharedPreferencesState settings_installed_state();
// Forgets the installed state, the sub-pages and what was applied, as on a
// new thread; windows and routes registered earlier stay.
void settings_forget_thread_state();

// Shows the surface; false, with a warning, before install.
bool open();
// Shows the section named by the path's first segment ("about" opens About).
bool open_section(std::string_view path);
// Shows a sub-page: pushed onto the stack in navigation mode, else in a
// window "vuro.settings." + title, the title as it reads on opening. A
// later builder of the same title wins.
void open_page(const SharedPreferencesState& state, const PieceText& name, PageBuilder builder);
// The builder last stored for a sub-page title.
std::optional<PageBuilder> settings_page_builder(std::string_view title);
std::string section_title(const PathEntry& entry);
void open_settings_window(const SharedPreferencesState& state);
// The program's entry points: the installed surface's settings window (a
// stop before install), and the settings wherever they show, falling back
// to the windows service's preferences command before install.
void settings_open_window();
bool settings_show();

// The visible sections in state order, asked now.
std::vector<const SettingsSection*> visible_sections(const PreferencesState& state);
const SettingsSection* find_visible_section(const PreferencesState& state, std::string_view id);

// The stored appearance and locale have been applied on this thread, and the
// locale in effect when that happened.
bool settings_preferences_applied();
void settings_mark_preferences_applied();
// The owner of the effects that keep them applied, made under the root owner.
OwnerKey settings_preference_effects_owner();
std::optional<std::string> settings_startup_locale();
void settings_set_startup_locale(std::string code);

}  // namespace vuro::settings
