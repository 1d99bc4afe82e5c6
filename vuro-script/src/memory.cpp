/*
 * Measures how much memory the process has resident and turns the figure into the reply of a
 * script step. current_working_set takes the measurement, memory_usage_reply_for judges given
 * values against an optional limit without measuring anything itself, and memory_usage_reply joins
 * the two and logs the message. A failed measurement travels through as an empty optional and ends
 * as a failure reply.
 */
#include "vuro/script/memory.hpp"

#include <unistd.h>

#include <cstdio>

#include <fmt/format.h>

#include "vuro/base/log.hpp"

namespace vuro::script {

std::optional<std::uint64_t> current_working_set() {
    std::FILE* file = std::fopen("/proc/self/statm", "re");
    if (!file) return std::nullopt;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    const long page = ::sysconf(_SC_PAGESIZE);
    if (read != 2 || page <= 0) return std::nullopt;
    // statm counts in pages, so the resident figure has to be scaled by the page size to give
    // bytes.
    return static_cast<std::uint64_t>(resident) * static_cast<std::uint64_t>(page);
}

// Rounds to hundredths of a megabyte of 1,000,000 bytes, exact halves going to the even digit:
// 1,005,000 bytes gives 1.00 and 1,015,000 gives 1.02.
std::string decimal_megabytes(std::uint64_t bytes) {
    std::uint64_t hundredths = bytes / 10000;
    const std::uint64_t rest = bytes % 10000;
    if (rest > 5000 || (rest == 5000 && hundredths % 2 == 1)) ++hundredths;
    return fmt::format("{}.{:02}", hundredths / 100, hundredths % 100);
}

StepReply memory_usage_reply_for(std::optional<std::uint64_t> bytes, std::optional<std::uint64_t> limit) {
    const std::string measured =
        bytes ? fmt::format("{} MB ({} bytes)", decimal_megabytes(*bytes), *bytes) : std::string("unavailable");
    std::string message = fmt::format("Memory usage: {} [{}]", measured, kMemoryMetric);
    if (limit) message += fmt::format("; limit {} MB ({} bytes)", decimal_megabytes(*limit), *limit);

    StepReply reply = StepReply::success();
    if (!bytes) {
        reply = StepReply::failure(message + "; cannot measure current app memory", false);
    } else if (limit && *bytes > *limit) {
        reply = StepReply::failure(message + "; exceeds limit", false);
    }
    // The data goes on success and failure replies alike, and all four keys are set even when a
    // figure is missing. memory_usage_reply reads "message" back without a check, so that key must
    // stay.
    JsonValue data = JsonValue::object();
    data.set("bytes", bytes ? JsonValue(*bytes) : JsonValue());
    data.set("limit_bytes", limit ? JsonValue(*limit) : JsonValue());
    data.set("message", JsonValue(message));
    data.set("metric", JsonValue(kMemoryMetric));
    reply.data = std::move(data);
    return reply;
}

StepReply memory_usage_reply(std::optional<std::uint64_t> limit) {
    StepReply reply = memory_usage_reply_for(current_working_set(), limit);
    log_info("vuro_script::memory", "{}", reply.data->find("message")->as_string());
    return reply;
}

}  // namespace vuro::script
