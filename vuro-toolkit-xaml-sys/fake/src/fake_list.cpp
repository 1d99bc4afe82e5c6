// The virtualised list in the recording layer: no cells are realised here;
// the list keeps its row count, frame, selection and pending reveal as
// properties ("rows", "frame", "selected", "reveal") and each row's height
// (the estimate until a placed cell showing it is bound); a test places the
// cells and pinned header the real list would have realised, and raises
// row actions and row drags on them.

#include <algorithm>
#include <string>

#include "fake_state.hpp"
#include "vuro/xaml/fake_list.hpp"
#include "vuro/xaml/list.h"

namespace vuro::xaml::fake {

namespace {

// Goes through elements.find, so an element id that is no longer listed gives null, as does an
// element that is not a list. The handle itself is still read, so it must point to live memory.
ControlRecord* list_record(VuroXamlHandle list) {
    if (list == nullptr) return nullptr;
    auto it = state().elements.find(list->element);
    if (it == state().elements.end() || it->second.kind != "list") return nullptr;
    return &state().controls.records[it->first];
}

}  // namespace

// Replaces the whole set of placed cells. vuro_winui_list_cells reports them, and
// vuro_winui_list_bind_cell and invoke_row_action look rows up in them.
void set_list_cells(VuroXamlHandle list, std::vector<VuroListCellInfo> cells) {
    if (ControlRecord* record = list_record(list)) record->list_cells = std::move(cells);
}

// A negative row means that no header is pinned; vuro_winui_list_pinned_header then answers -1 and
// ignores the host and width.
void set_pinned_header(VuroXamlHandle list, std::int32_t row, VuroXamlHandle host, double width) {
    if (ControlRecord* record = list_record(list)) {
        record->pinned_row = row;
        record->pinned_host = host;
        record->pinned_width = width;
    }
}

// Reads the finished descriptions, in the order they were added. Actions added since
// vuro_winui_list_actions_begin do not appear until vuro_winui_list_actions_end.
std::vector<std::string> row_actions(VuroXamlHandle list, VuroXamlHandle cell) {
    std::vector<std::string> texts;
    ControlRecord* record = list_record(list);
    if (record == nullptr) return texts;
    if (auto it = record->row_actions.find(cell); it != record->row_actions.end()) {
        for (const FakeRowAction& action : it->second) texts.push_back(action.text);
    }
    return texts;
}

void invoke_row_action(VuroXamlHandle list, VuroXamlHandle cell, std::size_t n) {
    ControlRecord* record = list_record(list);
    if (record == nullptr || record->on_row_action == nullptr) return;
    auto placed = std::find_if(record->list_cells.begin(), record->list_cells.end(),
                               [&](const VuroListCellInfo& info) { return info.cell == cell; });
    // A cell without described actions gets an empty list here, which the bounds check on n below
    // then rejects.
    const auto& actions = record->row_actions[cell];
    if (placed == record->list_cells.end() || placed->row < 0 || n >= actions.size()) return;
    // The action, callback and row are copied out first, since the callback may describe the
    // actions again or place other cells, and that would invalidate the references and the
    // iterator.
    const FakeRowAction action = actions[n];
    auto callback = record->on_row_action;
    const std::int32_t row = placed->row;
    run_callback("list row action callback", [&] { callback(list, row, action.key, action.side, action.index); });
}

// Plays a whole drag in two questions and one move. With from 2 and to 5, a drop callback
// answering 4 leads to a move from 2 to 4: the answer decides the landing row, not the requested
// target.
void drag_row(VuroXamlHandle list, std::int32_t from, std::int32_t to) {
    ControlRecord* record = list_record(list);
    if (record == nullptr || record->on_drop_index == nullptr) return;
    auto drop_index = record->on_drop_index;
    auto move_row = record->on_move_row;
    std::int32_t answer = -1;
    // Asking with the row as its own target tests whether it may be lifted at all; a negative
    // answer ends the drag.
    run_callback("list drop index callback", [&] { answer = drop_index(list, from, from); });
    if (answer < 0) return;
    // Reset so that the first answer cannot pass for the second if the next callback sets none.
    answer = -1;
    run_callback("list drop index callback", [&] { answer = drop_index(list, from, to); });
    // A refused target, or a landing on the starting row, moves nothing.
    if (answer < 0 || answer == from || move_row == nullptr) return;
    run_callback("list move callback", [&] { move_row(list, from, answer); });
}

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

// The three unnamed callbacks are accepted to match the signature but not kept, so this layer
// never calls them.
VuroXamlHandle vuro_winui_list_new(double row_height, int32_t selectable, int32_t activatable, int32_t reorderable,
                                   VuroListSyncCallback, VuroListRowEventCallback, VuroListRowActionsCallback,
                                   VuroListRowActionCallback on_row_action, VuroListDropIndexCallback on_drop_index,
                                   VuroListMoveRowCallback on_move_row) {
    record("vuro_winui_list_new", "{}, {}, {}, {}", row_height, selectable, activatable, reorderable);
    return entry<VuroXamlHandle>("vuro_winui_list_new", nullptr, [&] {
        fail_if_injected("vuro_winui_list_new");
        const int id = new_element("list");
        element_at(id).control = true;
        ControlRecord list;
        // "rows" has to be a number from the start, because vuro_winui_list_select converts it
        // with std::stoi, which throws on empty text.
        list.props = {{"rows", "0"}, {"reveal", "-2"}, {"selected", ""}};
        // A height of zero or less falls back to 44, so rows that have not been bound still add to
        // the content height.
        list.row_estimate = row_height > 0 ? row_height : 44.0;
        list.on_row_action = on_row_action;
        // Only a reorderable list keeps these two; drag_row gives up when there is no drop
        // callback.
        if (reorderable != 0) {
            list.on_drop_index = on_drop_index;
            list.on_move_row = on_move_row;
        }
        state().controls.records[id] = std::move(list);
        VuroXamlHandle handle = new_handle(id);
        state().calls.back() += fmt::format(" -> {}", ref(handle));
        return handle;
    });
}

void vuro_winui_list_reload(VuroXamlHandle list, int32_t row_count) {
    record("vuro_winui_list_reload", "{}, {}", ref(list), row_count);
    entry_void("vuro_winui_list_reload", [&] {
        ControlRecord* record = list_record(list);
        if (record == nullptr) return;
        record->props["rows"] = std::to_string(std::max(row_count, 0));
        // Heights learned from bound cells are thrown away, and each row starts from the estimate
        // again. A negative count is treated as 0. The selection and the placed cells are left as
        // they were.
        record->row_heights.assign(static_cast<std::size_t>(std::max(row_count, 0)), record->row_estimate);
    });
}

void vuro_winui_list_frame(VuroXamlHandle list, double width, double height) {
    record("vuro_winui_list_frame", "{}, {}, {}", ref(list), width, height);
    entry_void("vuro_winui_list_frame", [&] {
        if (ControlRecord* record = list_record(list)) record->props["frame"] = fmt::format("{}x{}", width, height);
    });
}

void vuro_winui_list_layout(VuroXamlHandle list) { record("vuro_winui_list_layout", "{}", ref(list)); }

void vuro_winui_list_reveal(VuroXamlHandle list, int32_t row) {
    record("vuro_winui_list_reveal", "{}, {}", ref(list), row);
    entry_void("vuro_winui_list_reveal", [&] {
        // Stored as given, without a check against the row count.
        if (ControlRecord* record = list_record(list)) record->props["reveal"] = std::to_string(row);
    });
}

int32_t vuro_winui_list_cells(VuroXamlHandle list, VuroListCellInfo* out, int32_t capacity) {
    record("vuro_winui_list_cells", "{}, {}", ref(list), capacity);
    ControlRecord* record = list_record(list);
    if (record == nullptr) return 0;
    const auto count = static_cast<int32_t>(record->list_cells.size());
    // Writing stops at the capacity, but the full count is returned. With 5 cells and room for 2,
    // two are written and 5 is the answer, so a null buffer can be used to ask for the size.
    for (int32_t i = 0; out != nullptr && i < std::min(count, capacity); ++i) out[i] = record->list_cells[i];
    return count;
}

// Gives the row shown by a cell its real height in place of the estimate. The width is only
// recorded.
void vuro_winui_list_bind_cell(VuroXamlHandle list, VuroXamlHandle cell, uint64_t token, double width, double height) {
    record("vuro_winui_list_bind_cell", "{}, {}, {}, {}, {}", ref(list), ref(cell), token, width, height);
    ControlRecord* record = list_record(list);
    if (record == nullptr) return;
    for (const VuroListCellInfo& placed : record->list_cells) {
        // Cell and token must both match a placed entry, so binding with an outdated token changes
        // nothing.
        if (placed.cell != cell || placed.token != token || placed.row < 0) continue;
        // The cells may have been placed before a reload that shortened the list, so the row is
        // checked against the present heights.
        if (static_cast<std::size_t>(placed.row) < record->row_heights.size())
            record->row_heights[static_cast<std::size_t>(placed.row)] = height;
    }
}

// Sums estimates and bound heights alike: three rows at 44 with the middle one bound at 60 give 44
// + 60 + 44 = 148.
double vuro_winui_list_content_height(VuroXamlHandle list) {
    record("vuro_winui_list_content_height", "{}", ref(list));
    ControlRecord* record = list_record(list);
    if (record == nullptr) return 0;
    double total = 0;
    for (double height : record->row_heights) total += height;
    return total;
}

void vuro_winui_list_select(VuroXamlHandle list, const int32_t* rows, int32_t count) {
    record("vuro_winui_list_select", "{}, {}", ref(list), count);
    entry_void("vuro_winui_list_select", [&] {
        ControlRecord* record = list_record(list);
        if (record == nullptr) return;
        const int rows_total = std::stoi(record->props["rows"]);
        std::string selected;
        for (int32_t i = 0; rows != nullptr && i < count; ++i) {
            // Rows outside the list are dropped, while order and duplicates are kept: with 4 rows,
            // 3, 9, 1 becomes "3,1". Null rows or a count of 0 clear the selection.
            if (rows[i] < 0 || rows[i] >= rows_total) continue;
            if (!selected.empty()) selected.push_back(',');
            selected.append(std::to_string(rows[i]));
        }
        record->props["selected"] = selected;
    });
}

void vuro_winui_list_headers(VuroXamlHandle list, const int32_t* rows, int32_t count) {
    record("vuro_winui_list_headers", "{}, {}", ref(list), count);
    entry_void("vuro_winui_list_headers", [&] {
        ControlRecord* record = list_record(list);
        if (record == nullptr) return;
        std::string headers;
        // Unlike the selection, header rows are not checked against the row count.
        for (int32_t i = 0; rows != nullptr && i < count; ++i) {
            if (!headers.empty()) headers.push_back(',');
            headers.append(std::to_string(rows[i]));
        }
        record->props["headers"] = headers;
    });
}

int32_t vuro_winui_list_pinned_header(VuroXamlHandle list, VuroXamlHandle* host, double* width) {
    record("vuro_winui_list_pinned_header", "{}", ref(list));
    ControlRecord* record = list_record(list);
    // The caller's host and width stay unwritten in this case. Either pointer may also be null
    // when only the row is wanted.
    if (record == nullptr || record->pinned_row < 0) return -1;
    if (host != nullptr) *host = record->pinned_host;
    if (width != nullptr) *width = record->pinned_width;
    return record->pinned_row;
}

void vuro_winui_list_place_pinned_header(VuroXamlHandle list, int32_t row, double width, double height) {
    // Recording is all that happens; what vuro_winui_list_pinned_header reports still comes from
    // set_pinned_header.
    record("vuro_winui_list_place_pinned_header", "{}, {}, {}, {}", ref(list), row, width, height);
}

// Opens a fresh description for one cell. It is built apart from row_actions, so the previous
// actions stay in force until vuro_winui_list_actions_end.
void vuro_winui_list_actions_begin(VuroXamlHandle list, VuroXamlHandle cell) {
    record("vuro_winui_list_actions_begin", "{}, {}", ref(list), ref(cell));
    if (ControlRecord* record = list_record(list)) record->describing_actions[cell].clear();
}

void vuro_winui_list_action_add(VuroXamlHandle list, VuroXamlHandle cell, uint64_t key, int32_t side, int32_t index,
                                const char* title, const char* glyph, int32_t style, const double* color) {
    // The raw side is recorded here, before it is narrowed below. A colour that is not null must
    // point to four doubles.
    record("vuro_winui_list_action_add", "{}, {}, {}, {}, {}, \"{}\", \"{}\", {}, {}", ref(list), ref(cell), key, side,
           index, title == nullptr ? "" : title, glyph == nullptr ? "" : glyph, style,
           color == nullptr ? std::string("null") : fmt::format("{},{},{},{}", color[0], color[1], color[2], color[3]));
    ControlRecord* record = list_record(list);
    if (record == nullptr) return;
    // Sides other than 0 are stored as 1, and that is what the action callback later receives.
    const std::int32_t chosen_side = side == 0 ? 0 : 1;
    // Side 2, index 0, key 7, title "Delete", glyph "bin" and style 1 give "1 0 7 Delete bin 1",
    // with the colour appended if there is one.
    std::string text = fmt::format("{} {} {} {} {} {}", chosen_side, index, key, title == nullptr ? "" : title,
                                   glyph == nullptr ? "" : glyph, style);
    if (color != nullptr) text += fmt::format(" {},{},{},{}", color[0], color[1], color[2], color[3]);
    record->describing_actions[cell].push_back(FakeRowAction{chosen_side, index, key, std::move(text)});
}

void vuro_winui_list_actions_end(VuroXamlHandle list, VuroXamlHandle cell) {
    record("vuro_winui_list_actions_end", "{}, {}", ref(list), ref(cell));
    // Replaces the old actions as a whole, so a begin and end with nothing added between them
    // removes them.
    if (ControlRecord* record = list_record(list)) record->row_actions[cell] = record->describing_actions[cell];
}

// The element and its record stay, so the list's last state can still be read afterwards.
void vuro_winui_list_destroy(VuroXamlHandle list) { record("vuro_winui_list_destroy", "{}", ref(list)); }

}  // extern "C"
