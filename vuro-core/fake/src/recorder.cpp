/*
 * Keeps the log of recorded calls and the naming of handles, where number 3 becomes h3.
 */
#include "vuro/core_fake/recorder.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "fake_format.hpp"

namespace vuro {

VuroXamlHandle FakeRecorder::handle(std::uintptr_t number) { return reinterpret_cast<VuroXamlHandle>(number); }

std::string FakeRecorder::handle_name(VuroXamlHandle handle) {
    return fmt::format("h{}", reinterpret_cast<std::uintptr_t>(handle));
}

std::string FakeRecorder::node_name(NodeId id) { return detail::node_name(id); }

std::vector<std::string> FakeRecorder::calls_of(std::string_view op) const {
    std::vector<std::string> found;
    // The bracket makes the whole name match: tk_set_drop does not find tk_set_drop_target lines.
    const std::string prefix = std::string(op) + "(";
    for (const std::string& line : calls_)
        if (line.starts_with(prefix)) found.push_back(line);
    return found;
}

void FakeRecorder::record(std::string line) {
    if (!quiet) calls_.push_back(std::move(line));
    // Cleared before it runs, so calls recorded by the hook do not start it again. It runs even
    // when quiet.
    if (auto hook = std::exchange(during_next_call, nullptr)) hook();
}

}  // namespace vuro
