// The texts of the navigation view, the tab strip and the nav list: value
// lists cut at one separator byte (a line feed for menu columns, U+001F for
// tabs), the eight menu columns read into items, and the reconciliation of
// a tab strip by id. Both layers build their controls from these, so the
// recording layer answers as the Qt one does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/list_text.hpp"

namespace vuro::xaml {

// Null or empty is no value; otherwise every separator divides two values,
// so "a\n" gives "a" and "".
std::vector<std::string_view> split_values(const char* text, char separator);

// Read as C strtoul reads base 10, kept as 32 bits; 0 when not a number.
std::uint32_t column_number(std::string_view value);

// A packed colour counts only with a non-zero alpha byte.
inline bool has_alpha(std::uint32_t color) { return color > 0x00FFFFFFu; }

// Each U+001F written for a line feed becomes a line feed again.
std::string undo_line_escapes(std::string_view text);

struct NavMenuItem {
    std::string header;  // a section header shown before the item when not empty
    std::string title;
    std::string leading_image;
    std::string leading_vector;  // escapes undone
    std::uint32_t leading_color = 0;
    std::string trailing_image;
    std::string trailing_vector;  // escapes undone
    std::uint32_t trailing_color = 0;
};

// Columns in order: titles, leading images, leading vectors, leading
// colours, trailing images, trailing vectors, trailing colours, headers.
// The titles decide how many items there are; a missing value is empty.
std::vector<NavMenuItem> nav_menu_items(const char* const columns[8]);

// A nav list's rows in display order: headers are not rows.
struct NavListEntry {
    bool header = false;
    std::string text;
};
std::vector<NavListEntry> nav_list_entries(const char* titles, const char* headers);
// -1 for a position outside the entries or on a header.
std::int32_t nav_row_of_position(const std::vector<NavListEntry>& entries, std::int32_t position);
// -1 for a negative row or one beyond the last.
std::int32_t nav_position_of_row(const std::vector<NavListEntry>& entries, std::int32_t row);

// A tab strip as the reconciliation sees it.
class TabStripEditor {
public:
    virtual ~TabStripEditor() = default;
    virtual std::int32_t count() const = 0;
    virtual std::string id_at(std::int32_t index) const = 0;
    virtual std::string title_at(std::int32_t index) const = 0;
    virtual void remove(std::int32_t index) = 0;
    virtual void move(std::int32_t from, std::int32_t to) = 0;
    virtual void insert(std::int32_t index, const std::string& id) = 0;
    virtual void set_title(std::int32_t index, const std::string& title) = 0;
};

// Makes the strip hold exactly the tabs (titles[k], ids[k]) for k below the
// smaller count, in that order: tabs with other ids go, known ones move into
// place, missing ones are made, and a title is set only when it differs.
void reconcile_tabs(TabStripEditor& strip, const char* titles, const char* ids);

}  // namespace vuro::xaml
