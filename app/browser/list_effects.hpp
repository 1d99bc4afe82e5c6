// Effects that keep native lists and text fields in step with the browser's
// state: the rows effect reloads the native rows only when the keys differ
// from those the row provider last handed over (or none were handed since),
// the editing effect forwards edit mode, the scroll effect forwards scroll
// requests, and the selection effect hands a requested text selection to a
// field. Each records on its first run and acts on later runs only.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/reactive/trigger.hpp"

namespace pellix {

using RowKeys = std::vector<std::uint64_t>;
// The keys the row provider last handed to the native list; emptied by
// every later run of the rows effect.
using HandedRowKeys = std::shared_ptr<vuro::RefCell<std::optional<RowKeys>>>;

struct ListRowsBinding {
    vuro::NodeId list;
    vuro::SharedFn<RowKeys()> row_keys;  // tracked
    HandedRowKeys handed;
    bool initial_scroll = false;
    std::optional<vuro::SharedFn<void()>> on_rows_changed;
};

void list_rows_effect(ListRowsBinding binding);

// The selection property of a native text field, in characters.
struct TextFieldSelection {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const TextFieldSelection&, const TextFieldSelection&) = default;
};
// Both ends clamped to the text's characters (not bytes), smaller first.
TextFieldSelection text_field_selection_clamp(std::pair<std::size_t, std::size_t> wanted, std::string_view text);
// On each request, and while the owner current at creation lives, posts the
// clamped selection to the field after the current turn.
void text_field_selection_effect(vuro::NodeId field, vuro::Trigger request, vuro::Signal<std::string> text,
                                 vuro::SharedFn<std::pair<std::size_t, std::size_t>()> selection);
void list_editing_effect(vuro::NodeId list, vuro::SharedFn<bool()> editing);
void list_scroll_effect(vuro::NodeId list, vuro::Trigger scroll);

}  // namespace pellix
