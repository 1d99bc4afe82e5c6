// Builds one visitor for std::visit from several lambdas.
#pragma once

namespace vuro::detail {

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace vuro::detail
