// Whether a user's move of a sidebar row is permitted, and what it means for
// the application's data. Positions are flat: they count section headers
// too. A reorder stays within one run of movable rows; a regroup may land in
// another section and names that section and the row it lands before. Every
// refusal is an answer carrying its reason; refusals call no callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/pieces/navigation/nav_routes.hpp"
#include "vuro/pieces/navigation/sidebar_rows.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

// Both rules refuse a Fixed row. The reorder rule treats Sorted like Movable, while the regroup
// rule lets a Sorted row enter another section but not change its place within its own.
enum class RowMobility : std::uint8_t { Fixed = 0, Movable = 1, Sorted = 2 };

template <class Id>
using RowClassifier = SharedFn<RowMobility(const Id&)>;

template <class Id>
struct ReorderPolicy {
    RowClassifier<Id> mobility;
    // `target` is the row that held the target position before the move, so the callback gets a
    // row to compare with, not an index.
    SharedFn<void(Id moved, Id target)> on_reorder;
};

template <class Id>
struct RegroupMove {
    struct Denied {
        std::string_view message;
        friend bool operator==(const Denied&, const Denied&) = default;
    };
    struct Unchanged {
        friend bool operator==(const Unchanged&, const Unchanged&) = default;
    };
    struct Move {
        Id row;
        // None when the row joins the rows ahead of the first header, or when the section it joins
        // carries no id.
        std::optional<std::string> section;
        // None when the row lands at the end of the section.
        std::optional<Id> before;
        friend bool operator==(const Move&, const Move&) = default;
    };
    std::variant<Denied, Unchanged, Move> value;
    friend bool operator==(const RegroupMove&, const RegroupMove&) = default;
};

template <class Id>
struct RegroupPolicy {
    RowClassifier<Id> mobility;
    // Called only with a Move inside; denied and unchanged decisions stop before it.
    SharedFn<void(RegroupMove<Id>)> on_regroup;
};

// Accepted: the target position; refused: why.
struct MoveResult {
    // The alternative's index tells the outcome, so the position must stay first. The refusal is a
    // view of a constant in nav_move_messages, which lets a result outlive the call.
    std::variant<std::size_t, std::string_view> value;
    bool accepted() const { return value.index() == 0; }
    friend bool operator==(const MoveResult&, const MoveResult&) = default;
};

namespace nav_move_messages {
inline constexpr std::string_view reorder_fixed = "reorder denied: the row is fixed or the target is out of range";
inline constexpr std::string_view reorder_in_way = "reorder denied: a fixed row or a section header is in the way";
inline constexpr std::string_view regroup_header = "regroup denied: the row is a section header or out of range";
inline constexpr std::string_view regroup_target = "regroup denied: the target is out of range";
inline constexpr std::string_view regroup_above = "regroup denied: no section above the first header";
inline constexpr std::string_view regroup_fixed_row = "regroup denied: the row is fixed or out of range";
inline constexpr std::string_view regroup_no_section = "regroup denied: no section starts at that row";
inline constexpr std::string_view regroup_before = "regroup denied: the row it lands before is not in that section";
inline constexpr std::string_view regroup_fixed_section = "regroup denied: a fixed row holds that section";
inline constexpr std::string_view regroup_sorted = "regroup denied: the row keeps its section's sorted order";
}  // namespace nav_move_messages

namespace detail {
inline constexpr std::size_t flat_header = static_cast<std::size_t>(-1);

// One slot per header and per row: a row index, or `flat_header`.
template <class Starts>
std::vector<std::size_t> flat_slots(std::size_t rows, const Starts& opens) {
    std::vector<std::size_t> flat;
    // A row opens at most one section, so two slots per row is the upper bound.
    flat.reserve(rows * 2);
    for (std::size_t j = 0; j < rows; ++j) {
        if (opens(j)) flat.push_back(flat_header);
        flat.push_back(j);
    }
    return flat;
}
}  // namespace detail

// Turns both positions into slots, checks the whole run between them, then calls the callback
// itself. With rows A, B, C and a header before B the slots are A, header, B, C: moving 2 to 3
// reports B onto C, while 0 to 2 is refused because slot 1 is a header. `section_titles` may be
// shorter than `ids`; rows past its end open no section.
template <class Id>
MoveResult nav_reorder_rule(const std::vector<Id>& ids, const std::vector<std::optional<std::string>>& section_titles,
                            const ReorderPolicy<Id>& policy, std::size_t from, std::size_t to) {
    namespace m = nav_move_messages;
    const auto flat = detail::flat_slots(
        ids.size(), [&](std::size_t j) { return j < section_titles.size() && section_titles[j].has_value(); });
    // The header test must come first, since a header slot is no index into `ids`.
    const auto fixed = [&](std::size_t slot) {
        return slot == detail::flat_header || policy.mobility(ids[slot]) == RowMobility::Fixed;
    };
    if (from >= flat.size() || fixed(flat[from])) return {m::reorder_fixed};
    if (to >= flat.size()) return {m::reorder_fixed};
    for (std::size_t p = std::min(from, to); p <= std::max(from, to); ++p)
        if (fixed(flat[p])) return {m::reorder_in_way};
    // Dropping a row on its own place is accepted without a callback.
    if (flat[from] != flat[to]) policy.on_reorder(ids[flat[from]], ids[flat[to]]);
    return {to};
}

// Decides on row indexes, without headers: `r` is the moved row, `s` the first row of the
// receiving section, `n` the row to land before, or none for the section's end. It calls no
// callback; acting on the decision is left to the caller.
template <class Id>
RegroupMove<Id> nav_regroup_rule(const SidebarRows<Id>& rows, const RowClassifier<Id>& mobility, std::size_t r,
                                 std::size_t s, std::optional<std::size_t> n) {
    namespace m = nav_move_messages;
    using Move = RegroupMove<Id>;
    const std::size_t count = rows.ids.size();
    if (r >= count || mobility(rows.ids[r]) == RowMobility::Fixed) return {typename Move::Denied{m::regroup_fixed_row}};
    // Row 0 counts as a section start even without a header, because the rows ahead of the first
    // header form a group of their own.
    if (s >= count || (s != 0 && !rows.section_starts[s])) return {typename Move::Denied{m::regroup_no_section}};
    // `e` is one past the section's last row, so the section is the range from `s` up to but not
    // including `e`.
    std::size_t e = s + 1;
    while (e < count && !rows.section_starts[e]) ++e;
    if (n && (*n == r || *n < s || *n >= e)) return {typename Move::Denied{m::regroup_before}};
    // One fixed row closes the whole section to arrivals and to moves inside it.
    for (std::size_t i = s; i < e; ++i)
        if (mobility(rows.ids[i]) == RowMobility::Fixed) return {typename Move::Denied{m::regroup_fixed_section}};
    // Finds the start of the section the row is in now. Without a header at or above it, down to
    // row 1, that is row 0.
    std::size_t k = 0;
    for (std::size_t i = r; i >= 1; --i)
        if (rows.section_starts[i]) {
            k = i;
            break;
        }
    if (k == s) {
        if (mobility(rows.ids[r]) == RowMobility::Sorted) return {typename Move::Denied{m::regroup_sorted}};
        // In a section of rows 2 to 4, row 3 landing before row 4 stays put, and so does row 4
        // landing at the end. Row 3 landing at the end is a real move.
        const bool in_place = r + 1 < e ? (n && *n == r + 1) : !n;
        if (in_place) return {typename Move::Unchanged{}};
    }
    return {typename Move::Move{rows.ids[r], rows.section_starts[s] ? rows.section_ids[s] : std::nullopt,
                                n ? std::optional<Id>(rows.ids[*n]) : std::nullopt}};
}

// Translates flat positions for nav_regroup_rule by laying out the order after the move and
// reading the neighbours of the landing place. With slots header, 0, 1, header, 2, moving position
// 1 to 3 gives the order 0, 2, 3, 1, 4: the nearest header above is position 3, so row 0 joins the
// section of row 2 and lands before it.
template <class Id>
RegroupMove<Id> nav_regroup_at(const SidebarRows<Id>& rows, const RowClassifier<Id>& mobility, std::size_t from,
                               std::size_t to) {
    namespace m = nav_move_messages;
    using Move = RegroupMove<Id>;
    const auto flat =
        detail::flat_slots(rows.section_starts.size(), [&](std::size_t i) { return bool(rows.section_starts[i]); });
    if (rows.section_starts.empty() || from >= flat.size() || flat[from] == detail::flat_header)
        return {typename Move::Denied{m::regroup_header}};
    if (to >= flat.size()) return {typename Move::Denied{m::regroup_target}};
    const std::size_t r = flat[from];
    // The new order, as flat positions.
    std::vector<std::size_t> order;
    order.reserve(flat.size());
    for (std::size_t p = 0; p < flat.size(); ++p)
        if (p != from) order.push_back(p);
    // `from` has already been taken out, so `to` is the final position. The range check above
    // keeps it at or below the shortened size.
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), from);

    // Stays 0 when no header lies above the landing place. Position 0 is then either a row of the
    // leading group or the first header, and the latter means a drop above all sections.
    std::size_t taken = 0;
    for (std::size_t i = to; i-- > 0;) {
        if (flat[order[i]] == detail::flat_header) {
            const std::size_t h = order[i];
            if (h + 1 >= flat.size()) return {typename Move::Denied{m::regroup_above}};
            taken = h + 1;
            break;
        }
    }
    if (flat[taken] == detail::flat_header) return {typename Move::Denied{m::regroup_above}};
    const std::size_t s = flat[taken];

    std::optional<std::size_t> n;
    // A header or the end of the order right after the landing place means the row goes last in
    // its section.
    if (to + 1 < order.size() && flat[order[to + 1]] != detail::flat_header) n = flat[order[to + 1]];
    return nav_regroup_rule(rows, mobility, r, s, n);
}

// The guards collect the rows afresh and untracked for every move, so a
// decision always sees the rows as they are.
template <class Id>
MoveResult nav_reorder_guard(const NavRoutes<Id>& routes, const ReorderPolicy<Id>& policy, std::size_t from,
                             std::size_t to) {
    auto table = untrack([&] { return nav_sidebar_rows_collect(routes); });
    return nav_reorder_rule(table.ids, table.section_titles, policy, from, to);
}

template <class Id>
MoveResult nav_regroup_guard(const NavRoutes<Id>& routes, const RegroupPolicy<Id>& policy, std::size_t from,
                             std::size_t to) {
    auto rows = nav_row_table_finish(untrack([&] { return nav_sidebar_rows_collect(routes); }));
    auto decision = nav_regroup_at(rows, policy.mobility, from, to);
    if (const auto* denied = std::get_if<typename RegroupMove<Id>::Denied>(&decision.value)) return {denied->message};
    // An unchanged decision is accepted too, but calls nothing. The denied case has returned by
    // now, so moving the decision out leaves no pointer into it in use.
    if (std::holds_alternative<typename RegroupMove<Id>::Move>(decision.value)) policy.on_regroup(std::move(decision));
    return {to};
}

}  // namespace vuro::pieces
