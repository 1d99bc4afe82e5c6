/*
 * Writes a warning when a walk over tree rows is cut by a parent cycle, with the key as sixteen
 * hex digits.
 */
#include "vuro/pieces/structure/row_store.hpp"

#include "vuro/base/log.hpp"

namespace vuro::pieces::detail {

void log_parent_cycle(std::uint64_t key, std::size_t rows) {
    log_warn("vuro::pieces", "tree rows form a parent cycle at key {:016x}; walk cut after {} steps", key, rows);
}

}  // namespace vuro::pieces::detail
