#include "vuro/settings/about_page.hpp"

#include "vuro/core/windows.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/scroll_view.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/navigation/nav_stack.hpp"
#include "vuro/settings/build_utilities.hpp"
#include "vuro/settings/row_render.hpp"
#include "vuro/settings/section_list.hpp"
#include "vuro/settings/settings_ids.hpp"

namespace vuro::settings {

namespace {

using pieces::box_piece;
using pieces::BoxedPieces;
using pieces::decorate;
using pieces::struct_piece_text_resolve;

// Shared look of the page's texts: centred by alignment 1, with the style number chosen by the
// caller. Changing the alignment here shifts every label made through it except the privacy link,
// which sets its own.
pieces::LabelPiece about_label(std::string text, std::uint8_t style, bool secondary = false) {
    pieces::LabelPiece label{.text = std::move(text)};
    label.style.style = style;
    label.secondary = secondary;
    label.alignment = 1;
    return label;
}

// Stacks icon, name, version and tagline in that order. Only the name is certain to appear, since
// it has a fallback; each of the others is added only when it has a value.
BoxedPiece header(const AboutInfo& about) {
    BoxedPieces lines;
    if (about.icon) lines.push_back(render_about_icon(*about.icon, 96, 20));
    pieces::LabelPiece name = about_label(about.name ? struct_piece_text_resolve(*about.name) : "Pellix", 2);
    name.weight = 6;
    lines.push_back(box_piece(decorate(std::move(name)).heading(1).id(settings_id(kIdAboutName))));
    if (std::optional<std::string> version = about_version_line(about))
        lines.push_back(
            box_piece(decorate(about_label(std::move(*version), 6, true)).id(settings_id(kIdAboutVersion))));
    if (about.tagline) {
        // The window is narrow: a longer language's tagline goes on in a
        // second line rather than ending in an ellipsis.
        pieces::LabelPiece tagline = about_label(struct_piece_text_resolve(*about.tagline), 6);
        tagline.wrap = true;
        lines.push_back(box_piece(decorate(std::move(tagline)).id(settings_id(kIdAboutTagline))));
    }
    // As wide as the page, so its lines stand centred in the window.
    return box_piece(decorate(pieces::VerticalStack<>{
                                  .children = std::move(lines), .spacing = 6, .alignment = StackAlignment::Center})
                         .fill(pieces::FillAxis::Horizontal));
}

// Puts the privacy link after the application's own links. With neither, the result is none, so
// the page does not show an empty card.
std::optional<BoxedPiece> links_card(const AboutInfo& about) {
    BoxedPieces links = render_about_link_rows(about.links, 0);
    if (about.privacy) {
        pieces::LinkPiece privacy{about_label(l10n_framework_text("vuro_about_privacy"), 6), *about.privacy};
        // Undoes the centring that about_label applied.
        privacy.label.alignment = 0;
        links.push_back(box_piece(decorate(std::move(privacy)).id(settings_id(kIdAboutPrivacy))));
    }
    if (links.empty()) return std::nullopt;
    return box_piece(GroupPiece{std::move(links)});
}

// Each text becomes a row that opens a sub-page, which is why the state is needed here. The
// licenses text is built selectable, the acknowledgements text is not.
std::optional<BoxedPiece> pages_card(const SharedPreferencesState& state, const AboutInfo& about) {
    BoxedPieces rows;
    if (about.acknowledgements)
        rows.push_back(
            row_render(state, about_text_page_row(piece_l10n_message_new("vuro_about_acknowledgements"),
                                                  struct_piece_text_resolve(*about.acknowledgements), false)));
    if (about.licenses)
        rows.push_back(row_render(state, about_text_page_row(piece_l10n_message_new("vuro_about_licenses"),
                                                             struct_piece_text_resolve(*about.licenses), true)));
    if (rows.empty()) return std::nullopt;
    return box_piece(GroupPiece{std::move(rows)});
}

// The About page at the root of a navigation stack of its own, with Done in
// the bar; the stack's path lives as long as the content's owner.
struct AboutSheet {
    PieceText title;
    SharedPreferencesState state;

    // Consumes the sheet, since the title is moved into the stack. The Done item is installed
    // during the build because it goes to the toolbar scope and owner current at that moment.
    NodeId build(NodeId parent) && {
        settings_done_item_install(kIdAboutDone, &render_close_about_window);
        pieces::NavStackPiece stack;
        stack.title = std::move(title);
        // The path starts empty, so the stack opens on its root, the About page.
        stack.routes = signal_new(std::vector<std::string>());
        stack.root = about_page(state);
        return pieces::render_piece(decorate(std::move(stack)).fill(pieces::FillAxis::Both), parent);
    }
};

}  // namespace

// With version "2.0.0" and build "244" the line is the localized version text followed by "
// (244)". An absent or empty build adds no brackets, and without any version there is no line at
// all, even if a build is set.
std::optional<std::string> about_version_line(const AboutInfo& about) {
    std::optional<std::string> version = about.version;
    // AboutInfo starts with a version filled in, so the running application's description is asked
    // only when the model has cleared that field.
    if (!version)
        if (const std::optional<AppDescription> running = app_description_get()) version = running->version;
    if (!version) return std::nullopt;
    std::string line =
        l10n_resolve_text(l10n_message_arg_string(piece_l10n_message_new("vuro_about_version"), "version", *version));
    if (about.build && !about.build->empty()) line += " (" + *about.build + ")";
    return line;
}

// Without an About description the result is an empty stack rather than a failure, so callers need
// not check first.
BoxedPiece about_page(const SharedPreferencesState& state) {
    if (!state->about) return box_piece(pieces::VerticalStack<>{});
    const AboutInfo& about = *state->about;
    // Two conditions must hold: the closure is present and it returns a piece. A closure that
    // answers none falls through to the standard page.
    if (about.custom_page)
        if (std::optional<BoxedPiece> custom = (*about.custom_page)()) return std::move(*custom);
    BoxedPieces parts;
    parts.push_back(header(about));
    if (std::optional<BoxedPiece> links = links_card(about)) parts.push_back(std::move(*links));
    if (std::optional<BoxedPiece> pages = pages_card(state, about)) parts.push_back(std::move(*pages));
    if (about.copyright)
        parts.push_back(box_piece(decorate(about_label(struct_piece_text_resolve(*about.copyright), 8, true))
                                      .id(settings_id(kIdAboutCopyright))));
    auto page = decorate(pieces::VerticalStack<>{.children = std::move(parts), .spacing = 16})
                    .padding_all(20)
                    .fill(pieces::FillAxis::Horizontal)
                    .id(settings_id(kIdAboutPage));
    return box_piece(pieces::ScrollView<BoxedPiece>{box_piece(std::move(page))});
}

// The name is read once, at the call, so the returned string does not follow a later locale
// change.
std::string about_window_title(const AboutInfo& about) {
    const std::string name = about.name ? struct_piece_text_resolve(*about.name) : "Pellix";
    return l10n_resolve_text(l10n_message_arg_string(piece_l10n_message_new("vuro_about_app"), "app", name));
}

// Without Done the bare page is returned and the title goes unused; only the sheet shows it.
BoxedPiece about_window_content(PieceText window_title, const SharedPreferencesState& state, bool with_done) {
    if (!with_done) return about_page(state);
    return box_piece(AboutSheet{std::move(window_title), state});
}

// The closure owns its copy of the text, so the page can be built again after the AboutInfo is
// gone.
SettingsRow about_text_page_row(LocalizedMessage title, std::string text, bool selectable) {
    return page_row(std::move(title), [text = std::move(text), selectable] { return padded_label(text, selectable); });
}

}  // namespace vuro::settings
