// Process-wide facts the clean-exit line reports: the launch record (name,
// version and the monotonic instant of launch) and, when VURO_MEMORY_PROFILE
// is "1", a memory profile sampled once a second by a thread of its own and
// summed up once at exit. Each sits behind its own lock; no operation holds
// both. The profile writes nothing while it runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vuro {

struct LaunchRecord {
    std::string name;  // may be empty
    std::optional<std::string> version;
    std::chrono::steady_clock::time_point launched;
};

// Figures of the successful samples; `last` is absent when the latest failed.
struct MemoryProfile {
    std::optional<std::uint64_t> minimum;
    std::optional<std::uint64_t> maximum;
    std::optional<std::uint64_t> last;
    unsigned __int128 sum = 0;
    std::uint64_t count = 0;
    bool finished = false;
};

// The process's resident memory in bytes (from /proc/self/statm); none when
// it cannot be read.
std::optional<std::uint64_t> app_working_set();

// Starts the memory profile when asked for (at most one sampler per process),
// then replaces the launch record.
void app_record_launch(std::string name, std::optional<std::string> version);
// A copy of the record; none before launch or when its lock is poisoned.
std::optional<LaunchRecord> app_launch_record();

// Takes the final sample once and answers the profile's summary; none when
// the profile is off or its lock is poisoned.
std::optional<std::string> app_memory_profile_finish();

// One sample's bookkeeping, and the summary text of a profile.
void app_memory_profile_add(MemoryProfile& profile, std::optional<std::uint64_t> sample);
std::string app_memory_profile_summary(const MemoryProfile& profile);
// Bytes as decimal megabytes with two decimals ("183.42").
std::string app_megabytes(std::uint64_t bytes);

}  // namespace vuro
