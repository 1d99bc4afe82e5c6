/*
 * Turns the difference between a live query's old and new id lists into steps a consumer can
 * replay: removals first, then at most one move, then insertions. The plan takes the new list in
 * any case, and a change that does not fit this pattern is answered with a reset. For example, [1,
 * 2, 3] to [1, 4, 3] gives a removal of 2 at index 1 and an insertion of 4 at index 1.
 */
#include "vuro/persistence/id_list_changes.hpp"

#include <algorithm>
#include <unordered_set>

namespace vuro::persist {

namespace {

using IdList = std::vector<RecordKey>;

std::uint64_t index_of(const IdList& keys, RecordKey id) {
    return static_cast<std::uint64_t>(std::ranges::find(keys, id) - keys.begin());
}

// Repairs the order of `current` toward `target` with one move, when one does.
bool one_move(IdList& current, const IdList& target, std::vector<IdChange>& steps) {
    const auto [at_current, at_target] = std::ranges::mismatch(current, target);
    if (at_current == current.end() || at_target == target.end()) return false;
    // Either mismatched id may be the one that moved. From [1, 2, 3] to [3, 1, 2], moving 1 to
    // index 1 gives [2, 1, 3] and fails, while moving 3 from index 2 to 0 gives the target.
    for (RecordKey candidate : {*at_current, *at_target}) {
        const std::uint64_t from = index_of(current, candidate);
        const std::uint64_t to = index_of(target, candidate);
        if (from >= current.size() || to >= target.size()) continue;
        IdList moved = current;
        moved.erase(moved.begin() + static_cast<std::ptrdiff_t>(from));
        // `to` is the position after the removal, so a consumer must erase first and insert
        // second.
        moved.insert(moved.begin() + static_cast<std::ptrdiff_t>(to), candidate);
        if (moved != target) continue;
        steps.push_back(IdMove{from, to, candidate});
        current = std::move(moved);
        return true;
    }
    return false;
}

}  // namespace

IdListChange live_query_id_changes(LiveQueryPlan& plan, std::vector<RecordKey> ids) {
    if (plan.ids == ids) return IdListUnchanged{};
    const IdList old = std::exchange(plan.ids, std::move(ids));
    const IdList& fresh = plan.ids;
    const std::unordered_set<RecordKey> in_new(fresh.begin(), fresh.end());
    const std::unordered_set<RecordKey> in_old(old.begin(), old.end());
    std::vector<IdChange> steps;
    // Going from the back keeps each recorded index valid, since earlier steps removed only later
    // positions.
    for (std::size_t i = old.size(); i-- > 0;) {
        if (!in_new.contains(old[i])) steps.push_back(IdRemove{i, old[i]});
    }
    IdList current;
    IdList kept_new;
    std::ranges::copy_if(old, std::back_inserter(current), [&](RecordKey id) { return in_new.contains(id); });
    std::ranges::copy_if(fresh, std::back_inserter(kept_new), [&](RecordKey id) { return in_old.contains(id); });
    // Both lists now hold just the shared ids, so any difference is one of order or of repeated
    // ids. Old [1, 1] against new [1] ends in a reset.
    if (current != kept_new && !one_move(current, kept_new, steps)) return IdListReset{};
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (in_old.contains(fresh[i])) continue;
        if (i > current.size()) return IdListReset{};
        current.insert(current.begin() + static_cast<std::ptrdiff_t>(i), fresh[i]);
        steps.push_back(IdInsert{i, fresh[i]});
    }
    if (current != fresh) return IdListReset{};
    return steps;
}

}  // namespace vuro::persist
