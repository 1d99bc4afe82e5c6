/*
 * Keeps the row heights and answers which rows lie at an offset or in a span by binary search over
 * their prefix sums. Height changes come in through reset(), measured() and set_headers(), which
 * mark the sums dirty; the next lookup rebuilds them through tops().
 */
#include "list_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vuro::xaml::qt {

namespace {
constexpr double row_height_tolerance = 0.25;
}

void ListGeometry::reset(std::int32_t rows, const std::set<std::int32_t>& kept) {
    std::vector<double> heights(static_cast<std::size_t>(std::max(rows, 0)), row_height_);
    for (std::int32_t row : header_rows_) {
        if (row >= 0 && row < rows) heights[static_cast<std::size_t>(row)] = header_height_;
    }
    for (std::int32_t row : kept) {
        // height() still reads the old heights here, so this has to run before the new vector is
        // moved in.
        if (row >= 0 && row < rows && row < row_count()) heights[static_cast<std::size_t>(row)] = height(row);
    }
    heights_ = std::move(heights);
    heights_changed();
}

bool ListGeometry::measured(std::int32_t row, double height) {
    // Learnt even when the change is within the tolerance, for the headers placed later.
    if (header_rows_.contains(row)) header_height_ = height;
    double& current = heights_[static_cast<std::size_t>(row)];
    if (std::abs(current - height) <= row_height_tolerance) return false;
    current = height;
    heights_changed();
    return true;
}

void ListGeometry::set_headers(const std::int32_t* rows, std::int32_t count) {
    header_rows_.clear();
    for (std::int32_t i = 0; rows != nullptr && i < count; ++i) header_rows_.insert(rows[i]);
    for (std::size_t row = 0; row < heights_.size(); ++row) {
        const bool header = header_rows_.contains(static_cast<std::int32_t>(row));
        // Only a row still exactly at the estimate is changed; a measured height stays.
        if (header && heights_[row] == row_height_) heights_[row] = header_height_;
    }
    heights_changed();
}

const std::vector<double>& ListGeometry::tops() {
    if (!tops_dirty_) return tops_;
    tops_.resize(heights_.size() + 1);
    tops_[0] = 0;
    for (std::size_t i = 0; i < heights_.size(); ++i) tops_[i + 1] = tops_[i] + heights_[i];
    tops_dirty_ = false;
    return tops_;
}

std::int32_t ListGeometry::row_at(double y) {
    const auto& top = tops();
    auto it = std::upper_bound(top.begin(), top.end(), y);
    // With tops 0, 44, 74, y = 44 gives row 1, and y = 74 gives 2, which is past the last row, so
    // -1.
    const auto row = static_cast<std::int32_t>(it - top.begin()) - 1;
    return row >= 0 && row < row_count() ? row : -1;
}

std::pair<std::int32_t, std::int32_t> ListGeometry::rows_within(double from, double to) {
    const auto& top = tops();
    const auto first = static_cast<std::int32_t>(std::upper_bound(top.begin(), top.end(), from) - top.begin()) - 1;
    // With the same tops, the span 44 to 74 gives {1, 2}: a row that starts at the span's end is
    // left out.
    const auto last = static_cast<std::int32_t>(std::lower_bound(top.begin(), top.end(), to) - top.begin());
    return {std::max(first, 0), std::min(last, row_count())};
}

}  // namespace vuro::xaml::qt
