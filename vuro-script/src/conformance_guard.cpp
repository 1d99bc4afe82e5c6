#include "vuro/script/conformance_guard.hpp"

#include <charconv>
#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "vuro/base/panic.hpp"

namespace vuro::script {

struct ConformanceGuard::Timer {
    bool fired = false;
    std::optional<Waker> waker;
};

std::string timeout_seconds_text(double secs) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, secs, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

ConformanceGuard::ConformanceGuard(BoxFuture<TestOutcome> body, std::optional<double> timeout_secs,
                                   DelayedPoster timer)
    : body_(std::move(body)), timeout_secs_(timeout_secs), arm_(std::move(timer)) {}

Poll<TestOutcome> ConformanceGuard::poll(Context& cx) {
    if (timeout_secs_ && !timer_) {
        timer_ = std::make_shared<Timer>();
        const double product = *timeout_secs_ * 1000;
        const auto ms = std::isnan(product) || product <= 0 ? 0u
                        : product >= 4294967295.0        ? 4294967295u
                                                         : static_cast<std::uint32_t>(product);
        auto fire = [timer = timer_] {
            timer->fired = true;
            if (timer->waker) std::exchange(timer->waker, std::nullopt)->wake_by_ref();
        };
        if (arm_) {
            arm_(ms, std::move(fire));
        } else {
            post_delayed(ms, std::move(fire));
        }
    }
    try {
        Poll<TestOutcome> outcome = body_->poll(cx);
        if (outcome.is_ready()) return outcome;
    } catch (const Panic& panic) {
        return TestOutcome(std::unexpected("panicked: " + panic.message()));
    } catch (const std::exception& error) {
        return TestOutcome(std::unexpected(std::string("panicked: ") + error.what()));
    } catch (...) {
        return TestOutcome(std::unexpected(std::string("panicked: a panic with no message")));
    }
    if (timer_) {
        if (timer_->fired)
            return TestOutcome(std::unexpected(fmt::format("timed out after {} s", timeout_seconds_text(*timeout_secs_))));
        timer_->waker = cx.waker();
    }
    return Pending{};
}

}  // namespace vuro::script
