/*
 * Builds the page for a failed load as one column: title, message, an optional visit-anyway button
 * and Try Again. The error is not read while building; every text and condition holds the tab's
 * error signal and reads it when evaluated. One built page therefore serves successive errors of
 * the same tab. The ids are keyed by the tab's id, so pages of different tabs do not collide.
 */
#include "views/error_page.hpp"

#include <string_view>

#include "actions/commands.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "views/chrome_pieces.hpp"
#include "views/error_notices.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

}  // namespace

vp::BoxedPiece browser_load_error_view(const BrowserTab& tab) {
    // A copy of the signal handle, not of the error, so the functions below see later errors and
    // do not depend on the `tab` reference.
    const auto error = tab.load_error;
    // Title and message each derive the page texts from the signal separately, so neither relies
    // on the other having been evaluated.
    auto title = chrome_label(vp::PieceText::computed([error] { return browser_error_page(error).title; }));
    auto message = chrome_label(vp::PieceText::computed([error] { return browser_error_page(error).message; }));
    // The texts are the page's whole explanation: they wrap in the column rather than end in an ellipsis.
    title.wrap = true;
    message.wrap = true;
    auto retry = chrome_button(chrome_piece_text("try_again"), view_command_retry_load(tab), 2);
    // The condition is tracked: when the error changes from a certificate failure to another kind,
    // the button goes while the rest of the column stays. The second function keeps its own copy
    // of the tab and copies it again for each button built.
    auto visit_anyway = vp::dynamic_container([error] { return view_visit_anyway_visible(error); },
                                              [tab] { return view_visit_anyway_button(tab); });
    auto stack =
        vp::vstack(12, vuro::StackAlignment::Start,
                   vp::decorate(std::move(title))
                       .semantics([] { return chrome_heading(1); })
                       .id(vuro::tree_element_id_keyed_u64(kErrorTitleId, tab.id)),
                   vp::decorate(std::move(message)).id(vuro::tree_element_id_keyed_u64(kErrorMessageId, tab.id)),
                   std::move(visit_anyway),
                   vp::decorate(std::move(retry)).id(vuro::tree_element_id_keyed_u64(kErrorRetryId, tab.id)));
    // The keyboard lands on Try Again as the page turns into this view: a
    // reader entering the group hears what failed before the button.
    return vp::box_piece(vp::decorate(std::move(stack))
                             .semantics([error] {
                                 // The group repeats the visible title as its label and the
                                 // message as its hint. Both are computed from the signal as well,
                                 // so what is read aloud changes together with what is shown.
                                 vp::SemanticsSpec spec = chrome_role(kRoleGroup);
                                 spec.label =
                                     vp::PieceText::computed([error] { return browser_error_page(error).title; });
                                 spec.hint =
                                     vp::PieceText::computed([error] { return browser_error_page(error).message; });
                                 return spec;
                             })
                             .padding_step(vp::SpacingStep::ExtraLarge)
                             .max_width(560)
                             .fill(vp::FillAxis::Both)
                             .background(chrome_theme_color(3))
                             .id(vuro::tree_element_id_keyed_u64(kErrorPageId, tab.id)));
}

}  // namespace pellix
