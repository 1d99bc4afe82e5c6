/*
 * Turns catalog keys into text for display and theme roles into colours. The text functions build
 * a message from a key, attach any arguments and resolve it at once, so their strings stay as they
 * are if the locale changes later. The piece text and the colour sources instead hold a function
 * that does the lookup whenever it is called.
 */
#include "catalog/chrome_text.hpp"

#include "pellix/model/tab_helpers.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/localization/localized_message.hpp"

namespace pellix {

std::string chrome_text(std::string_view key) { return vuro::l10n_resolve_text(vuro::piece_l10n_message_new(key)); }

std::string chrome_text_numbers(std::string_view key,
                                std::initializer_list<std::pair<std::string_view, std::int64_t>> numbers) {
    auto message = vuro::piece_l10n_message_new(key);
    // The message is moved in and handed back, so the result must be assigned again before the
    // next argument is added.
    for (const auto& [name, value] : numbers) message = vuro::l10n_message_arg_number(std::move(message), name, value);
    return vuro::l10n_resolve_text(message);
}

std::string chrome_text_string(std::string_view key, std::string_view name, std::string value) {
    return vuro::l10n_resolve_text(
        vuro::l10n_message_arg_string(vuro::piece_l10n_message_new(key), name, std::move(value)));
}

vuro::pieces::PieceText chrome_piece_text(std::string_view key) {
    // The key is copied into a string because the function can run long after the caller's view
    // has expired.
    return vuro::pieces::PieceText::computed([key = std::string(key)] { return chrome_text(key); });
}

std::string chrome_byte_size(std::uint64_t bytes) {
    // 999 stays a whole count of bytes; 1000 is the first value to go through `addr_byte_size`.
    if (bytes < 1000) return chrome_text_numbers("byte_count", {{"n", static_cast<std::int64_t>(bytes)}});
    ByteSize size = addr_byte_size(bytes);
    // A number the catalog reads from a text loses its written zeros ("1.0"
    // would show as "1"), so a size with a decimal has a message of its own.
    const bool tenths = size.number.find('.') != std::string::npos;
    auto message = vuro::piece_l10n_message_new(tenths ? "byte_size_tenths" : "byte_size");
    message = vuro::l10n_message_arg_string(std::move(message), "size", std::move(size.number));
    message = vuro::l10n_message_arg_string(std::move(message), "unit", std::string(size.unit));
    return vuro::l10n_resolve_text(message);
}

vuro::pieces::ColorSource chrome_theme_color(std::uint8_t role) {
    // The role is captured, not the colour, so each call reads the theme as it is then.
    return vuro::pieces::ColorFn([role] { return vuro::app_theme_color(role); });
}

vuro::pieces::ColorSource chrome_light_dark(vuro::Color light, vuro::Color dark) {
    return vuro::pieces::ColorFn([light, dark] { return vuro::app_is_dark() ? dark : light; });
}

}  // namespace pellix
