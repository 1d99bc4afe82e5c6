// Passing a failure up: `if (!r) return propagate_error(r);` hands the error
// of `r` to a caller whose own result may carry another value type. The error
// is moved out of a non-const result, copied out of a const one.
#pragma once

#include <expected>
#include <utility>

namespace vuro {

template <class T, class E>
constexpr std::unexpected<E> propagate_error(std::expected<T, E>& failed) {
    return std::unexpected(std::move(failed.error()));
}
template <class T, class E>
constexpr std::unexpected<E> propagate_error(std::expected<T, E>&& failed) {
    return std::unexpected(std::move(failed.error()));
}
template <class T, class E>
constexpr std::unexpected<E> propagate_error(const std::expected<T, E>& failed) {
    return std::unexpected(failed.error());
}

}  // namespace vuro
