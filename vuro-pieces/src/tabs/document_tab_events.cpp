/*
 * Applies the named events of a document strip to its model: new, move and close. Other events are
 * ignored, as are moves and closes for an id the model does not hold.
 */
#include "vuro/pieces/tabs/document_tab_events.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vuro::pieces {

namespace {

// A finite, non-negative index truncated toward zero; beyond the largest
// index it saturates (and so lands last).
std::optional<std::uint64_t> move_index(double number) {
    // Negatives are refused before truncation, so -0.5 gives no index rather than 0, while 2.9
    // gives 2.
    if (!std::isfinite(number) || number < 0) return std::nullopt;
    constexpr double kLimit = 18446744073709551616.0;  // 2^64
    // Casting a double of 2^64 or more to the integer type would be undefined.
    if (number >= kLimit) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(number);
}

}  // namespace

void document_tab_event(const DocumentTabEvents& events, const PieceEvent& event) {
    const auto* named = event.get<PieceEvent::Named>();
    if (named == nullptr) return;
    if (named->name == "vuro:tab-new") {
        if (events.on_new) (*events.on_new)();
    } else if (named->name == "vuro:tab-move") {
        if (!build_id_list_signal_contains(events.model, named->text)) return;
        if (const auto index = move_index(named->number)) build_id_list_signal_move(events.model, named->text, *index);
    } else if (named->name == "vuro:tab-close") {
        if (!build_id_list_signal_contains(events.model, named->text)) return;
        // As with the tab's own close button, a handler takes the place of the removal.
        if (events.on_close)
            (*events.on_close)(named->text);
        else
            build_id_list_signal_remove(events.model, named->text);
    }
}

}  // namespace vuro::pieces
