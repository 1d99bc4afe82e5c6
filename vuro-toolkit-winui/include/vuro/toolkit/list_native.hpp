// The native virtualised list driven by its binding: creation, sources,
// the posted refresh that fills the realised cells, frames, list commands,
// removal, and the six callbacks the native list reports through.
//
// Every change of rows (a new source, a row change, a reload command, a
// deleted or moved row) becomes one refresh with reload: the native list
// only knows whole reloads, so headers and the row count are given again
// and every realised cell is bound afresh. A frame change or a relayout asks
// for a refresh without reload, which binds only cells whose row, key or
// token moved and lays out again those whose width moved by more than 0.25.
// A list is as tall as its rows unless its container makes it fill.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "vuro/core/list_records.hpp"
#include "vuro/core/lists.hpp"
#include "vuro/toolkit/list_binding.hpp"
#include "vuro/xaml/list.h"

namespace vuro {

// The estimated row height of a new list: the fixed height (at least 1) in
// fixed mode, 44 when rows are measured.
double tk_list_estimated_row_height(const ListBindingProps& props);

// The binding's view of the list piece's node props: its flag bytes in the
// record's order, so activatable, selectable, the first option byte and
// reorderable keep the binding's first four places.
ListBindingProps tk_list_binding_props(const ListProps& piece);

// The core's list callbacks as the binding's row source. A cell's id is its
// native handle, which is also the core's cell key; absent callbacks stay
// absent so optional pairs keep their meaning.
ListSource tk_list_source(const ListCallbacks& callbacks);

// Creates the native list with the six callbacks below and registers its
// binding for `node`; null when the native list could not be made.
VuroXamlHandle tk_list_create(PackedNode node, const ListBindingProps& props);
void tk_list_set_source(VuroXamlHandle list, ListSource source);
// Posts one refresh unless one is already on its way.
void tk_list_request_refresh(VuroXamlHandle list, bool reload);
// The posted refresh, for the node it was posted for.
void tk_list_refresh(VuroXamlHandle list, PackedNode node);
void tk_list_set_frame(VuroXamlHandle list, double width, double height);
// The list's measured height: its rows' height (whole pixels), never more
// than a proposed height, so a list sizes to its rows unless its container
// makes it fill. When a refresh changes the rows' height enough to move
// that answer, the list's node is laid out again: after the rows are given
// anew, before their cells are laid out, and after that.
double tk_list_measure_height(VuroXamlHandle list, std::optional<double> proposed);
void tk_list_command(VuroXamlHandle list, const ListCommand& command);
void tk_list_destroy(VuroXamlHandle list);

// The native list's callbacks.
void tk_list_on_content_changed(VuroXamlHandle list) noexcept;
void tk_list_on_row_event(VuroXamlHandle list, std::int32_t row, std::int32_t flags) noexcept;
void tk_list_on_row_actions(VuroXamlHandle list, VuroXamlHandle cell, std::int32_t row) noexcept;
void tk_list_on_row_action(VuroXamlHandle list, std::int32_t row, std::uint64_t key, std::int32_t side,
                           std::int32_t index) noexcept;
std::int32_t tk_list_on_move_target(VuroXamlHandle list, std::int32_t from, std::int32_t to) noexcept;
void tk_list_on_move(VuroXamlHandle list, std::int32_t from, std::int32_t to) noexcept;

}  // namespace vuro
