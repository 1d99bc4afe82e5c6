// The swap step shared by conditional and optional content: a container node
// that stays in place and the owner of what it currently shows. Clearing
// disposes that owner first (its cleanups run while the nodes still exist)
// and then removes every child of the container, including nodes something
// else put there. Showing builds a piece under a fresh child of the owner
// that was current when the container was made. The owner cell is never
// borrowed while program code runs, so nested content swaps freely.
#pragma once

#include <memory>
#include <optional>

#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces::detail {

class ContentSlot {
public:
    // Mounts the container under `parent`; the current owner becomes the
    // parent of every content owner.
    explicit ContentSlot(NodeId parent);

    NodeId container() const { return container_; }
    bool live() const;
    // Disposes the shown content and empties the container; without shown
    // content the container is left alone.
    void clear();
    // Calls `make()` and builds its piece into the container, both under a
    // new content owner.
    template <class Make>
    void show(Make&& make) {
        const OwnerKey content = new_content_owner();
        with_owner(content, [&] { build_boxed(box_piece(make()), container_); });
        owner_.replace(content);
    }

private:
    OwnerKey new_content_owner() const;

    NodeId container_;
    OwnerKey parent_owner_;
    RefCell<std::optional<OwnerKey>> owner_;
};

using SharedContentSlot = std::shared_ptr<ContentSlot>;

}  // namespace vuro::pieces::detail
