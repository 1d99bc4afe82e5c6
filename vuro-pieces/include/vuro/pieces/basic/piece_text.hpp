// The values a piece is given either fixed or computed: its text, a flag, a
// colour and a number. A computed value is a shared callable that may read
// signals; a piece reads it once, untracked, when it builds, and a binding
// re-reads it tracked afterwards (source_bindings.hpp). Copies of a computed
// value share the one callable.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "vuro/base/callables.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/spec/color.hpp"

namespace vuro::pieces {

using TextFn = SharedFn<std::string()>;

class PieceText {
public:
    PieceText() = default;
    PieceText(std::string text) : value_(std::move(text)) {}    // NOLINT: a literal text reads naturally
    PieceText(const char* text) : value_(std::string(text)) {}  // NOLINT
    PieceText(TextFn fn) : value_(std::move(fn)) {}             // NOLINT

    // A computed text from any callable returning a string.
    template <class F>
    requires std::is_invocable_r_v<std::string, F&>
    static PieceText computed(F&& f) { return PieceText(TextFn(std::forward<F>(f))); }

    bool is_dynamic() const { return std::holds_alternative<TextFn>(value_); }
    const TextFn* callable() const { return std::get_if<TextFn>(&value_); }
    const std::string* owned() const { return std::get_if<std::string>(&value_); }

private:
    std::variant<std::string, TextFn> value_;
};

// A computed text that resolves the message in the current locale; the
// lookup reads the locale, so a binding follows a change of language.
PieceText struct_piece_text_localized(LocalizedMessage message);

// A copy: an owned text is copied, a computed one shares its callable.
PieceText struct_piece_text_clone(const PieceText& text);
// The current text; a computed one is called untracked.
std::string struct_piece_text_resolve(const PieceText& text);

// The current text; a computed one is called directly, so that a running
// effect follows what it reads.
inline std::string struct_piece_text_resolve_tracked(const PieceText& text) {
    if (const TextFn* fn = text.callable()) return (*fn)();
    return *text.owned();
}

using FlagFn = SharedFn<bool()>;
using PieceFlag = std::variant<bool, FlagFn>;
bool piece_flag_read_untracked(const PieceFlag& flag);
// A computed flag read tracked, as bindings read it.
bool piece_flag_read(const PieceFlag& flag);

using ColorFn = SharedFn<Color()>;
// None, a fixed colour, or a computed one.
using PieceColor = std::variant<std::monostate, Color, ColorFn>;

using NumberFn = SharedFn<double()>;
using PieceNumber = std::variant<double, NumberFn>;
double piece_number_read_untracked(const PieceNumber& number);

// Calls `fn` with dependency recording off: what it reads subscribes nothing.
template <class R>
R read_untracked(const SharedFn<R()>& fn) {
    return untrack([&] { return fn(); });
}

}  // namespace vuro::pieces
