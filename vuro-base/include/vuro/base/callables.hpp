// Callables named by how often they may run. One-shot: OnceFn. Shared and
// re-callable: SharedFn, whose copies share one closure and compare by
// identity (a handler registered twice is two handlers; removing by identity
// removes exactly the one given).
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace vuro {

template <class T>
using Rc = std::shared_ptr<T>;
template <class T>
using Weak = std::weak_ptr<T>;

template <class Sig>
using OnceFn = std::move_only_function<Sig>;

template <class Sig>
class SharedFn;

template <class R, class... Args>
class SharedFn<R(Args...)> {
public:
    SharedFn() = default;
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, SharedFn> && std::is_invocable_r_v<R, F&, Args...>)
        SharedFn(F&& f)  // NOLINT: implicit by design, like a closure literal
        : fn_(std::make_shared<const std::function<R(Args...)>>(std::forward<F>(f))) {}

    R operator()(Args... args) const { return (*fn_)(std::forward<Args>(args)...); }
    explicit operator bool() const { return fn_ != nullptr; }

    bool same_as(const SharedFn& other) const { return fn_ == other.fn_; }
    friend bool operator==(const SharedFn& a, const SharedFn& b) { return a.fn_ == b.fn_; }
    const void* identity() const { return fn_.get(); }
    long use_count() const { return fn_.use_count(); }

private:
    std::shared_ptr<const std::function<R(Args...)>> fn_;
};

}  // namespace vuro
