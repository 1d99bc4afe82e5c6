/*
 * Connects settings cards to their native XAML element through a table of callbacks: create builds
 * the card from its props, update replaces its two texts, and measure reports its size. A click
 * travels the other way, from native code through card_clicked into a toolkit tap event.
 */
#include "vuro/settings/card_renderer.hpp"

#include <cstdlib>

#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/settings/card_row.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/xaml/settings_cards.h"

namespace vuro::settings {

namespace {

// Called by native code: nothing may unwind into it.
void card_clicked(std::uint64_t context) noexcept {
    // An exception is logged and ends the process here instead of crossing the native frames.
    try {
        tk_emit_event(context, PieceEvent{PieceEvent::Tap{}});
    } catch (...) {
        log_error("vuro_piece_settings", "a settings card click failed");
        std::abort();
    }
}

}  // namespace

// A C string ends at its first NUL, so a text containing one is dropped whole rather than shown
// cut off: "ab", NUL, "cd" gives an empty string.
std::string native_text(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::string();
    return std::string(text);
}

void settings_register_card_renderer(RendererEntry& entry) {
    entry.kind = kCardKind;
    entry.create = [](const AnyBox& props, PackedNode node) {
        const auto* card = props.get<CardProps>();
        // Wrong props stop the program, whereas update ignores a payload that is not CardText.
        if (card == nullptr) panic("vuro renderer: props are not CardProps");
        const std::string title = native_text(card->title);
        const std::string subtitle = native_text(card->subtitle);
        return vuro_settings_xaml_card_new(title.c_str(), subtitle.c_str(), card->glyph, card->clickable ? 1 : 0,
                                           card->critical ? 1 : 0, node, &card_clicked);
    };
    entry.update = [](VuroXamlHandle handle, const AnyBox& update) {
        const auto* texts = update.get<CardText>();
        if (texts == nullptr) return;
        const std::string title = native_text(texts->title);
        const std::string subtitle = native_text(texts->subtitle);
        vuro_settings_xaml_card_set_text(handle, title.c_str(), subtitle.c_str());
    };
    entry.measure = [](VuroXamlHandle handle, std::optional<double> width) {
        double measured_width = 0;
        double measured_height = 0;
        // A width of -1 stands for no given width. A given width is returned unchanged and only
        // the height is taken from the measurement.
        vuro_settings_xaml_card_measure(handle, width.value_or(-1.0), &measured_width, &measured_height);
        return std::pair{width.value_or(measured_width), measured_height};
    };
}

}  // namespace vuro::settings
