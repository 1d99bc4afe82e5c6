/*
 * Makes one set of blocking signals per thread, starting with zero counters, no kept lists, no
 * reload offer and an idle add-list field.
 */
#include "pellix/blocking/blocking_signals.hpp"

#include <vuro/base/thread_local.hpp>

namespace pellix {
namespace {

struct SignalsTag {};

BlockingSignals make_signals() {
    // The values are positional and must keep the order of the fields.
    return BlockingSignals{
        vuro::signal_new_root<std::uint64_t>(0),
        vuro::signal_new_root<std::uint64_t>(0),
        vuro::signal_new_root<std::uint64_t>(0),
        vuro::signal_new_root<std::optional<std::string>>(std::nullopt),
        vuro::signal_new_root(false),
        vuro::signal_new_root<AddListStatus>(AddListIdle{}),
    };
}

}  // namespace

const BlockingSignals& blocking_signals() {
    return vuro::ThreadLocal<BlockingSignals, SignalsTag>::get_or_init(&make_signals);
}

}  // namespace pellix
