// The application callables that structure pieces are made from: the
// condition and content of a dynamic container, the value source and content
// of an optional-content piece, and the item and row sources of lists and
// trees. Each callable is kept in a shared cell of its own; setting a slot
// again releases the callable it held. The pieces that render these values
// read the callables; this file only says what is stored where.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/structure/content_slot.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

// Content builders answer any piece; it is boxed on the way out.
using ContentFn = SharedFn<BoxedPiece()>;

template <class F>
ContentFn content_fn(F content) {
    return ContentFn([content = std::move(content)] { return box_piece(content()); });
}

// Shows the content while the condition holds, else the fallback (or nothing).
// Every flip throws the shown content away and builds the other afresh.
struct DynamicContainerPiece {
    SharedFn<bool()> condition;
    ContentFn content;
    std::optional<ContentFn> fallback;

    // Answers the container node, which stays for the piece's whole life.
    NodeId build(NodeId parent) &&;

    template <class F>
    DynamicContainerPiece with_fallback(F fallback_content) && {
        fallback = content_fn(std::move(fallback_content));
        return std::move(*this);
    }
};

template <class C, class F>
DynamicContainerPiece dynamic_container(C condition, F content) {
    return {SharedFn<bool()>(std::move(condition)), content_fn(std::move(content)), std::nullopt};
}
template <class C, class F, class G>
DynamicContainerPiece dynamic_container(C condition, F content, G fallback) {
    return dynamic_container(std::move(condition), std::move(content)).with_fallback(std::move(fallback));
}

// Shows the content built from the value while the source yields one; the
// content is rebuilt only when the value changes by T's equality.
template <class T>
struct OptionalContentPiece {
    SharedFn<std::optional<T>()> source;
    SharedFn<BoxedPiece(const T&)> content;

    // Answers the container node, never the content's.
    NodeId build(NodeId parent) && {
        auto slot = std::make_shared<detail::ContentSlot>(parent);
        const std::optional<T> value = untrack([&] { return source(); });
        if (slot->live()) {
            slot->clear();
            if (value) slot->show([&] { return content(*value); });
        }
        reactive_effect_new(
            [source = source, content = content, slot,
             previous = std::make_shared<RefCell<std::optional<std::optional<T>>>>()] {
                std::optional<T> value = source();
                const std::optional<std::optional<T>> old = previous->replace(value);
                if (!old) return;  // the build already shows this value
                untrack([&] {
                    if (*old == value || !slot->live()) return;
                    slot->clear();
                    if (value) slot->show([&] { return content(*value); });
                });
            },
            1);
        return slot->container();
    }
};

template <class S, class F>
auto optional_content(S source, F content) {
    using T = typename std::invoke_result_t<S&>::value_type;
    return OptionalContentPiece<T>{SharedFn<std::optional<T>()>(std::move(source)),
                                   SharedFn<BoxedPiece(const T&)>([content = std::move(content)](const T& value) {
                                       return box_piece(content(value));
                                   })};
}

// The rows of a list in display order and the key of each (a text or a
// 64-bit number).
template <class T, class K>
struct KeyedItems {
    SharedFn<std::vector<T>()> items;
    SharedFn<K(const T&)> key;
};

template <class I, class F>
auto keyed_items(I items, F key) {
    using T = typename std::invoke_result_t<I&>::value_type;
    using K = std::decay_t<std::invoke_result_t<F&, const T&>>;
    static_assert(std::is_same_v<K, std::string> || std::is_same_v<K, std::uint64_t>, "a key is a text or a number");
    return KeyedItems<T, K>{SharedFn<std::vector<T>()>(std::move(items)), SharedFn<K(const T&)>(std::move(key))};
}

// The rows of a tree: each row's key and its parent's key (none at the top).
template <class Row>
struct TreeRowSource {
    SharedFn<std::vector<Row>()> rows;
    SharedFn<std::string(const Row&)> key;
    SharedFn<std::optional<std::string>(const Row&)> parent;
};

template <class R, class K, class P>
auto tree_row_source(R rows, K key, P parent) {
    using Row = typename std::invoke_result_t<R&>::value_type;
    return TreeRowSource<Row>{SharedFn<std::vector<Row>()>(std::move(rows)),
                              SharedFn<std::string(const Row&)>(std::move(key)),
                              SharedFn<std::optional<std::string>(const Row&)>(std::move(parent))};
}

}  // namespace vuro::pieces
