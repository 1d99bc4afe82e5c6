// A visitor made of lambdas, one per alternative: `std::visit(Overloaded{...}, v)`.
#pragma once

namespace vuro {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace vuro
