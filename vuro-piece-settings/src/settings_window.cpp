/*
 * Builds what the settings windows show: either a sidebar with a page per section or a navigation
 * stack whose pages are named by the state's path. Both views are pieces whose build() runs later,
 * under the owner that will hold their signals and effects, and both mirror a signal of the shared
 * state into a local one and back. Their pages are looked up by id or title when they are asked
 * for, not when the view is made, so a section hidden in between gives an empty page.
 */
#include "vuro/settings/settings_window.hpp"

#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/scroll_view.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/navigation/nav_stack.hpp"
#include "vuro/pieces/navigation/sidebar.hpp"
#include "vuro/reactive/watch.hpp"
#include "vuro/settings/about_page.hpp"
#include "vuro/settings/build_utilities.hpp"
#include "vuro/settings/row_render.hpp"
#include "vuro/settings/section_list.hpp"
#include "vuro/settings/settings_ids.hpp"
#include "vuro/settings/sidebar_symbols.hpp"
#include "vuro/settings/surface_handlers.hpp"

namespace vuro::settings {

namespace {

using pieces::box_piece;
using pieces::BoxedPieces;
using pieces::decorate;

constexpr double kSidebarWidth = 300;

BoxedPiece empty_piece() { return box_piece(pieces::VerticalStack<>{}); }

pieces::LabelPiece styled_label(PieceText text, std::uint8_t style, bool secondary = false) {
    pieces::LabelPiece label{.text = std::move(text)};
    label.style.style = style;
    label.secondary = secondary;
    return label;
}

// The About entry at the top of the stack's root list.
BoxedPiece about_entry(const SharedPreferencesState& state) {
    // Needs state->about to be set; root_list checks that before calling.
    const AboutInfo& about = *state->about;
    BoxedPieces lines;
    lines.push_back(
        box_piece(styled_label(about.name ? pieces::struct_piece_text_clone(*about.name) : PieceText("Pellix"), 6)));
    if (std::optional<std::string> version = about_version_line(about))
        lines.push_back(box_piece(styled_label(std::move(*version), 8, true)));
    BoxedPieces parts;
    if (about.icon) parts.push_back(render_about_icon(*about.icon, 48, 10));
    parts.push_back(box_piece(pieces::VerticalStack<>{.children = std::move(lines), .spacing = 2}));
    parts.push_back(box_piece(pieces::LabelPiece{.text = "\u203A"}));
    return box_piece(decorate(pieces::HorizontalStack<>{.children = std::move(parts), .spacing = 12})
                         .fill(pieces::FillAxis::Horizontal)
                         .on_tap([path = state->navigation_path] { bind_settings_about_open(path); })
                         .id(settings_id(kIdSettingsAbout)));
}

// A single visible section puts its cards straight into the root list, so there is no list of one
// entry to click through; otherwise the sections appear as rows that lead to their pages. About,
// when present, comes first in both cases.
BoxedPiece root_list(const SharedPreferencesState& state) {
    BoxedPieces entries;
    if (state->about) entries.push_back(about_entry(state));
    const std::vector<const SettingsSection*> visible = visible_sections(*state);
    if (visible.size() == 1) {
        for (const SettingsGroup& group : visible.front()->groups)
            if (std::optional<BoxedPiece> card = group_card(state, group)) entries.push_back(std::move(*card));
        if (visible.front()->extra) entries.push_back((*visible.front()->extra)());
    } else {
        entries.push_back(box_piece(GroupPiece{render_settings_section_rows(visible, state->navigation_path)}));
    }
    auto list = decorate(pieces::VerticalStack<>{.children = std::move(entries), .spacing = 12})
                    .padding_all(16)
                    .fill(pieces::FillAxis::Horizontal)
                    .id(settings_id(kIdSettingsRoot));
    return box_piece(pieces::ScrollView<BoxedPiece>{box_piece(std::move(list))});
}

PathEntry path_entry_of(const std::string& route) { return render_nav_path_from_texts({route}).front(); }

// The state's path and the stack's text routes mirror each other, so that
// opening a section or the About page from outside moves the stack and
// going back in the stack shortens the state's path. Both sides write only
// a changed value, so a change settles after one round trip.
void mirror_path(const Signal<NavigationPath>& path, const Signal<std::vector<std::string>>& routes) {
    // If the path is set to general from outside, the routes become {general}; the second effect
    // then computes an equal path, and set_if_changed writes nothing.
    effect_apply_on_change_new<std::vector<std::string>>(
        [path] { return render_collect_ids_or_about(path.get()); },
        [routes](const std::vector<std::string>& texts) { routes.set_if_changed(texts); });
    // The other direction: going back from {general, page} to {general} in the stack shortens the
    // path, and the first effect finds its routes already equal.
    effect_apply_on_change_new<NavigationPath>([routes] { return render_nav_path_from_texts(routes.get()); },
                                               [path](const NavigationPath& entries) { path.set_if_changed(entries); });
}

// The settings stack, built where its owner is known: the routes signal and
// the mirror effects belong to the build's owner.
struct SettingsStack {
    SharedPreferencesState state;
    bool with_done = false;

    NodeId build(NodeId parent) && {
        // Starts from the current path, read untracked, so the stack opens on a section chosen
        // beforehand and the mirror has nothing to correct at first.
        const Signal<std::vector<std::string>> routes =
            signal_new(render_collect_ids_or_about(state->navigation_path.get_untracked()));
        mirror_path(state->navigation_path, routes);
        // Installed before the stack builds, so the button belongs to the
        // bar of the window (or enclosing page) and stays on every page.
        if (with_done) settings_done_item_install(kIdSettingsDone, &render_close_preferences_window);
        pieces::NavStackPiece stack;
        stack.title = pieces::struct_piece_text_clone(state->title);
        stack.routes = routes;
        stack.root = root_list(state);
        // The builder is stored in the stack and can outlive this temporary piece, so it takes its
        // own copy of the state pointer.
        stack.page_builder = [state = state](const std::string& route) {
            return settings_page_for_entry(state, path_entry_of(route));
        };
        stack.route_title = SharedFn<std::string(const std::string&)>(
            [](const std::string& route) { return section_title(path_entry_of(route)); });
        return pieces::render_piece(
            decorate(std::move(stack)).fill(pieces::FillAxis::Both).id(settings_id(kIdSettingsStack)), parent);
    }
};

// A section's row in the window's sidebar.
pieces::SidebarEntry<std::string> section_entry(const SharedPreferencesState& state, const SettingsSection& section) {
    pieces::SidebarEntry<std::string> entry;
    // Relies on a new entry holding a row; std::get throws for another alternative.
    auto& row = std::get<pieces::SidebarRow<std::string>>(entry.value);
    row.id = section.id;
    row.title = pieces::struct_piece_text_clone(section.title);
    if (const auto* name = std::get_if<std::string>(&section.icon)) row.symbol = *name;
    // Keeps the id, not a reference to the section, and looks the section up when the page is
    // built. If it has been hidden by then, an empty piece takes its place.
    row.page = pieces::PageBuilder(
        [state, id = section.id] { return settings_section_page(state, id, true).value_or(empty_piece()); });
    return entry;
}

// The window's sidebar, built where its owner is known: the selection
// signal and its mirror of the state's selected section belong to the
// build's owner.
struct SettingsSidebar {
    SharedPreferencesState state;

    NodeId build(NodeId parent) && {
        const std::vector<const SettingsSection*> visible = visible_sections(*state);
        const Signal<std::string> selected = state->selected_section;
        // The sidebar's selection is optional while the state's is a plain string, so the two are
        // separate signals mirrored both ways.
        const Signal<std::optional<std::string>> selection =
            signal_new(std::optional<std::string>(selected.get_untracked()));
        effect_apply_on_change_new<std::string>(
            [selected] { return selected.get(); },
            [selection](const std::string& id) { selection.set_if_changed(std::optional<std::string>(id)); });
        // Nothing selected keeps the shown section: the window always shows one.
        effect_apply_on_change_new<std::optional<std::string>>([selection] { return selection.get(); },
                                                               [selected](const std::optional<std::string>& id) {
                                                                   // With general shown, a cleared selection leaves
                                                                   // selected at general, while choosing fonts writes
                                                                   // fonts; the effect above then finds the selection
                                                                   // unchanged.
                                                                   if (id && !id->empty()) selected.set_if_changed(*id);
                                                               });
        pieces::SidebarPiece<std::string> sidebar;
        sidebar.title = pieces::struct_piece_text_clone(state->title);
        sidebar.selection = selection;
        sidebar.column_width = kSidebarWidth;
        sidebar.display_style = 0;
        auto builder = decorate(std::move(sidebar));
        for (const SettingsSection* section : visible)
            builder = std::move(builder).entry(section_entry(state, *section));
        sidebar_symbols_install();
        return pieces::render_piece(std::move(builder)
                                        .fill(pieces::FillAxis::Both)
                                        .id(settings_id(kIdPrefsNav))
                                        .sidebar_symbols(join_symbols(render_settings_section_symbols(visible))),
                                    parent);
    }
};

}  // namespace

// Returns nothing for a group with no visible rows, even if it has a header or footer, so callers
// add no empty card. The check is untracked, so it does not subscribe the code building the page
// to the rows' visibility.
std::optional<BoxedPiece> group_card(const SharedPreferencesState& state, const SettingsGroup& group) {
    // A group whose rows are all hidden as the page is built is left out.
    if (untrack([&] { return render_settings_visible_entries(group.rows).empty(); })) return std::nullopt;
    BoxedPieces rows =
        render_settings_entry_pieces(group.rows, [state](const SettingsRow& row) { return row_render(state, row); });
    GroupPiece card{std::move(rows)};
    if (group.header) card.header = pieces::struct_piece_text_clone(*group.header);
    if (group.footer) card.footer = pieces::struct_piece_text_clone(*group.footer);
    return box_piece(std::move(card));
}

// Extra content follows the group cards. The element id is keyed by the section's id, so the
// bodies of two sections can be told apart.
BoxedPiece section_body(const SharedPreferencesState& state, const SettingsSection& section) {
    BoxedPieces parts;
    for (const SettingsGroup& group : section.groups)
        if (std::optional<BoxedPiece> card = group_card(state, group)) parts.push_back(std::move(*card));
    if (section.extra) parts.push_back((*section.extra)());
    // The cards take the page's whole width: their rows lay their title,
    // caption and control out across it.
    return box_piece(decorate(pieces::VerticalStack<>{.children = std::move(parts), .spacing = 16})
                         .fill(pieces::FillAxis::Horizontal)
                         .id(tree_element_id_keyed_str(kIdPrefsGroup, section.id)));
}

// The flavour changes only the padding: 20 for a windowed page, 16 for one in the stack.
BoxedPiece section_page(const SharedPreferencesState& state, const SettingsSection& section, bool window_flavour) {
    auto padded =
        decorate(section_body(state, section)).padding_all(window_flavour ? 20 : 16).fill(pieces::FillAxis::Horizontal);
    return box_piece(pieces::ScrollView<BoxedPiece>{box_piece(std::move(padded))});
}

std::optional<BoxedPiece> settings_section_page(const SharedPreferencesState& state, std::string_view id,
                                                bool window_flavour) {
    const SettingsSection* section = find_visible_section(*state, id);
    if (section == nullptr) return std::nullopt;
    return section_page(state, *section, window_flavour);
}

// The order of the checks decides the meaning: an empty entry is About, a prefixed one a page
// opened by open_page(), and what remains a section id. An entry that matches nothing gives an
// empty piece, so the stack still gets a page to show.
BoxedPiece settings_page_for_entry(const SharedPreferencesState& state, const PathEntry& entry) {
    if (!entry) return about_page(state);
    if (entry->starts_with(kPagePrefix)) {
        // Skips the prefix by its length: what follows is the title under which open_page() stored
        // the builder. The lookup fails once settings_forget_thread_state() has cleared the map.
        const std::optional<PageBuilder> builder =
            settings_page_builder(std::string_view(*entry).substr(kPagePrefix.size()));
        return builder ? (*builder)() : empty_piece();
    }
    if (const SettingsSection* section = find_visible_section(*state, *entry))
        return section_page(state, *section, false);
    return empty_piece();
}

// Only wraps the state; signals and effects are made when build() runs.
BoxedPiece settings_stack_view(SharedPreferencesState state, bool with_done) {
    return box_piece(SettingsStack{std::move(state), with_done});
}

// Picks by the number of visible sections: none gives an empty piece, one gives its page alone
// without a sidebar, and two or more give the sidebar.
BoxedPiece settings_sidebar_view(SharedPreferencesState state) {
    const std::vector<const SettingsSection*> visible = visible_sections(*state);
    if (visible.empty()) return empty_piece();
    if (visible.size() == 1) return section_page(state, *visible.front(), true);
    // Only an empty selection is filled in, so a section chosen by open_section() before the
    // window opened is kept. It is set before the sidebar is built, which reads it for its first
    // selection.
    if (state->selected_section.get_untracked().empty()) state->selected_section.set(visible.front()->id);
    return box_piece(SettingsSidebar{std::move(state)});
}

}  // namespace vuro::settings
