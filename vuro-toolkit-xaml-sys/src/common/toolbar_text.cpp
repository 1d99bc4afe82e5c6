/*
 * Parses toolbar lines into items and keeps the order of a toolbar's elements. parse_toolbar_items
 * reads a line at a time, lets parse_item derive area, overflow rank and label visibility from the
 * fields, and attaches child lines to their parent. ToolbarOrder keeps two views in step: the full
 * entry list, and one element collection per area. place and remove must change both, and the
 * search container is remembered so that later primary elements go before it.
 */
#include "common/toolbar_text.hpp"

#include <algorithm>
#include <cstdlib>

#include "common/list_text.hpp"

namespace vuro::xaml {

namespace {

// A line may have fewer fields than expected; the missing ones read as empty.
std::string field(const std::vector<std::string_view>& fields, std::size_t i) {
    return i < fields.size() ? std::string(fields[i]) : std::string();
}

std::uint64_t parse_token(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }

ToolbarItem parse_item(const std::vector<std::string_view>& f) {
    ToolbarItem item;
    const std::string kind = field(f, 0);
    item.kind = kind.empty() ? 'B' : kind[0];
    item.id = field(f, 1);
    item.token = parse_token(field(f, 2));
    // Only "0" disables, so an empty or missing field leaves the item enabled.
    item.enabled = field(f, 3) != "0";
    item.value = std::atoi(field(f, 4).c_str());
    item.glyph = field(f, 5);
    item.image = field(f, 6);
    item.title = field(f, 7);
    item.tooltip = field(f, 8);
    item.search_text = field(f, 9);
    item.placeholder = field(f, 10);
    item.suggestions = split_suggestions(field(f, 11));
    item.vector = field(f, 12);
    item.placement = field(f, 13);
    item.display = field(f, 14);
    // Must come before has_icon is worked out, so that a title-only item counts as having no icon
    // and keeps its label.
    if (item.display == "title") {
        item.glyph.clear();
        item.image.clear();
        item.vector.clear();
    }
    item.has_icon = !item.glyph.empty() || !item.image.empty() || !item.vector.empty();
    // Unknown or empty placements land in the primary area but get rank None below, which gives
    // them overflow order 0 unless they are separators.
    item.area = item.placement == "secondary" ? ToolbarArea::Secondary
                : item.placement == "content" ? ToolbarArea::Content
                                              : ToolbarArea::Primary;
    item.rank = item.placement == "automatic" ? OverflowRank::Automatic
                : item.placement == "primary" ? OverflowRank::Primary
                                              : OverflowRank::None;
    // Without an icon the label stays, even when display is "icon", or the item would show
    // nothing.
    item.label_hidden = item.has_icon && (item.area == ToolbarArea::Content || item.display == "icon");
    return item;
}

}  // namespace

std::vector<ToolbarItem> parse_toolbar_items(std::string_view text) {
    std::vector<ToolbarItem> items;
    const std::vector<std::string_view> lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        ToolbarItem item = parse_item(split_fields(lines[i]));
        if (item.kind == 'M' || item.kind == 'G') {
            // Advances the outer loop's index, so children are not read as items. It stops on the
            // "X" line, which the outer increment then skips; with no "X", the rest of the text
            // belongs to this parent.
            for (++i; i < lines.size(); ++i) {
                const std::vector<std::string_view> child = split_fields(lines[i]);
                if (child[0] == "X") break;
                if (item.kind == 'M') {
                    item.menu.append(lines[i]).push_back('\n');
                } else if (child.size() >= 4 && child[0] == "g") {
                    item.segments.push_back({std::string(child[1]), std::string(child[2]), std::string(child[3])});
                }
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<std::string> split_suggestions(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // After the last piece start becomes size + 1, which ends the loop. A trailing separator gives
    // one more pass with an empty piece, which is dropped.
    while (start <= text.size()) {
        std::size_t end = text.find('\x1f', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string search_box_name(const ToolbarItem& item) {
    if (!item.title.empty()) return item.title;
    if (!item.placeholder.empty()) return item.placeholder;
    return "Search";
}

const std::vector<const void*>& ToolbarOrder::collection(ToolbarArea area) const {
    // An area outside the three collections, such as None, answers this shared empty list.
    static const std::vector<const void*> none;
    const auto slot = static_cast<std::int32_t>(area);
    return slot < 0 || slot > 2 ? none : collections_[slot];
}

bool ToolbarOrder::has_element() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.element != nullptr; });
}

// An entry with an element must name one of the three areas, because the area is used as the index
// into collections_.
std::size_t ToolbarOrder::place(std::int32_t index, Entry entry, bool search_container) {
    const std::size_t p = std::min(static_cast<std::size_t>(std::max(index, 0)), entries_.size());
    if (entry.element == nullptr) entry.area = ToolbarArea::None;
    std::size_t t = 0;
    if (entry.element != nullptr) {
        std::vector<const void*>& target = collections_[static_cast<std::int32_t>(entry.area)];
        // Walks left from the insertion point to the nearest entry of the same area and goes right
        // after its element; with none, t stays 0. For primary a, content c, primary b and a
        // primary item placed at 2, c is passed over and a is found at 0, so t is 1, before b.
        for (std::size_t i = p; i-- > 0;) {
            const Entry& before = entries_[i];
            if (before.element == nullptr || before.area != entry.area) continue;
            const auto at = std::find(target.begin(), target.end(), before.element);
            if (at != target.end()) {
                t = static_cast<std::size_t>(at - target.begin()) + 1;
                break;
            }
        }
        if (entry.area == ToolbarArea::Primary) {
            if (search_container) {
                search_ = entry.element;
                t = target.size();
            } else if (const auto at = std::find(target.begin(), target.end(), search_);
                       search_ && at != target.end()) {
                // Caps the index at the search container's place: with primary elements [a, s] and
                // s the search container, an item placed after s gets 2, cut to 1, giving [a, new,
                // s]. The entry list still keeps the requested position.
                t = std::min(t, static_cast<std::size_t>(at - target.begin()));
            }
        }
        target.insert(target.begin() + static_cast<std::ptrdiff_t>(t), entry.element);
    }
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(p), std::move(entry));
    return t;
}

std::optional<ToolbarOrder::Entry> ToolbarOrder::remove(std::string_view id) {
    const auto at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (at == entries_.end()) return std::nullopt;
    // Copied before the erase, which invalidates the iterator.
    Entry entry = *at;
    entries_.erase(at);
    // Forgets a removed search container, so later primary elements are no longer held in front of
    // it.
    if (entry.element == search_) search_ = nullptr;
    if (entry.element != nullptr) {
        std::vector<const void*>& target = collections_[static_cast<std::int32_t>(entry.area)];
        target.erase(std::remove(target.begin(), target.end(), entry.element), target.end());
    }
    return entry;
}

}  // namespace vuro::xaml
