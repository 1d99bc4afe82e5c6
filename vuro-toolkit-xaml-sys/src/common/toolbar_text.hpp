// Toolbar item texts and the order of a toolbar's items, shared by the Qt
// layer and the recording layer. One item is a line of 15 tab-separated
// fields (kind, id, token, enabled, value, glyph, image, title, tooltip,
// search text, placeholder, suggestions, vector text, placement, display);
// a menu button ("M") or segmented group ("G") is followed by child lines
// and a closing "X" line. Elements are opaque keys here (null: none).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vuro::xaml {

// Where an item's element goes.
enum class ToolbarArea : std::int32_t { None = -1, Content = 0, Primary = 1, Secondary = 2 };
// How soon a primary item leaves for the overflow menu.
enum class OverflowRank : std::int32_t { None = 0, Automatic = 1, Primary = 2, Search = 3 };

inline constexpr std::string_view sidebar_toggle_id = "vuro::sidebar_toggle";

struct ToolbarSegment {
    std::string glyph;
    std::string image;
    std::string title;
};

struct ToolbarItem {
    char kind = 'B';
    std::string id;
    std::uint64_t token = 0;
    bool enabled = true;
    std::int32_t value = 0;
    std::string glyph;
    std::string image;
    std::string title;
    std::string tooltip;
    std::string search_text;
    std::string placeholder;
    std::vector<std::string> suggestions;
    std::string vector;
    std::string placement;
    std::string display;
    ToolbarArea area = ToolbarArea::Primary;
    OverflowRank rank = OverflowRank::None;
    bool has_icon = false;
    bool label_hidden = false;
    // "M": the child lines as one menu text; "G": the segments.
    std::string menu;
    std::vector<ToolbarSegment> segments;
};

// The items of a text, children and closing lines taken by their parent.
std::vector<ToolbarItem> parse_toolbar_items(std::string_view text);

// Non-empty pieces of a suggestion text, split at U+001F.
std::vector<std::string> split_suggestions(std::string_view text);

// A search box's accessible name: title, else placeholder, else "Search".
std::string search_box_name(const ToolbarItem& item);

// A toolbar's entries in toolbar order, and the element collections of its
// three areas in display order.
class ToolbarOrder {
public:
    struct Entry {
        std::string id;
        const void* element = nullptr;
        ToolbarArea area = ToolbarArea::None;
        OverflowRank rank = OverflowRank::None;
    };

    // Inserts at `index` (clamped to 0..size); answers the element's index in
    // its area's collection (0 when it has none). A search container stays
    // last among the primary elements.
    std::size_t place(std::int32_t index, Entry entry, bool search_container = false);
    // Removes the first entry of that id; answers it, or nothing.
    std::optional<Entry> remove(std::string_view id);

    // Overflow orders of the primary elements: automatic items first, right
    // to left, then primary items, then the search box; a separator (as told
    // by `is_separator`) leaves with the item on its left. Rank 0 gets 0.
    template <class IsSeparator>
    std::vector<std::pair<const void*, std::int32_t>> overflow_orders(IsSeparator is_separator) const;

    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<const void*>& collection(ToolbarArea area) const;
    bool has_element() const;
    const void* search_container() const { return search_; }

private:
    std::vector<Entry> entries_;
    std::vector<const void*> collections_[3];
    const void* search_ = nullptr;
};

template <class IsSeparator>
std::vector<std::pair<const void*, std::int32_t>> ToolbarOrder::overflow_orders(IsSeparator is_separator) const {
    std::vector<std::pair<const void*, std::int32_t>> orders;
    std::vector<OverflowRank> ranks;
    for (const Entry& entry : entries_) {
        if (entry.element == nullptr || entry.area != ToolbarArea::Primary) continue;
        orders.emplace_back(entry.element, 0);
        ranks.push_back(entry.rank);
    }
    std::int32_t counter = 1;
    for (OverflowRank rank : {OverflowRank::Automatic, OverflowRank::Primary, OverflowRank::Search}) {
        for (std::size_t i = orders.size(); i-- > 0;) {
            if (ranks[i] == rank) orders[i].second = counter++;
        }
    }
    for (std::size_t i = 1; i < orders.size(); ++i) {
        if (is_separator(orders[i].first)) orders[i].second = orders[i - 1].second;
    }
    return orders;
}

}  // namespace vuro::xaml
