// How much memory the application uses, as drivers see it: the resident set
// of the process, reported under the metric name "working_set". Megabytes in
// messages are decimal (1,000,000 bytes) with two decimals, rounded from the
// exact byte count.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vuro/script_protocol/step_reply.hpp"

namespace vuro::script {

inline constexpr std::string_view kMemoryMetric = "working_set";

// The resident bytes of this process, or nothing when they cannot be read.
std::optional<std::uint64_t> current_working_set();

// "123.46" for 123456789 bytes; halfway cases go to the even digit.
std::string decimal_megabytes(std::uint64_t bytes);

// The memory_usage reply for a measurement: "data" holds bytes, limit_bytes,
// message and metric; it fails when nothing was measured or the measurement
// is above the limit (equal passes).
StepReply memory_usage_reply_for(std::optional<std::uint64_t> bytes, std::optional<std::uint64_t> limit);

// Measures now, logs the message and answers memory_usage_reply_for.
StepReply memory_usage_reply(std::optional<std::uint64_t> limit);

}  // namespace vuro::script
