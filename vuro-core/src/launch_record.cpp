/*
 * Keeps the launch record and an optional memory profile, each behind its own process-wide lock.
 * app_record_launch stores the name, version and start time and, if VURO_MEMORY_PROFILE is exactly
 * "1", starts the profile with a detached thread that samples about once a second.
 * app_memory_profile_finish takes a last sample, marks the profile finished, which ends the thread
 * at its next wake-up, and returns the summary.
 */
#include "vuro/core/launch_record.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>
#include <thread>

#include <fmt/format.h>

#include "vuro/base/poison_mutex.hpp"

namespace vuro {

namespace {

PoisonMutex<std::optional<LaunchRecord>>& launch_lock() {
    static auto* lock = new PoisonMutex<std::optional<LaunchRecord>>();  // lives until the process ends
    return *lock;
}

PoisonMutex<std::optional<MemoryProfile>>& profile_lock() {
    // Never destroyed, because the detached sampler may still use the lock while the process
    // exits.
    static auto* lock = new PoisonMutex<std::optional<MemoryProfile>>();
    return *lock;
}

bool profile_requested() {
    const char* value = std::getenv("VURO_MEMORY_PROFILE");
    return value != nullptr && std::string_view(value) == "1";
}

void run_sampler() {
    for (;;) {
        // Sleeps before taking the lock, so that recording and finishing are not held up for the
        // interval.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        auto profile = profile_lock().lock_or_panic("memory profile poisoned");
        if (!*profile || (*profile)->finished) return;
        app_memory_profile_add(**profile, app_working_set());
    }
}

std::string megabytes_or_unknown(std::optional<std::uint64_t> bytes) {
    return bytes ? app_megabytes(*bytes) : std::string("unknown");
}

}  // namespace

std::optional<std::uint64_t> app_working_set() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    // The first two fields of statm are total and resident size, counted in pages: 2500 resident
    // pages of 4096 bytes make 10240000 bytes.
    if (!(statm >> size >> resident)) return std::nullopt;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return std::nullopt;
    return resident * static_cast<std::uint64_t>(page);
}

void app_record_launch(std::string name, std::optional<std::string> version) {
    if (profile_requested()) {
        auto profile = profile_lock().lock_or_panic("memory profile poisoned");
        // A second launch call keeps the running profile and starts no second thread.
        if (!*profile) {
            MemoryProfile first;
            // Sampling before the thread starts covers a run that ends within the first second.
            app_memory_profile_add(first, app_working_set());
            *profile = first;
            std::thread(run_sampler).detach();
        }
    }
    auto record = launch_lock().lock_ignoring_poison();
    // Checked with the lock held; a poisoned record is neither written nor returned.
    if (launch_lock().poisoned()) return;
    *record = LaunchRecord{std::move(name), std::move(version), std::chrono::steady_clock::now()};
}

std::optional<LaunchRecord> app_launch_record() {
    auto record = launch_lock().lock_ignoring_poison();
    if (launch_lock().poisoned()) return std::nullopt;
    return *record;
}

std::optional<std::string> app_memory_profile_finish() {
    auto profile = profile_lock().lock_ignoring_poison();
    if (profile_lock().poisoned() || !*profile) return std::nullopt;
    // Later calls add no sample and so return the same summary.
    if (!(*profile)->finished) {
        app_memory_profile_add(**profile, app_working_set());
        (*profile)->finished = true;
    }
    return app_memory_profile_summary(**profile);
}

void app_memory_profile_add(MemoryProfile& profile, std::optional<std::uint64_t> sample) {
    // A failed reading makes the end value "unknown" but leaves the count, sum, minimum and
    // maximum as they were.
    profile.last = sample;
    if (!sample) return;
    profile.count += 1;
    profile.sum += *sample;
    profile.minimum = profile.minimum ? std::min(*profile.minimum, *sample) : *sample;
    profile.maximum = profile.maximum ? std::max(*profile.maximum, *sample) : *sample;
}

// Megabytes are units of 1e6 bytes: samples of 10000000 and 20000000 give an average of 15.00.
// Without samples the average is "unknown", which also avoids dividing by zero.
std::string app_memory_profile_summary(const MemoryProfile& profile) {
    const std::string average =
        profile.count > 0
            ? fmt::format("{:.2f}", static_cast<double>(profile.sum) / static_cast<double>(profile.count) / 1e6)
            : std::string("unknown");
    return fmt::format("Memory profile: min {} MB, max {} MB, avg {} MB, end {} MB ({} samples; 1s interval)",
                       megabytes_or_unknown(profile.minimum), megabytes_or_unknown(profile.maximum), average,
                       megabytes_or_unknown(profile.last), profile.count);
}

std::string app_megabytes(std::uint64_t bytes) { return fmt::format("{:.2f}", static_cast<double>(bytes) / 1e6); }

}  // namespace vuro
