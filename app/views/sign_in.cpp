/*
 * Builds the user name and password sheet for one sign-in prompt. The prompt's id is read once
 * while building, and both the submit action and the cleanup use it, so a later prompt is not
 * touched by this sheet. The typed text lives in two signals made anew for each sheet.
 */
#include "views/sign_in.hpp"

#include <utility>

#include "browser/sign_in_prompts.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "views/chrome_pieces.hpp"
#include "views/error_notices.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/input/text_field.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {

namespace vp = vuro::pieces;

vp::BoxedPiece browser_sign_in_dialog(const Browser& browser) {
    const auto user = vuro::signal_new(std::string());
    const auto password = vuro::signal_new(std::string());
    // Read untracked, so a newer request does not make this builder run again. Without a request
    // the host is empty and no failure label is shown.
    const auto request = browser.sign_in_request.get_untracked();
    const std::string host = request ? request->host : std::string();
    const bool show_failure = request && request->failures != 0;

    const std::uint64_t id = signin_current_prompt_id();
    // Taking the responder removes it from the pending prompts, so it can be answered only once.
    // If it has already been taken for this id, there is nothing left to dismiss.
    vuro::on_cleanup(vuro::reactive_current_owner(), [id] {
        if (auto responder = signin_pending_take(id)) std::move(*responder).dismiss();
    });

    auto submit =
        vuro::SharedFn<void()>([browser, id, user, password] { browser_sign_in_submit(browser, id, user, password); });
    // Cancel answers nothing itself: it clears the sheet, and the prompt is dismissed by the
    // cleanup above when the sheet's owner goes.
    auto cancel = vuro::SharedFn<void()>([browser] { browser.sheet.set(0); });

    vp::BoxedPieces rows;
    rows.push_back(vp::box_piece(chrome_label(chrome_piece_text("sign_in_title"), 6)));
    rows.push_back(vp::box_piece(vp::decorate(chrome_label(vp::PieceText::computed([host] {
                                     return chrome_text_string("sign_in_message", "host", host);
                                 }))).id(kSignInMessageId)));
    if (show_failure) rows.push_back(view_sign_in_failed_label());
    vp::TextFieldPiece user_field;
    user_field.text = user;
    user_field.placeholder = chrome_piece_text("user_name");
    rows.push_back(vp::box_piece(vp::decorate(std::move(user_field)).id(kSignInUserId)));
    vp::TextFieldPiece password_field;
    password_field.text = password;
    password_field.placeholder = chrome_piece_text("password");
    password_field.secure = true;
    // Submitting from the password field runs the same closure as the sign-in button; the user
    // name field has no such handler.
    password_field.on_submit = submit;
    rows.push_back(vp::box_piece(vp::decorate(std::move(password_field)).id(kSignInPasswordId)));
    auto buttons = vp::hstack(12, vuro::StackAlignment::Center,
                              vp::decorate(chrome_button(chrome_piece_text("cancel"), cancel)).id(kSignInCancelId),
                              vp::decorate(chrome_button(chrome_piece_text("sign_in"), submit, 2)).id(kSignInSubmitId));
    rows.push_back(vp::box_piece(vp::decorate(std::move(buttons)).align(5)));

    return vp::box_piece(vp::decorate(vp::VerticalStack<>{std::move(rows), 12, vuro::StackAlignment::Start})
                             .padding_step(vp::SpacingStep::Large)
                             .fill(vp::FillAxis::Horizontal)
                             .align(1)
                             .id(kSignInPageId));
}

}  // namespace pellix
