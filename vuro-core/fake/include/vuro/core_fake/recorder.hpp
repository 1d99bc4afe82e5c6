// What the recording backend's facets share: every call is recorded as one
// line, "tk_op(arg, arg, ...)": handles print as h1, h2 ... in creation order
// (h0 is no handle), node ids as n<index> (with g<generation> appended when
// the generation is not 1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/native_handle.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro {

class FakeRecorder {
public:
    // What was recorded.
    const std::vector<std::string>& calls() const { return calls_; }
    // The recorded lines that start with `op` followed by "(".
    std::vector<std::string> calls_of(std::string_view op) const;
    void clear_calls() { calls_.clear(); }

    // A handle this backend made (or will make next), by its number.
    static VuroXamlHandle handle(std::uintptr_t number);
    static std::string handle_name(VuroXamlHandle handle);
    // A node id as the recorded lines print it.
    static std::string node_name(NodeId id);
    VuroXamlHandle make_handle() { return handle(++last_handle_); }

    // Runs once inside the next recorded call, as a native callback that fires
    // synchronously during a host call.
    OnceFn<void()> during_next_call;
    // Nothing is recorded while set (benchmarks).
    bool quiet = false;

protected:
    ~FakeRecorder() = default;
    void record(std::string line);

private:
    std::vector<std::string> calls_;
    std::uintptr_t last_handle_ = 0;
};

}  // namespace vuro
