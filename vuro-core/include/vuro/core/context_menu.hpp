// Context menus kept per node (a static item list or a builder), menu
// providers, and what a menu lookup answers. Drag sources and drop targets
// are registered with the toolkit and not kept by the host.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/spec/transfer.hpp"

namespace vuro {

using MenuBuilder = SharedFn<std::vector<MenuItem>()>;

// Yields a node's menu when the platform asks for one.
class MenuProvider {
public:
    virtual ~MenuProvider() = default;
    virtual std::vector<MenuItem> menu_items() = 0;
};
using SharedMenuProvider = std::shared_ptr<MenuProvider>;

struct ContextMenu {
    std::variant<std::vector<MenuItem>, MenuBuilder> value;
};

// The menu found for a node: a provider, a builder, or a shared copy of an item list.
struct MenuSource {
    std::variant<SharedMenuProvider, MenuBuilder, std::shared_ptr<const std::vector<MenuItem>>> value;
};
// The items the source yields now; a provider and a builder are program
// code, so call this outside any borrow of the tree.
std::vector<MenuItem> menu_items_of(const MenuSource& source);

// Called with the drag's start position; no payload starts no drag.
using DragDataProvider = SharedFn<std::optional<TransferPayload>(double, double)>;

// A drag over a drop target, as the native layer reports it.
struct DragOver {
    std::vector<std::string> types;  // the formats the dragged data offers
    std::uint32_t permitted = 0;     // the operations the drag permits
    double x = 0;
    double y = 0;
    bool own_origin = false;  // the drag started in this program
};

struct DropTargetSpec {
    std::vector<std::string> accepted_types;
    // The operation to perform; 0 refuses.
    SharedFn<std::uint32_t(const DragOver&)> drag_over;
    // The decoded transfer data of an accepted drop -> whether it was taken.
    SharedFn<bool(const TransferPayload&)> drop;
};

}  // namespace vuro
