// Value sources made from signals, for pieces that take a computed value:
// each reads its signal tracked, so a binding that calls it follows the
// signal, and stops with the disposed-read message once the signal is gone.
#pragma once

#include <string>
#include <utility>

#include "vuro/base/callables.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

inline SharedFn<bool()> piece_bool_signal_source(Signal<bool> signal) {
    return [signal] { return signal.get(); };
}

// The text of `text` mapped through `map`.
template <class T>
SharedFn<T()> struct_text_map_source(Signal<std::string> text, SharedFn<T(const std::string&)> map) {
    return [text, map = std::move(map)] { return map(text.get()); };
}

}  // namespace vuro::pieces
