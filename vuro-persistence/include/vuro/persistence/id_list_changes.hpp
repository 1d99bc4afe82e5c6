// What changed between a live query's old and new id lists, as the steps a
// view can apply: every removal (highest index first), at most one move, then
// every insertion (lowest index first). Anything a single move cannot repair
// is reported as a reset: the view takes the whole new list.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "vuro/persistence/query_filter.hpp"

namespace vuro::persist {

struct IdInsert {
    std::uint64_t index = 0;  // in the new list
    RecordKey id = 0;
    friend bool operator==(IdInsert, IdInsert) = default;
};
struct IdRemove {
    std::uint64_t index = 0;  // in the old list
    RecordKey id = 0;
    friend bool operator==(IdRemove, IdRemove) = default;
};
struct IdMove {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    RecordKey id = 0;
    friend bool operator==(IdMove, IdMove) = default;
};
using IdChange = std::variant<IdInsert, IdRemove, IdMove>;

struct IdListUnchanged {
    friend bool operator==(IdListUnchanged, IdListUnchanged) = default;
};
struct IdListReset {
    friend bool operator==(IdListReset, IdListReset) = default;
};
using IdListChange = std::variant<IdListUnchanged, IdListReset, std::vector<IdChange>>;

// Stores `ids` in the plan unless nothing changed, and answers the steps.
IdListChange live_query_id_changes(LiveQueryPlan& plan, std::vector<RecordKey> ids);

}  // namespace vuro::persist
