#include "vuro/settings/settings_window.hpp"

#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/scroll_view.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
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
    const AboutInfo& about = *state->about;
    BoxedPieces lines;
    lines.push_back(box_piece(styled_label(about.name ? pieces::struct_piece_text_clone(*about.name) : PieceText("Pellix"), 6)));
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

// The stack's bar: back while a page is pushed, the shown page's title, Done.
BoxedPiece stack_bar(const SharedPreferencesState& state, const NavigationPath& path, bool with_done) {
    BoxedPieces parts;
    if (!path.empty())
        parts.push_back(box_piece(pieces::ButtonPiece{
            .label = "\u2039", .action = SharedFn<void()>([signal = state->navigation_path] {
                signal.update([](NavigationPath& entries) {
                    if (!entries.empty()) entries.pop_back();
                });
            })}));
    PieceText title = path.empty() ? pieces::struct_piece_text_clone(state->title) : PieceText(section_title(path.back()));
    parts.push_back(box_piece(decorate(styled_label(std::move(title), 6)).fill(pieces::FillAxis::Horizontal)));
    if (with_done)
        parts.push_back(box_piece(decorate(pieces::ButtonPiece{
                                               .label = localized_text(piece_l10n_message_new("vuro_settings_done")),
                                               .action = SharedFn<void()>([] { render_close_preferences_window(); })})
                                      .id(settings_id(kIdSettingsDone))));
    return box_piece(decorate(pieces::HorizontalStack<>{.children = std::move(parts), .spacing = 8}).padding_all(8));
}

}  // namespace

std::optional<BoxedPiece> group_card(const SharedPreferencesState& state, const SettingsGroup& group) {
    BoxedPieces rows = render_settings_entry_pieces(
        group.rows, [state](const SettingsRow& row) { return std::optional<BoxedPiece>(row_render(state, row)); });
    if (rows.empty()) return std::nullopt;
    GroupPiece card{std::move(rows)};
    if (group.header) card.header = pieces::struct_piece_text_clone(*group.header);
    if (group.footer) card.footer = pieces::struct_piece_text_clone(*group.footer);
    return box_piece(std::move(card));
}

BoxedPiece section_body(const SharedPreferencesState& state, const SettingsSection& section) {
    BoxedPieces parts;
    for (const SettingsGroup& group : section.groups)
        if (std::optional<BoxedPiece> card = group_card(state, group)) parts.push_back(std::move(*card));
    if (section.extra) parts.push_back((*section.extra)());
    return box_piece(decorate(pieces::VerticalStack<>{.children = std::move(parts), .spacing = 16})
                         .id(tree_element_id_keyed_str(kIdPrefsGroup, section.id)));
}

BoxedPiece section_page(const SharedPreferencesState& state, const SettingsSection& section, bool window_flavour) {
    auto padded = decorate(section_body(state, section))
                      .padding_all(window_flavour ? 20 : 16)
                      .fill(pieces::FillAxis::Horizontal);
    return box_piece(pieces::ScrollView<BoxedPiece>{box_piece(std::move(padded))});
}

BoxedPiece settings_page_for_entry(const SharedPreferencesState& state, const PathEntry& entry) {
    if (!entry) return about_page(state);
    if (entry->starts_with(kPagePrefix)) {
        const std::optional<PageBuilder> builder = settings_page_builder(std::string_view(*entry).substr(kPagePrefix.size()));
        return builder ? (*builder)() : empty_piece();
    }
    if (const SettingsSection* section = find_visible_section(*state, *entry)) return section_page(state, *section, false);
    return empty_piece();
}

BoxedPiece settings_stack_view(SharedPreferencesState state, bool with_done) {
    pieces::OptionalContentPiece<NavigationPath> pages{
        [path = state->navigation_path] { return std::optional<NavigationPath>(path.get()); },
        [state, with_done](const NavigationPath& path) {
            BoxedPieces parts;
            parts.push_back(stack_bar(state, path, with_done));
            parts.push_back(path.empty() ? root_list(state) : settings_page_for_entry(state, path.back()));
            return box_piece(decorate(pieces::VerticalStack<>{.children = std::move(parts)}).fill(pieces::FillAxis::Both));
        }};
    return box_piece(decorate(std::move(pages)).fill(pieces::FillAxis::Both).id(settings_id(kIdSettingsStack)));
}

BoxedPiece settings_sidebar_view(SharedPreferencesState state) {
    const std::vector<const SettingsSection*> visible = visible_sections(*state);
    if (visible.empty()) return empty_piece();
    if (visible.size() == 1) return section_page(state, *visible.front(), true);
    if (state->selected_section.get_untracked().empty()) state->selected_section.set(visible.front()->id);

    BoxedPieces items;
    for (const SettingsSection* section : visible) {
        items.push_back(box_piece(decorate(pieces::ButtonPiece{
                                               .label = pieces::struct_piece_text_clone(section->title),
                                               .action = SharedFn<void()>([selected = state->selected_section,
                                                                           id = section->id] { selected.set_if_changed(id); }),
                                               .highlighted = pieces::FlagFn([selected = state->selected_section,
                                                                              id = section->id] { return selected.get() == id; })})
                                      .fill(pieces::FillAxis::Horizontal)));
    }
    BoxedPiece sidebar = box_piece(decorate(pieces::VerticalStack<>{.children = std::move(items), .spacing = 4})
                                       .padding_all(8)
                                       .fixed_width(kSidebarWidth)
                                       .id(settings_id(kIdPrefsNav)));
    pieces::OptionalContentPiece<std::string> detail{
        [selected = state->selected_section] { return std::optional<std::string>(selected.get()); },
        [state](const std::string& id) {
            const SettingsSection* section = find_visible_section(*state, id);
            return section ? section_page(state, *section, true) : box_piece(pieces::VerticalStack<>{});
        }};
    BoxedPieces halves;
    halves.push_back(sidebar_with_symbols(std::move(sidebar), visible));
    halves.push_back(box_piece(decorate(std::move(detail)).fill(pieces::FillAxis::Both)));
    return box_piece(decorate(pieces::HorizontalStack<>{.children = std::move(halves)}).fill(pieces::FillAxis::Both));
}

}  // namespace vuro::settings
