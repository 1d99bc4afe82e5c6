/*
 * Builds the blocking settings page as one scrolling column: level heading, status, reload offer,
 * buttons, catalog lists, added lists and options. The builders run once per page, and what
 * changes later is passed as functions or signals that the pieces read themselves. Each switch has
 * its own signal, started from the preferences and then handed to an effect function along with
 * the list's id or the option's flag. The added lists are the one group of rows rebuilt from a
 * preference while the page is open. The optional blocker is copied into each callback that needs
 * it.
 */
#include "settings/filter_list_page.hpp"

#include <utility>

#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "pellix/adblock/lib/catalog.hpp"
#include "pellix/adblock/lib/level_setting.hpp"
#include "pellix/blocking/blocker_slot.hpp"
#include "pellix/blocking/blocking_signals.hpp"
#include "pellix/preferences/blocking.hpp"
#include "pellix/preferences/keys.hpp"
#include "settings/custom_lists.hpp"
#include "settings/filter_list_texts.hpp"
#include "settings/settings_effects.hpp"
#include "views/chrome_pieces.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/pieces/basic/scroll_view.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/input/text_field.hpp"
#include "vuro/pieces/input/toggle.hpp"
#include "vuro/pieces/menus/menu_button.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

constexpr std::uint8_t kCaptionRole = 2;
constexpr std::uint8_t kHeadingStyle = 1;
constexpr std::uint8_t kSectionStyle = 3;
constexpr std::uint8_t kCaptionStyle = 8;
constexpr std::uint8_t kRemoveButtonStyle = 5;

vp::LabelPiece caption(vp::PieceText text) {
    vp::LabelPiece label = chrome_label(std::move(text), kCaptionStyle);
    // Passed as a function, so the theme's colour is looked up when the label asks for it and is
    // not fixed when the page is built.
    label.color = vp::ColorFn([] { return vuro::app_theme_color(kCaptionRole); });
    label.wrap = true;
    return label;
}

// The title is the first child of the same stack, so `spacing` also separates it from the first
// row. Without rows the title still stands alone.
vp::BoxedPiece list_section(std::string_view title_key, double spacing, vp::BoxedPieces rows) {
    vp::BoxedPieces parts;
    parts.push_back(vp::box_piece(chrome_label(chrome_piece_text(title_key), kSectionStyle)));
    for (auto& row : rows) parts.push_back(std::move(row));
    return vp::box_piece(vp::VerticalStack<>{std::move(parts), spacing, vuro::StackAlignment::Start});
}

// Used for both halves of the catalog, which differ only in `regional`. The rows are made with
// `removable` false, so a catalog list gets a switch but no Remove button.
vp::BoxedPiece catalog_section(std::string_view title_key, bool regional, const std::optional<Blocker>& blocker) {
    vp::BoxedPieces rows;
    for (Source& source : library_filter_list_rows(adblock_catalog(), regional)) {
        rows.push_back(library_filter_list_row(std::move(source), false, blocker));
    }
    return list_section(title_key, 8, std::move(rows));
}

vp::PieceMenuItems preset_menu() {
    vp::PieceMenuItems items;
    for (const LevelPresetItem& item : library_level_preset_items(kLevelPresetWords)) {
        // The action captures the word alone, not `item`, which is gone once the loop moves on
        // while the action runs only when the entry is chosen. Choosing it writes that word as the
        // blocking level; nothing on the page is updated from here directly.
        auto entry = vp::piece_menu_item(chrome_piece_text(item.label_key), vuro::MenuAction([word = item.word] {
                                             vuro::prefs_string_set(kPrefBlockingLevel, word);
                                         }));
        // Keyed by the preset's word, so that entries sharing one base id can still be told apart.
        items.push_back(vp::piece_menu_item_set_element_id(
            std::move(entry), vuro::tree_element_id_keyed_str(kRestorePresetId, item.word).text));
    }
    return items;
}

vp::BoxedPiece update_and_restore(const std::optional<Blocker>& blocker) {
    auto update = chrome_button(chrome_piece_text("blocking_update"),
                                vuro::SharedFn<void()>([blocker] { library_blocking_update_action(blocker); }));
    vp::MenuButtonPiece restore;
    restore.button = chrome_button(chrome_piece_text("blocking_restore_preset"), vuro::SharedFn<void()>([] {}));
    // The button was given an empty action just to be built; dropping it leaves the button with
    // none of its own, since a press here is meant for the menu.
    restore.button.action.reset();
    restore.menu = preset_menu();
    return vp::box_piece(vp::hstack(8, vuro::StackAlignment::Center,
                                    vp::decorate(std::move(update)).id(kFilterListsUpdateId),
                                    vp::decorate(std::move(restore)).id(kFilterListsRestoreId)));
}

// The field, its submit and the button share one `address` signal, so both ways of adding read the
// text as it stands at that moment, not as it was when the row was built.
vp::BoxedPiece add_list_row(vuro::Signal<std::string> address, const std::optional<Blocker>& blocker) {
    vp::TextFieldPiece field;
    field.text = address;
    field.placeholder = chrome_piece_text("blocking_add_list_placeholder");
    field.on_submit = view_add_filter_list(address, blocker);
    // The enabled flag is the same test that the action makes again when it runs. Submitting from
    // the field does not pass through the button, so the flag alone would not stop a blank address
    // there.
    auto add = chrome_button(chrome_piece_text("blocking_add_list"), view_add_filter_list(address, blocker), 0,
                             std::nullopt, vp::FlagFn([address] { return library_add_list_enabled(address); }));
    // Named by what it is for: its placeholder is an example address, which a
    // reader would otherwise read as its name.
    return vp::box_piece(vp::hstack(8, vuro::StackAlignment::Center,
                                    vp::decorate(std::move(field))
                                        .accessibility_label(chrome_piece_text("blocking_add_list"))
                                        .fill(vp::FillAxis::Horizontal)
                                        .id(kAddListUrlId),
                                    vp::decorate(std::move(add)).id(kAddListId)));
}

vp::BoxedPiece added_section(const std::optional<Blocker>& blocker) {
    // Created here, outside the content that is rebuilt with the lists, so text being typed is
    // kept when a list is added or removed.
    const auto address = vuro::signal_new(std::string());
    blocking_add_list_done_effect(blocking_signals().add_list_status, address);
    // The first function ties the rows to the stored lists by reading them. Its optional always
    // holds a value, even for no lists, so the content is then a stack without rows. The builder
    // ignores the vector it is handed, as `view_custom_list_rows` reads the lists itself.
    auto lists = vp::optional_content([] { return std::optional<std::vector<Source>>(view_custom_list_items()); },
                                      [blocker](const std::vector<Source>&) { return view_custom_list_rows(blocker); });
    vp::BoxedPieces parts;
    parts.push_back(vp::box_piece(std::move(lists)));
    parts.push_back(add_list_row(address, blocker));
    parts.push_back(vp::box_piece(vp::decorate(caption(vp::PieceText::computed([] {
                                      return library_add_list_status_text();
                                  }))).id(kAddListStatusId)));
    return list_section("blocking_lists_added", 6, std::move(parts));
}

// Both keys are kept as views by the semantics function below, which can run after this call has
// returned, so they must outlive the row; the callers pass string literals.
vp::BoxedPiece option_row(std::string_view title_key, std::string_view caption_key, BlockingFlag flag,
                          const vuro::ElementIdDeclaration& id) {
    // The starting value is read untracked, so building the row does not make the surrounding code
    // depend on the level. The switch knows only this signal, so the effects below must be given
    // the same one to link it to the flag.
    const auto on = vuro::signal_new(vuro::untrack([&] { return blocking_flag_of_level(flag); }));
    blocking_flag_effects(flag, on);
    auto titles = vp::decorate(vp::vstack(2, vuro::StackAlignment::Start, chrome_label(chrome_piece_text(title_key)),
                                          caption(chrome_piece_text(caption_key))))
                      .fill(vp::FillAxis::Horizontal);
    // The switch reads with the caption drawn beside it, as a settings row's does.
    auto toggle = vp::decorate(vp::TogglePiece{on}).id(id).semantics([title_key, caption_key] {
        vp::SemanticsSpec spec;
        spec.label = chrome_piece_text(title_key);
        spec.hint = chrome_piece_text(caption_key);
        return spec;
    });
    return vp::box_piece(vp::hstack(8, vuro::StackAlignment::Center, std::move(titles), std::move(toggle)));
}

}  // namespace

// The id is copied into the action and used again for the element id, so it is not moved. The
// title goes in as a hint, not a label, which leaves the button's own text as its name.
vp::BoxedPiece view_remove_list_button(std::string list_id, std::string list_title) {
    auto remove =
        chrome_button(chrome_piece_text("blocking_remove_list"), view_remove_filter_list(list_id), kRemoveButtonStyle);
    // Every added list has a Remove button: a screen reader, which reads the
    // button alone, tells them apart by the list's title.
    return vp::box_piece(vp::decorate(std::move(remove))
                             .id(vuro::tree_element_id_keyed_str(kRemoveListId, list_id))
                             .semantics([title = std::move(list_title)] {
                                 vp::SemanticsSpec spec;
                                 spec.hint = vp::PieceText(title);
                                 return spec;
                             }));
}

vp::BoxedPiece library_filter_list_row(Source source, bool removable, std::optional<Blocker> blocker) {
    const std::string id = source.id;
    // One function serves both the caption under the title and the switch's hint, so what is seen
    // and what is read aloud come from the same text. It holds copies of the source and the
    // blocker because it is called again after the row is built.
    const auto subtitle = [source, blocker] { return library_filter_list_subtitle(source, blocker); };
    auto titles = vp::decorate(vp::vstack(2, vuro::StackAlignment::Start, chrome_label(vp::PieceText(source.title)),
                                          caption(vp::PieceText::computed(subtitle))))
                      .fill(vp::FillAxis::Horizontal);
    const auto on = vuro::signal_new(vuro::untrack([&] { return prefs_blocking_list_enabled(id); }));
    blocking_list_effects(id, on);
    vp::BoxedPieces parts;
    parts.push_back(vp::box_piece(std::move(titles)));
    // Placed between the titles, which take up the free width, and the switch, so the switch stays
    // last in the row with or without this button.
    if (removable) parts.push_back(view_remove_list_button(id, source.title));
    // Named by the list's title, which a screen reader does not take from the
    // row, and described by its subtitle, as an option's switch is by its
    // caption: going from switch to switch, a reader hears each list's state.
    parts.push_back(vp::box_piece(vp::decorate(vp::TogglePiece{on})
                                      .id(vuro::tree_element_id_keyed_str(kFilterListId, id))
                                      .semantics([title = source.title, subtitle] {
                                          vp::SemanticsSpec spec;
                                          spec.label = vp::PieceText(title);
                                          spec.hint = vp::PieceText::computed(subtitle);
                                          return spec;
                                      })));
    return vp::box_piece(vp::HorizontalStack<>{std::move(parts), {}, 8, vuro::StackAlignment::Center});
}

// Built only while the reload offer stands. The text wraps and takes the free width, leaving the
// button its place at the end of the row.
vp::BoxedPiece view_blocking_reload_offer() {
    vp::LabelPiece offer = chrome_label(chrome_piece_text("blocking_reload_offer"), kCaptionStyle);
    offer.wrap = true;
    auto reload = chrome_button(chrome_piece_text("blocking_reload_page"),
                                vuro::SharedFn<void()>([] { library_reload_offer_accept(); }));
    return vp::box_piece(vp::hstack(8, vuro::StackAlignment::Center,
                                    vp::decorate(std::move(offer)).fill(vp::FillAxis::Horizontal),
                                    vp::decorate(std::move(reload)).id(kFilterListsReloadId)));
}

std::vector<Source> view_custom_list_items() { return prefs_custom_lists_get().added; }

vp::BoxedPiece view_custom_list_rows(std::optional<Blocker> blocker) {
    vp::BoxedPieces rows;
    // The sources are moved into the rows, so this relies on `prefs_custom_lists_peek` returning a
    // copy of its own and not the stored lists. Such a copy lives until the loop ends, as the loop
    // holds on to its member.
    for (Source& source : prefs_custom_lists_peek().added) {
        rows.push_back(library_filter_list_row(std::move(source), true, blocker));
    }
    return vp::box_piece(vp::VerticalStack<>{std::move(rows), 12, vuro::StackAlignment::Start});
}

// The order of the `push_back` calls is the order on screen. Parts stand 16 apart, while each
// section sets its own inner spacing: 8 for the catalog and the options, 6 for the added lists,
// whose rows are 12 apart.
vp::BoxedPiece library_blocking_settings(std::optional<Blocker> blocker) {
    vp::BoxedPieces parts;
    // The page's one heading, under the window's title.
    parts.push_back(vp::box_piece(
        vp::decorate(chrome_label(vp::PieceText::computed([] { return chrome_text(library_current_level_label()); }),
                                  kHeadingStyle))
            .semantics([] { return chrome_heading(1); })));
    parts.push_back(vp::box_piece(vp::decorate(caption(vp::PieceText::computed([blocker] {
                                      return library_blocking_status_text(blocker);
                                  }))).id(kFilterListsStatusId)));
    // The container keeps its place between the status and the buttons, so an offer raised while
    // the page is open appears there without the rest being rebuilt.
    parts.push_back(vp::box_piece(vp::dynamic_container([] { return blocking_signals().reload_offer.get(); },
                                                        [] { return view_blocking_reload_offer(); })));
    parts.push_back(update_and_restore(blocker));
    parts.push_back(vp::box_piece(caption(chrome_piece_text("blocking_lists_caption"))));
    parts.push_back(catalog_section("blocking_lists_general", false, blocker));
    parts.push_back(catalog_section("blocking_lists_regional", true, blocker));
    parts.push_back(added_section(blocker));
    vp::BoxedPieces options;
    options.push_back(option_row("blocking_document_blocking", "blocking_document_blocking_caption",
                                 BlockingFlag::DocumentBlocking, kDocumentBlockingId));
    options.push_back(option_row("blocking_same_site", "blocking_same_site_caption", BlockingFlag::SameSiteBlocking,
                                 kSameSiteBlockingId));
    parts.push_back(list_section("blocking_options", 8, std::move(options)));
    auto column = vp::decorate(vp::VerticalStack<>{std::move(parts), 16, vuro::StackAlignment::Start})
                      .padding_all(16)
                      .fill(vp::FillAxis::Horizontal);
    return vp::box_piece(vp::ScrollView<decltype(column)>{std::move(column), std::nullopt, 0});
}

// The blocker is taken once, on opening. A page opened while there is none keeps the empty value,
// and its update and add buttons do nothing until the page is opened again.
vp::BoxedPiece library_blocking_page_open() { return library_blocking_settings(library_blocker()); }

}  // namespace pellix
