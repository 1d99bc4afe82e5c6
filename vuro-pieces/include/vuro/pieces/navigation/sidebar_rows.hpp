// The sidebar's row model: the collected rows as parallel columns (one pass
// over the entries, resolving texts where the caller runs so an enclosing
// effect subscribes to them), the display rows built from them (a header row
// before every row that opens a section), and the reduced model the move
// rules read. Dynamic rows register their page builders while collected.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vuro/pieces/navigation/list_row.hpp"
#include "vuro/pieces/navigation/nav_routes.hpp"
#include "vuro/pieces/navigation/sidebar_row.hpp"

namespace vuro::pieces {

// Rows flow from nav_sidebar_rows_collect into the table, then to nav_display_rows_build for
// showing or to nav_row_table_finish for the reduced model; nav_rows_from_display recovers that
// same model from display rows. Index i means the same row in every column, which holds because
// row_table_append pushes one value to each. Both consumers take the table by value and empty some
// of its columns, so a caller that needs both results must copy it first.
template <class Id>
struct SidebarRowTable {
    std::vector<Id> ids;
    std::vector<std::string> titles;
    std::vector<std::optional<std::string>> symbols;
    std::vector<std::optional<std::string>> texts_b;
    std::vector<std::optional<std::string>> texts_c;
    std::vector<std::optional<Color>> colors_b;
    // Set exactly for a row that opens a section. The section id may be absent even then, so this
    // column decides where sections start.
    std::vector<std::optional<std::string>> section_titles;
    std::vector<std::optional<std::string>> section_ids;
    std::vector<std::optional<Color>> colors_a;
    std::vector<std::vector<MenuItem>> menus;
};

// Equality covers ids, starts and section ids, so a changed title or icon leaves two models equal.
template <class Id>
struct SidebarRows {
    std::vector<Id> ids;
    std::vector<bool> section_starts;
    std::vector<std::optional<std::string>> section_ids;
    friend bool operator==(const SidebarRows&, const SidebarRows&) = default;
};

// Holds no ids, section titles or menus, so nav_row_content_changed does not notice a change in
// those.
struct RowContentSnapshot {
    std::vector<std::string> titles;
    std::vector<std::optional<std::string>> symbols;
    std::vector<std::optional<Color>> colors_a;
    std::vector<std::optional<std::string>> texts_b;
    std::vector<std::optional<std::string>> texts_c;
    std::vector<std::optional<Color>> colors_b;
    friend bool operator==(const RowContentSnapshot&, const RowContentSnapshot&) = default;
};

namespace detail {
template <class Id>
void row_table_append(SidebarRowTable<Id>& table, Id id, const SidebarRow<Id>& row) {
    table.ids.push_back(std::move(id));
    table.titles.push_back(struct_piece_text_resolve_tracked(row.title));
    table.symbols.push_back(row.symbol);
    // A text that resolves to empty is stored as none, so it compares equal to an absent one.
    std::optional<std::string> text_b;
    if (row.text_b) {
        std::string resolved = struct_piece_text_resolve_tracked(*row.text_b);
        if (!resolved.empty()) text_b = std::move(resolved);
    }
    table.texts_b.push_back(std::move(text_b));
    table.texts_c.push_back(row.text_c);
    table.colors_b.push_back(row.color_b);
    table.section_titles.push_back(row.section ? std::optional(struct_piece_text_resolve_tracked(row.section->title))
                                               : std::nullopt);
    table.section_ids.push_back(row.section ? row.section->id : std::nullopt);
    table.colors_a.push_back(row.color_a);
    table.menus.push_back(row.menu);
}
}  // namespace detail

template <class Id>
SidebarRowTable<Id> nav_sidebar_rows_collect(const NavRoutes<Id>& routes) {
    SidebarRowTable<Id> table;
    for (const auto& entry : *routes.entries) {
        if (const auto* row = std::get_if<SidebarRow<Id>>(&entry.value)) {
            detail::row_table_append(table, row->id, *row);
            continue;
        }
        // Any entry that is not a plain row must hold a source, or std::get throws. Its rows take
        // the entry's place in the order.
        auto rows = std::get<SidebarSource<Id>>(entry.value)();
        for (auto& row : rows) {
            if (row.page) {
                // The replaced builder is released inside the guard, as the
                // registry's only mutation point.
                auto builders = routes.shared_builders.borrow_mut();
                // Keyed by the id's text, so a later row with the same text replaces the builder.
                // This must run before the id is moved out below.
                builders->insert_or_assign(std::string(nav_id_text(row.id)), std::move(*row.page));
            }
            Id id = std::move(row.id);
            detail::row_table_append(table, std::move(id), row);
        }
    }
    return table;
}

template <class Id>
std::vector<ListRow<Id>> nav_display_rows_build(SidebarRowTable<Id> table) {
    std::vector<ListRow<Id>> out;
    // Two per row is the upper bound: one header and one item.
    out.reserve(table.ids.size() * 2);
    // Carried across iterations: rows keep the latest header as parent, and rows before the first
    // header have none.
    std::optional<std::string> header_key;
    for (std::size_t i = 0; i < table.ids.size(); ++i) {
        if (table.section_titles[i]) {
            ListRow<Id> header;
            header.key = "header:";
            // Without a section id the key borrows the opening row's id text: rows a (section s),
            // b and c (section without id) give header:s, item:a, item:b, header:c, item:c.
            header.key += table.section_ids[i] ? std::string_view(*table.section_ids[i]) : nav_id_text(table.ids[i]);
            header.title = *table.section_titles[i];
            header.section_id = table.section_ids[i];
            header_key = header.key;
            out.push_back(std::move(header));
        }
        ListRow<Id> item;
        item.key = "item:";
        item.key += nav_id_text(table.ids[i]);
        item.parent_key = header_key;
        // Moved only after both keys have read the id.
        item.id = std::move(table.ids[i]);
        item.title = table.titles[i];
        item.symbol = table.symbols[i];
        item.color_a = table.colors_a[i];
        item.text_b = table.texts_b[i];
        item.text_c = table.texts_c[i];
        item.color_b = table.colors_b[i];
        item.menu = table.menus[i];
        out.push_back(std::move(item));
    }
    return out;
}

template <class Id>
SidebarRows<Id> nav_row_table_finish(SidebarRowTable<Id> table) {
    SidebarRows<Id> rows;
    rows.section_starts.reserve(table.section_titles.size());
    for (const auto& title : table.section_titles) rows.section_starts.push_back(title.has_value());
    rows.ids = std::move(table.ids);
    rows.section_ids = std::move(table.section_ids);
    return rows;
}

template <class Id>
SidebarRows<Id> nav_rows_from_display(const std::vector<ListRow<Id>>& display) {
    SidebarRows<Id> rows;
    // Outer: a header is pending; inner: that header's section id.
    std::optional<std::optional<std::string>> pending;
    for (const auto& row : display) {
        if (!row.id) {
            // A header without a section id still makes the outer optional engaged, so the next
            // row counts as a start. A header with no item after it is dropped.
            pending = row.section_id;
            continue;
        }
        rows.ids.push_back(*row.id);
        rows.section_starts.push_back(pending.has_value());
        rows.section_ids.push_back(pending ? *pending : std::nullopt);
        pending.reset();
    }
    return rows;
}

// Colours compare as floats, so a NaN component always counts as a change.
template <class Id>
bool nav_row_content_changed(const SidebarRowTable<Id>& table, const RowContentSnapshot& saved, std::size_t i) {
    // Indexing is unchecked: i must be in range on both sides and name the same row in each.
    return table.titles[i] != saved.titles[i] || table.symbols[i] != saved.symbols[i] ||
           table.colors_a[i] != saved.colors_a[i] || table.texts_b[i] != saved.texts_b[i] ||
           table.texts_c[i] != saved.texts_c[i] || table.colors_b[i] != saved.colors_b[i];
}

}  // namespace vuro::pieces
