/*
 * Builds the pieces around the settings rows: the section list with its icons, the rows that
 * appear and vanish, the About icon and links, and the Done item that closes a window. It also
 * filters providers and rows, and turns a navigation path into texts and back. The lists passed
 * around as pointers do not own what they point to, so the sections, rows and providers must
 * outlive them.
 */
#include "vuro/settings/section_list.hpp"

#include <algorithm>

#include "vuro/core/windows.hpp"
#include "vuro/pieces/basic/image.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/settings/settings_ids.hpp"
#include "vuro/settings/surface_handlers.hpp"
#include "vuro/spec/image_source.hpp"
#include "vuro/spec/symbols.hpp"
#include "vuro/toolkit/symbol_glyphs.hpp"

namespace vuro::settings {

namespace {

using pieces::box_piece;
using pieces::decorate;

pieces::LabelPiece text_label(const PieceText& text, std::uint8_t style, bool secondary) {
    pieces::LabelPiece label{.text = pieces::struct_piece_text_clone(text)};
    label.style.style = style;
    label.secondary = secondary;
    return label;
}

BoxedPiece title_block(const SettingsSection& section) {
    // Without a subtitle the title stands alone, with no stack around it.
    if (!section.subtitle) return box_piece(text_label(section.title, 6, false));
    pieces::BoxedPieces lines;
    lines.push_back(box_piece(text_label(section.title, 6, false)));
    lines.push_back(box_piece(text_label(*section.subtitle, 8, true)));
    return box_piece(pieces::VerticalStack<>{.children = std::move(lines), .spacing = 2});
}

// Does nothing when no window with this id is found, so closing twice does no harm.
void close_window(std::string_view id) {
    if (const std::optional<NodeId> root = app_window_find_by_id(id)) app_window_request_close(*root);
}

}  // namespace

// Filters the list in place and keeps the order. A hidden provider is dropped by its id first,
// without being asked whether it is available.
void render_settings_providers_retain(std::vector<const SettingsProvider*>& providers,
                                      const std::vector<std::string>& hidden_ids) {
    std::erase_if(providers, [&](const SettingsProvider* provider) {
        return std::ranges::find(hidden_ids, provider->id) != hidden_ids.end() || !provider->available();
    });
}

// Gives the rows visible at the moment of the call, as pointers into `rows`; they dangle if that
// vector grows or goes away. Unlike `render_settings_entry_pieces`, it does not follow later
// changes.
std::vector<const SettingsRow*> render_settings_visible_entries(const std::vector<SettingsRow>& rows) {
    std::vector<const SettingsRow*> visible;
    for (const SettingsRow& row : rows)
        if (row_is_visible(row)) visible.push_back(&row);
    return visible;
}

pieces::BoxedPieces render_settings_entry_pieces(const std::vector<SettingsRow>& rows,
                                                 const SharedFn<BoxedPiece(const SettingsRow&)>& build) {
    pieces::BoxedPieces built;
    for (const SettingsRow& row : rows) {
        // A row without a condition is built once, here; the others are built by their container
        // when the condition holds.
        if (!row.visible) {
            built.push_back(build(row));
            continue;
        }
        // A conditional row comes and goes with its condition while the page
        // is open: choosing "Custom" in a picker shows the field it needs at
        // once. The rows live as long as the builder's state, which the
        // closure keeps.
        built.push_back(
            box_piece(pieces::dynamic_container(*row.visible, [build, row = &row] { return build(*row); })));
    }
    return built;
}

pieces::BoxedPieces render_settings_section_rows(const std::vector<const SettingsSection*>& sections,
                                                 Signal<NavigationPath> path) {
    pieces::BoxedPieces rows;
    for (const SettingsSection* section : sections) {
        pieces::BoxedPieces parts;
        parts.push_back(render_settings_section_icon(section->icon, 24));
        parts.push_back(title_block(*section));
        parts.push_back(box_piece(pieces::LabelPiece{.text = "\u203A"}));
        auto row = decorate(pieces::HorizontalStack<>{.children = std::move(parts), .spacing = 12})
                       .fill(pieces::FillAxis::Horizontal)
                       .on_tap([path, id = section->id] { bind_settings_section_open(path, id); })
                       .id(tree_element_id_keyed_str(kIdPrefsGroup, section->id));
        rows.push_back(box_piece(std::move(row)));
    }
    return rows;
}

// Returns one entry per section, in the same order, so an entry's position matches its section. A
// section without an icon, or with a code that has no path data, gets an empty string and is not
// skipped.
std::vector<std::string> render_settings_section_symbols(const std::vector<const SettingsSection*>& sections) {
    std::vector<std::string> symbols;
    for (const SettingsSection* section : sections) {
        std::string entry;
        if (const auto* code = std::get_if<std::uint8_t>(&section->icon))
            if (const std::optional<std::string_view> path = spec_symbol_path_data(*code)) entry = *path;
        // The sidebar's list shows no symbol names of its own: a named
        // symbol goes as its icon-font glyph.
        if (const auto* name = std::get_if<std::string>(&section->icon)) entry = tk_icon_glyph(*name);
        symbols.push_back(std::move(entry));
    }
    return symbols;
}

BoxedPiece render_settings_section_icon(const SectionIcon& icon, double side) {
    if (const auto* code = std::get_if<std::uint8_t>(&icon)) {
        // A code without a drawing falls through to the blank at the end.
        if (std::optional<std::string> svg = spec_symbol_svg(*code)) {
            pieces::ImagePiece image;
            image.source = spec_image_source_shared(std::move(*svg));
            return box_piece(decorate(std::move(image)).fixed_size(side, side));
        }
    }
    if (const auto* name = std::get_if<std::string>(&icon))
        return box_piece(decorate(pieces::symbol_image(*name)).fixed_size(side, side));
    // The blank takes the same square as an icon, so the titles of sections without one stay lined
    // up with the rest.
    return box_piece(decorate(pieces::VerticalStack<>{}).fixed_size(side, side));
}

BoxedPiece render_about_icon(const std::string& name, double side, double radius) {
    pieces::ImagePiece image;
    image.source = {ImageSource::Named{name}};
    return box_piece(decorate(std::move(image)).fixed_size(side, side).corner_radius(radius));
}

// Numbers the link ids from `first`, so a caller can carry on from links placed earlier: three
// links with `first` at 2 get 2, 3 and 4. The number goes with the position, so reordering the
// links moves their ids.
pieces::BoxedPieces render_about_link_rows(const std::vector<std::pair<PieceText, std::string>>& links,
                                           std::uint64_t first) {
    pieces::BoxedPieces rows;
    std::uint64_t position = first;
    for (const auto& [label, url] : links) {
        pieces::LinkPiece link{text_label(label, 6, false), url};
        rows.push_back(box_piece(decorate(std::move(link)).id(tree_element_id_keyed_u64(kIdAboutLink, position++))));
    }
    return rows;
}

// The item has a title but no action yet; `settings_done_item_install` adds it.
pieces::NavItem render_settings_done_item(std::string element_id, LocalizedMessage title) {
    pieces::NavItem item = pieces::piece_toolbar_item_new(std::move(element_id), {pieces::NavItemControl::Plain{}});
    item.title = localized_text(std::move(title));
    return item;
}

void settings_done_item_install(const ElementIdDeclaration& id, void (*close)()) {
    pieces::NavItem done = render_settings_done_item(std::string(id.id), piece_l10n_message_new("vuro_settings_done"));
    // A plain function pointer is all this keeps, so the item can outlive the code that installed
    // it.
    done.action = SharedFn<void()>([close] { close(); });
    std::vector<pieces::NavItem> items;
    items.push_back(std::move(done));
    pieces::piece_toolbar_install(std::nullopt, std::move(items));
}

void render_close_about_window() { close_window(kAboutWindowId); }
void render_close_preferences_window() { close_window(kPreferencesWindowId); }

// The About page is an empty entry in the path and the word "about" in the texts: "privacy" then
// "about" becomes an entry holding "privacy" and an empty one. The word is therefore reserved; a
// section with that id would come back as the About page.
NavigationPath render_nav_path_from_texts(const std::vector<std::string>& texts) {
    NavigationPath path;
    for (const std::string& text : texts) path.push_back(text == "about" ? PathEntry{} : PathEntry{text});
    return path;
}

// The reverse of `render_nav_path_from_texts`: an empty entry is written as "about", so a path
// saved as texts can be rebuilt in the same order.
std::vector<std::string> render_collect_ids_or_about(const NavigationPath& path) {
    std::vector<std::string> texts;
    for (const PathEntry& entry : path) texts.push_back(entry.value_or("about"));
    return texts;
}

}  // namespace vuro::settings
