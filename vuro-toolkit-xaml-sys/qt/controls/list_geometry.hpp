// The virtualised list's row geometry: each row's height, which rows are
// section headers, and the row tops as prefix sums of the heights. Rows
// start at the list's row height (headers at the last measured header
// height) and take what the binding measures; the tops are rebuilt lazily
// after a height changes. `version` moves with every change of heights or
// of the viewport, so a pending reveal can tell that rows moved under it.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace vuro::xaml::qt {

class ListGeometry {
public:
    explicit ListGeometry(double row_height) : row_height_(row_height > 0 ? row_height : 44.0) {}

    double row_height() const { return row_height_; }
    std::int32_t row_count() const { return static_cast<std::int32_t>(heights_.size()); }
    double height(std::int32_t row) const { return heights_[static_cast<std::size_t>(row)]; }

    // Every row back at its estimate, but the `kept` rows below the new
    // count, which keep the height they have until they are measured again.
    void reset(std::int32_t rows, const std::set<std::int32_t>& kept = {});
    // Takes a bound row's measured height; false when it is within the
    // tolerance of the known one (nothing moves).
    bool measured(std::int32_t row, double height);

    void set_headers(const std::int32_t* rows, std::int32_t count);
    bool is_header(std::int32_t row) const { return header_rows_.contains(row); }
    const std::set<std::int32_t>& headers() const { return header_rows_; }
    double header_height() const { return header_height_; }

    const std::vector<double>& tops();
    double content_height() { return tops().back(); }
    // The row at a content offset, or -1 outside every row.
    std::int32_t row_at(double y);
    // The rows overlapping the content span [from, to): first and one past the last.
    std::pair<std::int32_t, std::int32_t> rows_within(double from, double to);

    std::uint64_t version() const { return version_; }
    void viewport_changed() { ++version_; }

private:
    void heights_changed() {
        tops_dirty_ = true;
        ++version_;
    }

    double row_height_;
    std::vector<double> heights_;
    std::vector<double> tops_{0.0};
    bool tops_dirty_ = true;
    std::uint64_t version_ = 0;
    std::set<std::int32_t> header_rows_;
    double header_height_ = 44.0;
};

}  // namespace vuro::xaml::qt
