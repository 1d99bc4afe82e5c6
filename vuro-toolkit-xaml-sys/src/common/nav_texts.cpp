/*
 * Converts the column texts of navigation menus, lists and tab strips into items, where the values
 * at one index across the columns describe one entry. List entries mix header rows with title
 * rows, and two functions translate between positions, which count headers, and rows, which do
 * not. reconcile_tabs edits an existing strip step by step towards the wanted ids and titles, so
 * tabs that stay are not rebuilt.
 */
#include "common/nav_texts.hpp"

#include <algorithm>
#include <cstdlib>

namespace vuro::xaml {

namespace {

std::string value_at(const std::vector<std::string_view>& values, std::size_t index) {
    return index < values.size() ? std::string(values[index]) : std::string();
}

}  // namespace

std::vector<std::string_view> split_values(const char* text, char separator) {
    std::vector<std::string_view> values;
    if (text == nullptr || *text == '\0') return values;
    std::string_view rest(text);
    for (;;) {
        const std::size_t cut = rest.find(separator);
        // When no separator is left, cut is npos and the piece is the whole rest; a trailing
        // separator therefore yields a final empty value.
        values.push_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return values;
}

std::uint32_t column_number(std::string_view value) {
    // strtoul needs a terminated string, which a view does not promise, hence the copy. Text with
    // no leading number gives 0.
    const std::string text(value);
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

std::string undo_line_escapes(std::string_view text) {
    std::string out(text);
    // Values in a column separated by line feeds cannot hold one themselves, so they carry U+001F
    // instead. This must run after the column is split, or the restored line feeds would act as
    // separators.
    std::replace(out.begin(), out.end(), unit_separator, '\n');
    return out;
}

std::vector<NavMenuItem> nav_menu_items(const char* const columns[8]) {
    std::vector<std::vector<std::string_view>> values;
    for (int i = 0; i < 8; ++i) values.push_back(split_values(columns[i], '\n'));
    std::vector<NavMenuItem> items;
    // The title column sets the number of items: shorter columns are filled up with empty values,
    // and surplus values are ignored.
    for (std::size_t i = 0; i < values[0].size(); ++i) {
        NavMenuItem item;
        item.title = std::string(values[0][i]);
        item.leading_image = value_at(values[1], i);
        item.leading_vector = undo_line_escapes(value_at(values[2], i));
        item.leading_color = column_number(value_at(values[3], i));
        item.trailing_image = value_at(values[4], i);
        item.trailing_vector = undo_line_escapes(value_at(values[5], i));
        item.trailing_color = column_number(value_at(values[6], i));
        item.header = value_at(values[7], i);
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<NavListEntry> nav_list_entries(const char* titles, const char* headers) {
    const auto title_values = split_values(titles, '\n');
    const auto header_values = split_values(headers, '\n');
    std::vector<NavListEntry> entries;
    for (std::size_t i = 0; i < title_values.size(); ++i) {
        std::string header = value_at(header_values, i);
        // The header goes in just before its title. Titles A, B, C with headers "", X, "" give the
        // entries A, X (header), B, C.
        if (!header.empty()) entries.push_back(NavListEntry{true, std::move(header)});
        entries.push_back(NavListEntry{false, std::string(title_values[i])});
    }
    return entries;
}

std::int32_t nav_row_of_position(const std::vector<NavListEntry>& entries, std::int32_t position) {
    if (position < 0 || static_cast<std::size_t>(position) >= entries.size()) return -1;
    if (entries[static_cast<std::size_t>(position)].header) return -1;
    const auto end = entries.begin() + position;
    // The row is the number of titles before the position: in A, X (header), B, C, position 2
    // gives row 1, while position 1 is a header and gives -1.
    return static_cast<std::int32_t>(std::count_if(entries.begin(), end, [](const auto& e) { return !e.header; }));
}

std::int32_t nav_position_of_row(const std::vector<NavListEntry>& entries, std::int32_t row) {
    if (row < 0) return -1;
    std::int32_t seen = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].header) continue;
        // Compares before counting, so the first title is row 0; row 1 of A, X (header), B, C
        // gives position 2.
        if (seen++ == row) return static_cast<std::int32_t>(i);
    }
    return -1;
}

void reconcile_tabs(TabStripEditor& strip, const char* titles, const char* ids) {
    const auto title_values = split_values(titles, unit_separator);
    const auto id_values = split_values(ids, unit_separator);
    // Tabs are paired by index, so an id without a title, or a title without an id, is left out.
    const auto n = static_cast<std::int32_t>(std::min(title_values.size(), id_values.size()));
    const auto wanted = [&](const std::string& id) {
        return std::any_of(id_values.begin(), id_values.begin() + n, [&](std::string_view v) { return v == id; });
    };
    // Goes from the end so that a removal does not shift the tabs still to be checked.
    for (std::int32_t i = strip.count() - 1; i >= 0; --i) {
        if (!wanted(strip.id_at(i))) strip.remove(i);
    }
    for (std::int32_t k = 0; k < n; ++k) {
        const std::string id(id_values[static_cast<std::size_t>(k)]);
        std::int32_t found = -1;
        // Places before k are already settled, so the search starts at k. With A, C left and C, A,
        // D wanted, C moves from 1 to 0, A is then in place, and D is inserted at 2.
        for (std::int32_t j = k; j < strip.count(); ++j) {
            if (strip.id_at(j) == id) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            strip.insert(k, id);
        } else if (found != k) {
            strip.move(found, k);
        }
        const std::string title(title_values[static_cast<std::size_t>(k)]);
        // Covers newly inserted tabs as well, which were given only an id; a title that already
        // matches causes no call.
        if (strip.title_at(k) != title) strip.set_title(k, title);
    }
}

}  // namespace vuro::xaml
