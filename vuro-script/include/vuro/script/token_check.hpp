// The script server's token check. The comparison takes the same time
// whatever the texts hold, so a driver cannot learn a token byte by byte from
// reply times; failed checks are paced so that guessing stays slow.
#pragma once

#include <chrono>
#include <string_view>

namespace vuro::script {

// Equal only with the same length and the same bytes; the time depends on the
// lengths alone.
bool tokens_equal(std::string_view given, std::string_view expected);

// Paces failed token checks: a few failures pass at once, then every further
// failure waits, one more second each time up to a limit. A success starts
// over.
class FailedTokenPacer {
public:
    using Duration = std::chrono::steady_clock::duration;

    static constexpr int kFreeFailures = 3;
    static constexpr std::chrono::seconds kStep{1};
    static constexpr std::chrono::seconds kMaxDelay{5};

    // The pause before answering this failure.
    Duration on_failure();
    void on_success() { failures_ = 0; }

private:
    int failures_ = 0;
};

}  // namespace vuro::script
