/*
 * Builds the settings model from nested values: small helpers make rows, rows form groups, groups
 * form sections, and library_settings_model installs the whole. Building is not free of side
 * effects, because each picker creates a selected-index signal and two watchers, so the reactive
 * owner that is current during the build matters. Titles and captions are passed as message keys
 * and become live texts. The actions that clear history and website data look up their browser
 * when they run, not when the model is built.
 */
#include "settings/settings_model.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <variant>
#include <vector>

#include "actions/library_actions.hpp"
#include "browser/history_clearing.hpp"
#include "catalog/chrome_ids.hpp"
#include "library/library_queries.hpp"
#include "library/library_tasks.hpp"
#include "pellix/blocking/blocker_slot.hpp"
#include "pellix/blocking/blocking_signals.hpp"
#include "pellix/model/search_engine.hpp"
#include "pellix/model/user_agent.hpp"
#include "pellix/preferences/keys.hpp"
#include "settings/custom_lists.hpp"
#include "settings/filter_list_page.hpp"
#include "settings/filter_list_texts.hpp"
#include "settings/settings_browser.hpp"
#include "settings/settings_effects.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/settings/general_section.hpp"
#include "vuro/settings/settings_ids.hpp"
#include "vuro/settings/settings_surface.hpp"

namespace pellix {
namespace {

namespace vs = vuro::settings;
using vuro::pieces::PieceText;

// Each name is written in its own language and bypasses the catalog, so it reads the same in every
// interface language. The array size has to follow the entries: too small does not compile, too
// large leaves empty pairs at the end that would be offered as languages.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kLanguages = {{
    {"ar", "العربية"},
    {"de", "Deutsch"},
    {"en", "English"},
    {"es", "Español"},
    {"fr", "Français"},
    {"hi", "हिन्दी"},
    {"id", "Bahasa Indonesia"},
    {"it", "Italiano"},
    {"ja", "日本語"},
    {"ko", "한국어"},
    {"pt-BR", "Português (Brasil)"},
    {"ru", "Русский"},
    {"zh-CN", "简体中文"},
}};

// Percentages, stored in the zoom preference as these plain numbers; zoom_choices adds the sign
// for the label.
constexpr std::array<std::int64_t, 11> kZoomSteps = {50, 75, 85, 100, 115, 125, 150, 175, 200, 250, 300};

vuro::LocalizedMessage message(std::string_view key) { return vuro::piece_l10n_message_new(key); }
PieceText live(std::string_view key) { return vs::localized_text(message(key)); }

// The preference's key is part of the id, so renaming a key also changes the element id of its
// row.
vuro::ElementId pref_id(std::string_view key) { return vuro::tree_element_id_keyed_str(vs::kIdPref, key); }

// A label from the catalog is read again when the language changes, as the
// row's own title is; a preset's own name is a fixed text.
struct Choice {
    std::string value;
    PieceText label;
};

// Splits the choices into labels for the row and values for the binding. The two lists must keep
// the same order and length, since the selected index is all that connects them: index 2 shows
// labels[2] and stores values[2]. `unknown` is an index into the same order.
vs::SettingsRow text_picker(const vuro::PrefKey<std::string>& key, std::string_view title, std::vector<Choice> choices,
                            std::size_t unknown = 0) {
    std::vector<std::string> values;
    std::vector<PieceText> labels;
    for (Choice& choice : choices) {
        values.push_back(std::move(choice.value));
        labels.emplace_back(std::move(choice.label));
    }
    vs::SettingsRow row;
    row.kind =
        vs::SettingsChoice{std::move(labels), settings_string_choice_row(key, std::move(values), unknown), false};
    row.title = live(title);
    row.element_id = pref_id(key.key);
    return row;
}

// Works as text_picker does but has no `unknown`: a stored number that matches no choice starts
// the row at the first one, so the order of the choices decides what is shown then.
vs::SettingsRow number_picker(const vuro::PrefKey<std::int64_t>& key, std::string_view title,
                              std::vector<std::pair<std::int64_t, PieceText>> choices) {
    std::vector<std::int64_t> values;
    std::vector<PieceText> labels;
    for (auto& [value, label] : choices) {
        values.push_back(value);
        labels.emplace_back(std::move(label));
    }
    vs::SettingsRow row;
    row.kind = vs::SettingsChoice{std::move(labels), settings_number_choice_row(key, std::move(values)), false};
    row.title = live(title);
    row.element_id = pref_id(key.key);
    return row;
}

// The row comes ready bound to its preference and only the placeholder is put in afterwards.
// std::get throws if the row holds another kind, so this relies on pref_text_row giving a text
// field.
vs::SettingsRow text_row(const vuro::PrefKey<std::string>& key, std::string_view title, PieceText placeholder) {
    vs::SettingsRow row = vs::pref_text_row(key, message(title));
    std::get<vs::SettingsTextField>(row.kind).placeholder = std::move(placeholder);
    return row;
}

vs::SettingsRow toggle(const vuro::PrefKey<bool>& key, std::string_view title) {
    return vs::pref_toggle_row(key, message(title));
}

vs::SettingsRow with_caption(vs::SettingsRow row, std::string_view caption) {
    return std::move(row).with_subtitle(live(caption));
}

// The condition keeps a reference to the key and a view of the value, not copies, so both must
// outlive the row; the calls below pass preference constants and string literals. It reads the
// preference's signal, so picking "custom" in a picker, which stores that word, is enough to bring
// the row up.
vs::SettingsRow row_shown_while(vs::SettingsRow row, const vuro::PrefKey<std::string>& key, std::string_view value) {
    return std::move(row).with_visible(
        vuro::SharedFn<bool()>([&key, value] { return vuro::prefs_string_signal(key).get() == value; }));
}

// The element id keeps the address of `id`, so the declaration has to outlive the row. Pass one of
// the constants, not a temporary.
vs::SettingsRow action(std::string_view title, vuro::SharedFn<void()> run, const vuro::ElementIdDeclaration& id) {
    return vs::row_with_element_id(vs::action_row(message(title), std::move(run)),
                                   vuro::ElementId{std::string(id.id), &id});
}

// Makes a plain action row and then changes it in place; std::get throws unless the row holds a
// SettingsAction. `confirm` and `confirm_button` are message keys like the title, not finished
// texts.
vs::SettingsRow destructive(std::string_view title, vuro::SharedFn<void()> run, std::string_view confirm,
                            std::string_view confirm_button, const vuro::ElementIdDeclaration& id) {
    vs::SettingsRow row = action(title, std::move(run), id);
    auto& act = std::get<vs::SettingsAction>(row.kind);
    act.confirm_message = live(confirm);
    act.confirm_label = live(confirm_button);
    act.critical = true;
    return row;
}

// A preset's id is what gets stored, and its name is shown as it is. The word "custom" must equal
// the one search_section gives to row_shown_while, or the template field would stay hidden.
std::vector<Choice> engine_choices() {
    std::vector<Choice> choices;
    for (const EnginePreset& preset : addr_engine_presets()) {
        choices.push_back({std::string(preset.id), std::string(preset.name)});
    }
    choices.push_back({"custom", live("search_custom")});
    return choices;
}

// "default" has to stay first: text_picker is called without `unknown` for this list, so a stored
// value that matches nothing shows index 0. The last entry borrows the search picker's label for
// "custom".
std::vector<Choice> user_agent_choices() {
    std::vector<Choice> choices{{"default", live("user_agent_default")}};
    for (const UserAgentPreset& preset : addr_user_agent_preset_table()) {
        choices.push_back({std::string(preset.id), std::string(preset.display_name)});
    }
    choices.push_back({"engine", live("user_agent_engine")});
    choices.push_back({"custom", live("search_custom")});
    return choices;
}

// Each step gives its number and a fixed label, so 115 becomes the pair 115 and "115%".
std::vector<std::pair<std::int64_t, PieceText>> zoom_choices() {
    std::vector<std::pair<std::int64_t, PieceText>> choices;
    for (const std::int64_t step : kZoomSteps) choices.emplace_back(step, std::to_string(step) + "%");
    return choices;
}

vs::SettingsSection settings_section(std::string id, std::string_view title, std::string symbol) {
    vs::SettingsSection made;
    made.id = std::move(id);
    made.title = live(title);
    made.icon = std::move(symbol);
    return made;
}

// The header is a message key; with nullopt the group's header is left as it was made.
vs::SettingsGroup group(std::optional<std::string_view> header, std::vector<vs::SettingsRow> rows) {
    vs::SettingsGroup made;
    if (header) made.header = live(*header);
    made.rows = std::move(rows);
    return made;
}

vs::SettingsSection search_section() {
    vs::SettingsSection made = settings_section("search", "settings_search", "search");
    // The template has a preference of its own, so it stays stored while another engine is chosen
    // and its row is hidden, and it is there again when "custom" is picked.
    made.groups.push_back(group(
        std::nullopt,
        {text_picker(kPrefSearchEngine, "search_engine", engine_choices()),
         row_shown_while(
             with_caption(text_row(kPrefSearchCustom, "search_custom_template", live("search_custom_placeholder")),
                          "search_custom_caption"),
             kPrefSearchEngine, "custom"),
         with_caption(toggle(kPrefSearchSuggestions, "search_suggestions"), "search_suggestions_caption"),
         with_caption(toggle(kPrefSearchLibrary, "library_suggestions"), "library_suggestions_caption")}));
    return made;
}

vs::SettingsSection browsing_section() {
    vs::SettingsSection made = settings_section("browsing", "settings_browsing", "tab_group");
    made.groups.push_back(group(std::nullopt, {text_row(kPrefHome, "home_page", live("home_page_placeholder")),
                                               toggle(kPrefStartFrequent, "show_frequent")}));
    // The close-tabs choices count days, in line with their labels: 1 for a day, 7 for a week, 30
    // for a month, and 0 for closing by hand. As 0 comes first, it is also what an unmatched
    // stored number shows.
    made.groups.push_back(
        group("settings_tabs", {toggle(kPrefTabsRestore, "restore_tabs"),
                                with_caption(toggle(kPrefAddressTop, "address_at_top"), "address_at_top_caption"),
                                toggle(kPrefLinksBackground, "open_links_background"),
                                number_picker(kPrefTabsCloseAfter, "close_tabs",
                                              {{0, live("close_tabs_manually")},
                                               {1, live("close_tabs_day")},
                                               {7, live("close_tabs_week")},
                                               {30, live("close_tabs_month")}})}));
    made.groups.push_back(group("settings_address_bar",
                                {toggle(kPrefAddressFull, "full_address"),
                                 with_caption(toggle(kPrefHttpsUpgrade, "upgrade_https"), "upgrade_https_caption"),
                                 number_picker(kPrefZoom, "page_zoom", zoom_choices())}));
    // The custom user agent follows the pattern of the search template: its own preference, shown
    // only while the picker holds "custom". Its placeholder is a fixed string and not a catalog
    // text.
    made.groups.push_back(group(
        "settings_websites",
        {with_caption(text_picker(kPrefUserAgent, "user_agent", user_agent_choices()), "user_agent_caption"),
         row_shown_while(text_row(kPrefUserAgentCustom, "user_agent_custom", PieceText(std::string("Mozilla/5.0 …"))),
                         kPrefUserAgent, "custom")}));
    return made;
}

// With no browser in scope and none named for the thread, this does nothing and the history stays.
void clear_history_everything() {
    if (const auto browser = settings_browser()) view_clear_history_since(*browser, HistoryClearPeriod::Everything);
}

void clear_website_data() {
    // view_clear_website_data returns a callable, and the second pair of parentheses runs it;
    // without them it would be made and dropped, and no data cleared.
    if (const auto browser = settings_browser()) view_clear_website_data (*browser)();
}

// Needs no browser, unlike the two functions above: the edit goes to the library, and the spawned
// task takes over its reply.
void clear_bookmarks() {
    auto reply = library_edit_submit([](ModelContainer& c) { return library_clear_bookmarks(c); });
    vuro::app_spawn_local(settings_clear_bookmarks_task(std::move(reply)));
}

vs::SettingsSection privacy_section() {
    vs::SettingsSection made = settings_section("privacy", "settings_privacy", "lock");
    // Reading an unknown stored level, the blocker applies Light; the picker
    // shows what is applied rather than its first choice.
    constexpr std::size_t kLightChoice = 1;
    // kLightChoice is the position of "light" in this list, so a choice put in before it, or a new
    // order, needs that constant changed as well.
    vs::SettingsRow level = with_caption(text_picker(kPrefBlockingLevel, "blocking_level",
                                                     {{"off", live("blocking_off")},
                                                      {"light", live("blocking_light")},
                                                      {"strong", live("blocking_strong")},
                                                      {"aggressive", live("blocking_aggressive")},
                                                      {"custom", live("blocking_custom")}},
                                                     kLightChoice),
                                         "blocking_caption");
    // The page is made inside the lambda, so building the model does not build the filter-list
    // page.
    vs::SettingsRow lists = vs::row_with_element_id(
        vs::page_row(message("blocking_filter_lists"), vs::PageBuilder([] { return library_blocking_page_open(); })),
        vuro::ElementId{std::string(kFilterListsRowId.id), &kFilterListsRowId});
    // The title is computed, and library_blocker() is called in each evaluation and not captured
    // once, so a blocker that appears after the model was installed is picked up the next time the
    // text is computed.
    vs::SettingsRow status;
    status.kind = vs::SettingsNote{};
    status.title = PieceText::computed([] { return library_blocking_status_text(library_blocker()); });
    status.element_id = vuro::ElementId{std::string(kBlockingStatusId.id), &kBlockingStatusId};
    // The row is always part of the model and follows the reload_offer signal through its
    // visibility, so the groups need no rebuilding when an offer comes or goes.
    vs::SettingsRow reload =
        with_caption(action("blocking_reload_page", vuro::SharedFn<void()>([] { library_reload_offer_accept(); }),
                            kBlockingReloadId),
                     "blocking_reload_offer")
            .with_visible(vuro::SharedFn<bool()>([] { return blocking_signals().reload_offer.get(); }));
    // view_update_filter_lists() is called once, here, and the callable it returns becomes the
    // row's action.
    vs::SettingsRow update = action("blocking_update", view_update_filter_lists(), kBlockingUpdateId);
    made.groups.push_back(group(
        "blocking", {std::move(level), std::move(lists), std::move(status), std::move(reload), std::move(update)}));
    // The three handlers are plain functions that capture nothing, so the model does not hold on
    // to a browser for its long life.
    made.groups.push_back(
        group(std::nullopt,
              {destructive("clear_history", vuro::SharedFn<void()>(clear_history_everything), "clear_history_confirm",
                           "clear_history", kClearHistoryAllId),
               with_caption(destructive("clear_website_data", vuro::SharedFn<void()>(clear_website_data),
                                        "clear_website_data_confirm", "clear_website_data", kClearWebsiteDataId),
                            "clear_website_data_caption"),
               destructive("clear_bookmarks", vuro::SharedFn<void()>(clear_bookmarks), "clear_bookmarks_confirm",
                           "clear_bookmarks", kClearBookmarksId)}));
    return made;
}

// Version and build are literals, not derived from anything in this function, so they have to be
// edited here when they change.
vs::AboutInfo about_info() {
    vs::AboutInfo info = vs::AboutInfo{}
                             .link(message("vuro_about_website"), "https://pellix.org/")
                             .link(message("vuro_about_source"), "https://git.pellix.org/pellix");
    info.version = "2.0.0";
    info.build = "244";
    info.tagline = live("about_tagline");
    info.copyright = live("about_copyright");
    info.privacy = "https://pellix.org/privacy";
    return info;
}

}  // namespace

// The span points at a constant with static storage, so callers may keep it for as long as the
// program runs.
std::span<const std::pair<std::string_view, std::string_view>> library_settings_languages() { return kLanguages; }

vs::Preferences library_settings_model_build() {
    vs::LanguageList languages;
    // Filled from the table that library_settings_languages also returns, so both agree in content
    // and order.
    for (const auto& [code, name] : kLanguages) languages.emplace_back(code, name);
    vs::Preferences model;
    // Beside the 240-px section list, a page of 480-px cards: each row keeps
    // its control on its title's line (at 560 px most controls dropped under
    // their text). A narrower screen narrows the window to fit.
    model.window_width = 760.0;
    model.about_info = about_info();
    model.sections.push_back(vs::general_section(languages));
    model.sections.push_back(search_section());
    model.sections.push_back(browsing_section());
    model.sections.push_back(privacy_section());
    return model;
}

// To be called once: each call builds another model, and with it another set of bindings that stay
// under the root owner.
void library_settings_model() {
    // The pickers' bindings live as long as the model, which outlives any window.
    vuro::with_owner(vuro::reactive_root_owner(), [] { (void)vs::install(library_settings_model_build()); });
}

}  // namespace pellix
