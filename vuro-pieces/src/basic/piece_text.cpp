/*
 * Reads values that are either fixed or computed by a function. The untracked readers go through
 * read_untracked, while piece_flag_read calls the function directly, so an effect around it
 * follows what it reads.
 */
#include "vuro/pieces/basic/piece_text.hpp"

#include <utility>

#include "vuro/base/overloaded.hpp"

namespace vuro::pieces {

PieceText struct_piece_text_localized(LocalizedMessage message) {
    // The message itself is captured and resolved on each read, not once here.
    return PieceText::computed([message = std::move(message)] { return l10n_resolve_text(message); });
}

PieceText struct_piece_text_clone(const PieceText& text) { return text; }

std::string struct_piece_text_resolve(const PieceText& text) {
    if (const TextFn* fn = text.callable()) return read_untracked(*fn);
    return *text.owned();
}

bool piece_flag_read(const PieceFlag& flag) {
    if (const auto* fn = std::get_if<FlagFn>(&flag)) return (*fn)();
    return std::get<bool>(flag);
}

bool piece_flag_read_untracked(const PieceFlag& flag) {
    return std::visit(Overloaded{[](bool fixed) { return fixed; }, [](const FlagFn& fn) { return read_untracked(fn); }},
                      flag);
}

double piece_number_read_untracked(const PieceNumber& number) {
    return std::visit(
        Overloaded{[](double fixed) { return fixed; }, [](const NumberFn& fn) { return read_untracked(fn); }}, number);
}

}  // namespace vuro::pieces
