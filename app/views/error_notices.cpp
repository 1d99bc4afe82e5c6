/*
 * Supplies the red sign-in notice, the visit-anyway button and the test for showing that button.
 * The test is kept apart from the button, so the caller places the button under the condition
 * itself.
 */
#include "views/error_notices.hpp"

#include <utility>

#include "actions/commands.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "views/chrome_pieces.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// Channels are fractions of 1, so 209 of 255 is about 0.82; the last value makes the colour
// opaque.
constexpr vuro::Color kNoticeRed{209.0 / 255.0, 59.0 / 255.0, 46.0 / 255.0, 1};

}  // namespace

vp::BoxedPiece view_sign_in_failed_label() {
    vp::LabelPiece notice = chrome_label(chrome_piece_text("sign_in_failed"), 6);
    notice.color = kNoticeRed;
    return vp::box_piece(vp::decorate(std::move(notice)).id(kSignInFailedId));
}

vp::BoxedPiece view_visit_anyway_button(BrowserTab tab) {
    // Copied out first because `tab` is moved into the command before the id is needed.
    const TabId id = tab.id;
    return vp::box_piece(
        vp::decorate(chrome_button(chrome_piece_text("visit_anyway"), view_command_visit_anyway(std::move(tab))))
            .id(vuro::tree_element_id_keyed_u64(kErrorVisitAnywayId, id)));
}

bool view_visit_anyway_visible(const vuro::Signal<std::optional<LoadError>>& load_error) {
    // No error at all gives false, as does an error of another kind; the check for a value must
    // come first, since `->` needs one.
    return load_error.with([](const std::optional<LoadError>& error) {
        return error.has_value() && error->kind == LoadErrorKind::Certificate;
    });
}

}  // namespace pellix
