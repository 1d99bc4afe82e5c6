// Effects that keep native lists in step with the browser's
// state: the rows effect reloads the native rows only when the keys differ
// from those the row provider last handed over (or none were handed since),
// the editing effect forwards edit mode, and the scroll effect forwards
// scroll requests. Each records on its first run and acts on later runs only.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_id.hpp"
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

void list_editing_effect(vuro::NodeId list, vuro::SharedFn<bool()> editing);
void list_scroll_effect(vuro::NodeId list, vuro::Trigger scroll);

}  // namespace pellix
