/*
 * Installs the app's settings for the current thread and opens them as windows, sidebar sections
 * or stacked pages. install() merges and sorts the sections, picks windowed or navigation mode,
 * stores the shared state and registers the window builders and routes. The opening functions then
 * read that state back: in navigation mode they change its navigation path, in windowed mode its
 * selected section. Sub-pages are found again by title through maps kept per thread. install() has
 * to run first, since without a state open() and open_section() return false and
 * settings_open_window() panics.
 */
#include "vuro/settings/settings_surface.hpp"

#include <algorithm>
#include <map>

#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/startup.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/pieces/navigation/settings_pages.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"
#include "vuro/settings/about_page.hpp"
#include "vuro/settings/build_utilities.hpp"
#include "vuro/settings/section_list.hpp"
#include "vuro/settings/settings_window.hpp"
#include "vuro/spec/app_description.hpp"

namespace vuro::settings {

namespace {

constexpr std::uint8_t kCapabilityWindows = 41;
constexpr std::uint8_t kCapabilityWindowedAbout = 52;
constexpr std::uint8_t kUnsupported = 2;

// State kept apart for each thread. settings_forget_thread_state() resets these fields except
// thread_providers, which stay registered for a later install.
struct ThreadSettings {
    RefCell<std::vector<const SettingsProvider*>> thread_providers;
    RefCell<SharedPreferencesState> installed;
    std::optional<std::string> startup_locale;
    RefCell<std::map<std::string, PageBuilder, std::less<>>> page_builders;
    // A page window's id by the title it shows now, which may be a language
    // other than the one its id was made in.
    RefCell<std::map<std::string, std::string, std::less<>>> page_window_ids;
    bool preferences_applied = false;
    std::optional<OwnerKey> preference_effects;  // a child of the root owner
};

ThreadSettings& thread_settings() {
    thread_local ThreadSettings settings;
    return settings;
}

// Shared by the whole process, unlike the thread's own list, and created on first use, so it can
// be filled during static initialization.
std::vector<const SettingsProvider*>& registered_providers() {
    static std::vector<const SettingsProvider*> providers;
    return providers;
}

bool unsupported(std::uint8_t capability) { return tree_capability_level(capability) == kUnsupported; }

bool listed(const std::vector<const SettingsProvider*>& list, const SettingsProvider* provider) {
    return std::ranges::find(list, provider) != list.end();
}

// Merges the registered, thread and extra providers in that order, keeping the first of equal
// pointers: registered {A, B}, thread {B, C} and extra {A, D} give A, B, C, D. The order matters
// because install() sorts stably. Switching registered providers off leaves out the thread's list
// as well.
std::vector<const SettingsProvider*> collect_providers(const Preferences& model) {
    std::vector<const SettingsProvider*> providers;
    if (!model.registered_providers_off) {
        providers = registered_providers();
        const auto thread = thread_settings().thread_providers.borrow();
        for (const SettingsProvider* provider : *thread)
            if (!listed(providers, provider)) providers.push_back(provider);
    }
    for (const SettingsProvider* provider : model.extra_providers)
        if (!listed(providers, provider)) providers.push_back(provider);
    render_settings_providers_retain(providers, model.excluded_provider_ids);
    return providers;
}

PieceText default_title() {
    return PieceText::computed([] {
        const std::optional<std::string> toolkit = app_toolkit_name();
        const bool desktop_word = toolkit && (*toolkit == "qt" || *toolkit == "gtk");
        return l10n_framework_text(desktop_word ? "vuro_preferences" : "vuro_settings");
    });
}

// Called while a window's content builds: its title is read again whenever
// its text changes (a new language), as the texts inside the window are.
void follow_window_title(SharedFn<std::string()> title) {
    // Captured now, while this window's content builds: the effect can run later, when another
    // root may be the current one.
    const NodeId root = app_current_root();
    effect_apply_on_change_new<std::string>([title] { return title(); },
                                            [root](const std::string& text) { app_window_set_title(root, text); });
}

WindowSpec default_window(std::string title) {
    const AppDescription defaults = spec_app_default();
    WindowSpec spec;
    spec.title = std::move(title);
    spec.width = defaults.window_size.width;
    spec.height = defaults.window_size.height;
    return spec;
}

void open_about_window(const SharedPreferencesState& state) {
    if (!state->about) return;
    WindowSpec spec = default_window(about_window_title(*state->about));
    spec.id = std::string(kAboutWindowId);
    spec.width = 320.0;
    spec.height = 480.0;
    spec.fit_to_content = true;
    spec.owned = 1;  // the main window's own: no second application menu bar
    const bool with_done = unsupported(kCapabilityWindowedAbout);
    app_open_window(std::move(spec), window_content([state, with_done] {
                        follow_window_title([state] { return about_window_title(*state->about); });
                        PieceText title = PieceText::computed([state] { return about_window_title(*state->about); });
                        return about_window_content(std::move(title), state, with_done);
                    }));
}

// Replaces the whole path with one entry, so pages stacked above an earlier section are dropped.
void set_path_to(const SharedPreferencesState& state, std::string_view id) {
    state->navigation_path.set(NavigationPath{std::string(id)});
}

RouteHandler inert_handler() {
    RouteHandler handler;
    handler.open = [](std::string_view) { return false; };
    handler.back = [] { return false; };
    handler.current = [] { return std::string(); };
    handler.push = [](std::string_view) { return false; };
    handler.segments = [] { return std::vector<std::string>(); };
    handler.priority = [] { return std::uint64_t{0}; };
    handler.enabled = [] { return true; };
    return handler;
}

// Without window support in navigation mode, one handler serves both open and push, working on the
// state directly. Otherwise two handlers are registered: the first opens about, settings and
// section paths and takes a push of settings, the second takes a push of a section id. Returning
// false declines a path.
void register_routes(const SharedPreferencesState& state, bool windows_unsupported) {
    if (windows_unsupported && state->in_navigation) {
        RouteHandler handler = inert_handler();
        handler.open = [state](std::string_view path) {
            if (path == "about") {
                open_about_window(state);
                return true;
            }
            if (path == "settings") {
                open_settings_window(state);
                return true;
            }
            // Checked before opening, so an unknown or hidden section opens no window.
            if (find_visible_section(*state, path) == nullptr) return false;
            open_settings_window(state);
            // Must follow the opening, which empties the path when the window was not yet open and
            // would wipe an entry set earlier.
            set_path_to(state, path);
            return true;
        };
        handler.push = [state](std::string_view path) {
            if (find_visible_section(*state, path) == nullptr) return false;
            set_path_to(state, path);
            return true;
        };
        app_nav_register_handler(std::move(handler));
        return;
    }
    RouteHandler first = inert_handler();
    first.open = [state](std::string_view path) {
        if (path == "about") return open_about();
        if (path == "settings") return open_preferences();
        if (find_visible_section(*state, path) == nullptr) return false;
        return open_section(path);
    };
    first.push = [](std::string_view path) { return path == "settings" && open_preferences(); };
    app_nav_register_handler(std::move(first));
    RouteHandler second = inert_handler();
    second.push = [state](std::string_view path) {
        return find_visible_section(*state, path) != nullptr && open_section(path);
    };
    app_nav_register_handler(std::move(second));
}

bool preferences_window_open() { return app_window_find_by_id(kPreferencesWindowId).has_value(); }

}  // namespace

// Adds a loose row. It joins the last group only when that group has neither header nor footer, so
// a row added after a titled group starts a new one: row, row, titled group, row gives three
// groups.
SettingsSection SettingsSection::row(SettingsRow added) && {
    if (groups.empty() || groups.back().header || groups.back().footer) groups.emplace_back();
    groups.back().rows.push_back(std::move(added));
    return std::move(*this);
}

bool section_is_visible(const SettingsSection& section) { return !section.visible || (*section.visible)(); }

AboutInfo AboutInfo::link(LocalizedMessage label, std::string url) && {
    links.emplace_back(localized_text(std::move(label)), std::move(url));
    return std::move(*this);
}

// Replaces the earlier list rather than adding to it. Only the pointers are kept, so the providers
// have to outlive their use by install().
void settings_register_providers(std::span<const SettingsProvider* const> providers) {
    registered_providers().assign(providers.begin(), providers.end());
}

void settings_add_thread_provider(const SettingsProvider* provider) {
    thread_settings().thread_providers.borrow_mut()->push_back(provider);
}

SharedPreferencesState install(Preferences model) {
    std::vector<SettingsSection> sections = std::move(model.sections);
    for (const SettingsProvider* provider : collect_providers(model)) {
        if (provider->prepare != nullptr) provider->prepare();
        SettingsSection built = provider->build();
        built.order = provider->order;
        sections.push_back(std::move(built));
    }
    // Stable, so sections of equal order keep their place: the model's own come first, then the
    // providers' as collected. Orders 0, 10, 0 come out as first, third, second.
    std::ranges::stable_sort(sections, {}, &SettingsSection::order);

    const bool windows_unsupported = unsupported(kCapabilityWindows);
    // Navigation mode is used when asked for, or in Automatic when either window capability is
    // missing; another mode stays windowed.
    const bool in_navigation =
        model.mode == SettingsMode::Navigation ||
        (model.mode == SettingsMode::Automatic && (unsupported(kCapabilityWindowedAbout) || windows_unsupported));

    auto state = std::make_shared<PreferencesState>(PreferencesState{
        .sections = std::move(sections),
        .about = std::move(model.about_info),
        .title = model.title ? std::move(*model.title) : default_title(),
        .selected_section = signal_new_root(std::string()),
        .navigation_path = signal_new_root(NavigationPath{}),
        .in_navigation = in_navigation,
    });
    SharedPreferencesState shared = state;
    // Set before routes and windows are registered, because open_section() and section_title()
    // look the state up here instead of capturing it.
    thread_settings().installed.replace(shared);
    pieces::nav_settings_pages_install(pieces::SettingsPageSource{
        [shared](const PathEntry& route) { return settings_page_for_entry(shared, route); },
        [shared](std::string_view id) { return settings_section_page(shared, id, !shared->in_navigation); }});

    const std::string title = pieces::struct_piece_text_resolve(shared->title);
    const SharedFn<std::string()> live_title(
        [shared] { return pieces::struct_piece_text_resolve_tracked(shared->title); });
    // Windowed mode shows the sidebar, and navigation mode shows the stack in a window. In
    // navigation mode without windows no preferences window is registered, and the routes open the
    // stack themselves.
    if (!in_navigation) {
        WindowSpec spec = default_window(title);
        spec.width = model.window_width;
        spec.height = model.window_height;
        spec.fit_to_content = true;
        register_preferences(std::move(spec), window_content([shared, live_title] {
                                 follow_window_title(live_title);
                                 return settings_sidebar_view(shared);
                             }));
    } else if (!windows_unsupported) {
        register_preferences(default_window(title), window_content([shared, live_title] {
                                 follow_window_title(live_title);
                                 return settings_stack_view(shared, true);
                             }));
    }
    if (shared->about) register_about([shared] { open_about_window(shared); });
    register_routes(shared, windows_unsupported);
    return shared;
}

// Returns a copy of the pointer, so the borrow has ended before the caller goes on. It is null
// until install() runs and again after settings_forget_thread_state().
SharedPreferencesState settings_installed_state() { return *thread_settings().installed.borrow(); }

void settings_forget_thread_state() {
    ThreadSettings& settings = thread_settings();
    settings.installed.replace(nullptr);
    pieces::nav_settings_pages_install(std::nullopt);
    settings.page_builders.borrow_mut()->clear();
    settings.page_window_ids.borrow_mut()->clear();
    settings.startup_locale.reset();
    settings.preferences_applied = false;
    // The field is emptied before the owner is disposed, so settings_preference_effects_owner()
    // makes a new one on the next call.
    if (settings.preference_effects) reactive_owner_dispose(*std::exchange(settings.preference_effects, std::nullopt));
}

bool open() {
    const SharedPreferencesState state = settings_installed_state();
    if (!state) {
        log_warn(kLogTarget, "vuro-piece-settings: open() before Preferences::install()");
        return false;
    }
    if (!state->in_navigation) return open_preferences();
    if (!app_nav_open_path("settings")) open_settings_window(state);
    return true;
}

bool open_section(std::string_view path) {
    const SharedPreferencesState state = settings_installed_state();
    if (!state) return false;
    // Only the first segment counts: general/fonts gives general, and a path without a slash stays
    // whole, as substr then takes everything.
    const std::string_view segment = path.substr(0, path.find('/'));
    if (segment == "about") return open_about();
    if (find_visible_section(*state, segment) == nullptr) return false;
    if (state->in_navigation) {
        const std::optional<std::string> current = app_nav_current_path();
        bool result = true;
        // The slash keeps a path such as settings-old from passing as settings. Opening comes
        // before set_path_to because it may reset the path.
        if (!current || !(*current == "settings" || current->starts_with("settings/"))) result = open();
        set_path_to(state, segment);
        return result;
    }
    // Selected before opening, so the sidebar does not fall back to the first section.
    state->selected_section.set_if_changed(std::string(segment));
    return open_preferences();
}

void open_page(const SharedPreferencesState& state, const PieceText& name, PageBuilder builder) {
    std::string title = pieces::struct_piece_text_resolve(name);
    // Stored first in both modes. In navigation the path carries just the prefix and title, and
    // settings_page_for_entry finds the builder here by that title; opening the title again
    // replaces the builder.
    thread_settings().page_builders.borrow_mut()->insert_or_assign(title, builder);
    if (state->in_navigation) {
        // Appended rather than replaced, so going back returns to the page below.
        state->navigation_path.update([&](NavigationPath& path) { path.push_back(std::string(kPagePrefix) + title); });
        return;
    }
    std::string id = std::string(kSubPageWindowPrefix) + title;
    {
        // If a page opened as Fonts later shows the title Schriften, the map leads Schriften to
        // the id made from Fonts, and that id is used again. The inner block ends the borrow
        // before the window opens and its content writes the map.
        const auto ids = thread_settings().page_window_ids.borrow();
        if (const auto found = ids->find(title); found != ids->end()) id = found->second;
    }
    WindowSpec spec = default_window(title);
    spec.id = id;
    spec.width = 480.0;
    spec.height = 560.0;
    spec.fit_to_content = true;
    spec.owned = 1;
    // The title shown follows the language, as the page's own texts do, and
    // the page opened again under its new title comes back to this window.
    app_open_window(std::move(spec),
                    window_content([name = pieces::struct_piece_text_clone(name), builder, id = std::move(id)] {
                        const NodeId root = app_current_root();
                        effect_apply_on_change_new<std::string>(
                            [name] { return pieces::struct_piece_text_resolve_tracked(name); },
                            [root, id](const std::string& text) {
                                app_window_set_title(root, text);
                                thread_settings().page_window_ids.borrow_mut()->insert_or_assign(text, id);
                            });
                        return builder();
                    }));
}

// Hands out a copy, so the map is no longer borrowed when the builder runs; a builder that calls
// open_page writes to it.
std::optional<PageBuilder> settings_page_builder(std::string_view title) {
    const auto builders = thread_settings().page_builders.borrow();
    const auto found = builders->find(title);
    if (found == builders->end()) return std::nullopt;
    return found->second;
}

// An empty entry stands for About, a prefixed one carries its title, and an id gives its section's
// title. An id with no visible section is shown as it is.
std::string section_title(const PathEntry& entry) {
    if (!entry) return l10n_framework_text("vuro_about");
    if (entry->starts_with(kPagePrefix)) return entry->substr(kPagePrefix.size());
    if (const SharedPreferencesState state = settings_installed_state())
        if (const SettingsSection* section = find_visible_section(*state, *entry))
            return pieces::struct_piece_text_resolve(section->title);
    return *entry;
}

void open_settings_window(const SharedPreferencesState& state) {
    // The path is reset just for a fresh window; asking for one already open keeps the page it
    // shows.
    if (!preferences_window_open()) state->navigation_path.set(NavigationPath{});
    WindowSpec spec = default_window(pieces::struct_piece_text_resolve(state->title));
    spec.id = std::string(kPreferencesWindowId);
    app_open_window(std::move(spec), window_content([state] { return settings_stack_view(state, true); }));
}

void settings_open_window() {
    const SharedPreferencesState state = settings_installed_state();
    if (!state) panic("vuro-piece-settings: open() before Preferences::install()");
    open_settings_window(state);
}

bool settings_show() { return settings_installed_state() ? open() : open_preferences(); }

// The pointers lead into state.sections, so they hold only while the state lives. Visibility is
// asked at the time of the call.
std::vector<const SettingsSection*> visible_sections(const PreferencesState& state) {
    std::vector<const SettingsSection*> visible;
    for (const SettingsSection& section : state.sections)
        if (section_is_visible(section)) visible.push_back(&section);
    return visible;
}

// Hidden sections are passed over, so with a repeated id the first visible one is found; null
// means none.
const SettingsSection* find_visible_section(const PreferencesState& state, std::string_view id) {
    for (const SettingsSection& section : state.sections)
        if (section.id == id && section_is_visible(section)) return &section;
    return nullptr;
}

bool settings_preferences_applied() { return thread_settings().preferences_applied; }
void settings_mark_preferences_applied() { thread_settings().preferences_applied = true; }
// Made on first request as a child of the root owner, so the effects outlast windows and can be
// disposed together.
OwnerKey settings_preference_effects_owner() {
    std::optional<OwnerKey>& owner = thread_settings().preference_effects;
    if (!owner) owner = reactive_owner_new_child(reactive_root_owner());
    return *owner;
}
std::optional<std::string> settings_startup_locale() { return thread_settings().startup_locale; }
void settings_set_startup_locale(std::string code) { thread_settings().startup_locale = std::move(code); }

}  // namespace vuro::settings
