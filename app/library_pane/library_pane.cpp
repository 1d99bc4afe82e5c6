/*
 * Builds the pane from one small set of signals that its parts share. The picker writes `choice`,
 * an effect copies it into `section`, and from `section` follow the clear button, the search
 * placeholder, the pane's spoken name and the list below. The search field and the lists share
 * `query`, so typed text reaches the shown list without a call between them. The state has to be
 * made first, by `library_pane_state`; the view functions then only read it, apart from the picker
 * and the field, which write their own signals.
 */
#include "library_pane/library_pane.hpp"

#include <utility>

#include "actions/chrome_predicates.hpp"
#include "actions/library_actions.hpp"
#include "catalog/chrome_text.hpp"
#include "catalog/library_ids.hpp"
#include "library/library_loaders.hpp"
#include "library_pane/downloads_view.hpp"
#include "library_pane/library_lists.hpp"
#include "views/chrome_pieces.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/input/picker.hpp"
#include "vuro/pieces/input/text_field.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// The option values are the section numbers themselves: 0, 1 and 2 must go on matching the tests
// in `view_pane_shows_history`, `view_pane_shows_downloads` and `view_library_pane_content`. A new
// section needs a value here and a case there.
vp::PickerPiece section_picker(const LibraryPane& pane) {
    vp::PickerPiece picker;
    picker.options = std::vector<vp::PickerOption>{
        {0, chrome_piece_text("bookmarks")}, {1, chrome_piece_text("history")}, {2, chrome_piece_text("downloads")}};
    picker.selection = pane.choice;
    return picker;
}

// The condition is a function and not a value, so it can be asked again when a signal it reads
// changes. No content is given for the false case.
vp::BoxedPiece piece_shown_while(vuro::SharedFn<bool()> condition, vp::ContentFn content) {
    return vp::box_piece(vp::DynamicContainerPiece{std::move(condition), std::move(content), std::nullopt});
}

vp::BoxedPiece picker_in_header(const LibraryPane& pane) {
    // A drop-down that nothing names reads by its chosen section, which a
    // reader then hears twice; it is named as the button that opens the
    // library is, on the picker itself, since the frames around it reach no
    // reader. The row sees only the outer fill; without it the picker keeps
    // its narrow natural width.
    return vp::box_piece(vp::decorate(section_picker(pane))
                             .semantics([] {
                                 vp::SemanticsSpec spec;
                                 spec.label = chrome_piece_text("show_library");
                                 return spec;
                             })
                             .fill(vp::FillAxis::Horizontal)
                             .padding(8, 12, 0, 12)
                             .fill(vp::FillAxis::Horizontal)
                             .id(kLibraryPaneId));
}

// The buttons of both header layouts, in their order from the start: the section's clear button,
// then Done. The closures hold copies of `browser` and `pane`, because they run after this call
// has returned and its references may be gone.
vp::BoxedPieces header_buttons(const Browser& browser, const LibraryPane& pane) {
    vp::BoxedPieces items;
    items.push_back(piece_shown_while(vuro::SharedFn<bool()>([pane] { return view_pane_shows_history(pane); }),
                                      vp::content_fn([browser] {
                                          return vp::decorate(chrome_button(chrome_piece_text("clear_history_button"),
                                                                            view_command_clear_history_prompt(browser)))
                                              .id(kClearHistoryId);
                                      })));
    // Shares the place of the history button: the two conditions test `section` for different
    // numbers, so at most one of them holds.
    items.push_back(piece_shown_while(
        vuro::SharedFn<bool()>([pane] { return view_pane_shows_downloads(pane); }), vp::content_fn([] {
            return vp::decorate(chrome_button(chrome_piece_text("clear_downloads"),
                                              vuro::SharedFn<void()>([] { downloads_clear(); }), 0, std::nullopt,
                                              vp::FlagFn([] { return downloads_any_finished(); })))
                .id(kClearDownloadsId);
        })));
    // Done stands outside any condition and so shows in every section. It only writes the
    // browser's library value; nothing in the pane is taken down here.
    items.push_back(vp::box_piece(
        vp::decorate(chrome_button(chrome_piece_text("done"),
                                   vuro::SharedFn<void()>([browser] { browser.library_pane.set(kLibraryPaneClosed); })))
            .id(kLibraryDoneId)));
    return items;
}

// The trailing inset mirrors the picker's leading one; without it Done
// touches the sheet's rounded edge.
vp::BoxedPiece header_row(const Browser& browser, const LibraryPane& pane) {
    // The picker goes in first and fills the width that the buttons after it leave free.
    vp::BoxedPieces items;
    items.push_back(picker_in_header(pane));
    for (vp::BoxedPiece& button : header_buttons(browser, pane)) items.push_back(std::move(button));
    return vp::box_piece(
        vp::decorate(vp::HorizontalStack<vp::BoxedPieces>{std::move(items), {}, 8, vuro::StackAlignment::Center})
            .padding(0, 0, 0, 12));
}

// A compact window's sheet is too narrow for the picker beside a clear
// button and Done in the longer languages, which pushed Done past its edge:
// the buttons take a line of their own under the picker, at its end.
vp::BoxedPiece compact_header(const Browser& browser, const LibraryPane& pane) {
    vp::BoxedPieces buttons;
    // The spacer comes before the buttons and takes up the free width, which pushes them to the
    // end of the line.
    buttons.push_back(vp::box_piece(vp::SpacerPiece{}));
    for (vp::BoxedPiece& button : header_buttons(browser, pane)) buttons.push_back(std::move(button));
    vp::BoxedPieces lines;
    lines.push_back(picker_in_header(pane));
    lines.push_back(vp::box_piece(
        vp::decorate(vp::HorizontalStack<vp::BoxedPieces>{std::move(buttons), {}, 8, vuro::StackAlignment::Center})
            .padding(0, 12, 0, 12)));
    return vp::box_piece(vp::VerticalStack<vp::BoxedPieces>{std::move(lines), 8, vuro::StackAlignment::Start});
}

// Each layout is given as a builder, so a window that crosses the compact width gets its header
// built anew. The picker's choice outlives that, since it is kept in the pane's signals and not in
// the header.
vp::BoxedPiece header(const Browser& browser, const LibraryPane& pane) {
    return vp::box_piece(vp::dynamic_container([] { return view_compact_width(); },
                                               [browser, pane] { return compact_header(browser, pane); },
                                               [browser, pane] { return header_row(browser, pane); }));
}

vp::BoxedPiece search_field(const LibraryPane& pane) {
    vp::TextFieldPiece field;
    field.text = pane.query;
    // Computed from `section`, so the placeholder changes with the picker while the field itself
    // stays in place.
    field.placeholder =
        vp::PieceText::computed([section = pane.section] { return view_library_search_placeholder(section.get()); });
    return vp::box_piece(vp::decorate(std::move(field)).padding(0, 12, 0, 12).id(kLibrarySearchId));
}

}  // namespace

// Both `choice` and `section` start on `initial`, so the first run of the effect finds them equal
// and writes nothing. With `initial` 1, the choice is 1, the section is 1, and history shows from
// the start.
LibraryPane library_pane_state(std::uint8_t initial) {
    LibraryPane pane{vuro::signal_new(std::optional<std::uint64_t>(initial)), vuro::signal_new(std::size_t{initial}),
                     vuro::signal_new(std::string()), vuro::signal_new(false)};
    // The picker holds an option's value; the views read the section.
    vuro::reactive_effect_new(
        [choice = pane.choice, section = pane.section] {
            // A picker without a choice counts as 0, the bookmarks.
            const std::size_t chosen = static_cast<std::size_t>(choice.get().value_or(0));
            // The effect must follow `choice` alone; a tracked read of `section` would subscribe
            // it to the signal it writes. The comparison keeps it from writing a section that is
            // already set.
            if (vuro::untrack([&] { return section.get(); }) != chosen) section.set(chosen);
        },
        0);
    library_section_effect(pane.section, pane.query, pane.editing);
    return pane;
}

std::size_t view_library_pane_section(const LibraryPane& pane) { return pane.section.get(); }

bool view_pane_shows_history(const LibraryPane& pane) { return pane.section.get() == 1; }

bool view_pane_shows_downloads(const LibraryPane& pane) { return pane.section.get() == 2; }

// Any number above 1 gives the downloads, so there is a list for every value. Only the bookmarks
// are handed `editing`; the other two lists take no part in it.
vp::BoxedPiece view_library_pane_content(const Browser& browser, const LibraryPane& pane, std::size_t section) {
    if (section == 0) return library_bookmarks_list(browser, pane.query, pane.editing);
    if (section == 1) return library_history_list(browser, pane.query);
    return library_downloads_list(pane.query);
}

vp::BoxedPiece library_pane(Browser browser, std::uint8_t initial) {
    return library_pane_view(std::move(browser), library_pane_state(initial));
}

// Takes the state ready-made, so a caller can hold on to the signals and drive or read the pane
// through them.
vp::BoxedPiece library_pane_view(Browser browser, LibraryPane pane) {
    vp::BoxedPieces parts;
    parts.push_back(header(browser, pane));
    parts.push_back(search_field(pane));
    // The first closure reads the section and the second builds the list for it, so a switch
    // replaces this part while the header and search field stay. The fill gives the list the
    // height left under them.
    parts.push_back(vp::box_piece(
        vp::decorate(
            vp::optional_content(
                [pane] { return std::optional<std::size_t>(view_library_pane_section(pane)); },
                [browser, pane](std::size_t section) { return view_library_pane_content(browser, pane, section); }))
            .fill(vp::FillAxis::Both)));
    // Named by the section it shows, the sheet holding it reads by that name.
    return vp::box_piece(
        vp::decorate(vp::VerticalStack<vp::BoxedPieces>{std::move(parts), 8, vuro::StackAlignment::Start})
            .accessibility_label(
                vp::PieceText::computed([section = pane.section] { return view_library_pane_title(section.get()); }))
            .fill(vp::FillAxis::Both)
            .id(kLibraryPageId));
}

}  // namespace pellix
