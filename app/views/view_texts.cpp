/*
 * Turns a text key into a localized message, adds at most one named argument, and resolves it at
 * once or inside a closure.
 */
#include "views/view_texts.hpp"

namespace pellix {

std::string view_text(std::string_view key) { return vuro::l10n_resolve_text(vuro::piece_l10n_message_new(key)); }

std::string view_text_with(std::string_view key, std::string_view name, std::string value) {
    return vuro::l10n_resolve_text(
        vuro::l10n_message_arg_string(vuro::piece_l10n_message_new(key), name, std::move(value)));
}

std::string view_text_with(std::string_view key, std::string_view name, std::int64_t value) {
    return vuro::l10n_resolve_text(vuro::l10n_message_arg_number(vuro::piece_l10n_message_new(key), name, value));
}

// The closure owns the message, so it can still be resolved after the caller's own is gone.
vuro::pieces::PieceText view_localized(vuro::LocalizedMessage message) {
    return vuro::pieces::PieceText::computed([message = std::move(message)] { return vuro::l10n_resolve_text(message); });
}

vuro::pieces::PieceText view_localized(std::string_view key) { return view_localized(vuro::piece_l10n_message_new(key)); }

}  // namespace pellix
