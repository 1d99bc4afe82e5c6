/*
 * Matches answers from the native side with the requests waiting for them, and holds back image
 * releases while the tree is busy. A reply entry is parked under a key, and the answer later
 * arrives with that key, directly or through a turn service that unpacks an event. Taking an entry
 * removes it, so a second answer under the same key finds nothing. All state is thread-local, so a
 * request and its answer must be handled on the same thread. An image no longer wanted is dropped
 * at once or queued until a pass starts.
 */
#include "vuro/core/native_requests.hpp"

#include <unordered_map>

#include "vuro/base/thread_local.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_driver.hpp"

namespace vuro {

namespace {

struct NativeRequestRecord {
    // Ids of images that could not be dropped because the tree was borrowed;
    // tree_flush_image_releases empties it.
    RefCell<std::vector<std::uint64_t>> pending_releases;
    RefCell<std::unordered_map<std::uint64_t, NativeReplyEntry<ImageAnswer>>> registrations;
    RefCell<std::unordered_map<std::uint64_t, NativeReplyEntry<BytesAnswer>>> exports;
    RefCell<std::unordered_map<std::uint64_t, NativeReplyEntry<RasterAnswer>>> rasterizations;
    RefCell<std::unordered_map<std::uint64_t, NativeReplyEntry<TextAnswer>>> texts;
    // One counter serves all four maps, so a key does not repeat across request kinds. The first
    // key is 1.
    std::uint64_t next_key = 1;
};
struct NativeRequestTag {};

NativeRequestRecord& requests() { return ThreadLocal<NativeRequestRecord, NativeRequestTag>::get(); }

// Moves the entry out and erases it under one borrow that ends on return. The caller can then run
// a reply that parks a new request without running into a map that is still borrowed.
template <class T>
std::optional<NativeReplyEntry<T>> take_entry(RefCell<std::unordered_map<std::uint64_t, NativeReplyEntry<T>>>& map,
                                              std::uint64_t key) {
    auto entries = map.borrow_mut();
    const auto found = entries->find(key);
    if (found == entries->end()) return std::nullopt;
    NativeReplyEntry<T> entry = std::move(found->second);
    entries->erase(found);
    return entry;
}

// Drops the image when the tree is free; answers false when it must wait.
bool drop_image_if_free(std::uint64_t image_id) {
    auto slot = tree_core_state().tree.try_borrow_mut();
    // Two reasons to answer false: the tree is borrowed elsewhere, or there is no tree at all.
    if (!slot || !**slot) return false;
    (**slot)->image_cache_drop(image_id);
    return true;
}

void release_unwanted_image(std::uint64_t image_id) {
    CoreThreadState& state = tree_core_state();
    if (state.tree.is_borrowed()) {
        tree_queue_image_release(image_id);
        // The queue is worked off when a pass starts, so a turn is requested to bring one about.
        tree_request_turn();
        return;
    }
    drop_image_if_free(image_id);  // without a tree nothing holds the image for us
}

template <class T>
void answer_image_request(RefCell<std::unordered_map<std::uint64_t, NativeReplyEntry<T>>>& map, std::uint64_t key,
                          T answer) {
    std::optional<NativeReplyEntry<T>> entry = take_entry(map, key);
    if (!entry) return;
    // A callback is enough for delivery. A reply counts only while it is not abandoned; with
    // neither, a successful answer leaves an image that has to be released below.
    if (entry->callback || (entry->reply && !entry->reply->abandoned)) {
        tree_reply_deliver(std::move(*entry), std::move(answer));
        return;
    }
    // A failed request left no image behind: the native side dropped it.
    if (answer.has_value()) release_unwanted_image(entry->image_id);
}

}  // namespace

std::uint64_t tree_native_request_key() { return requests().next_key++; }

void tree_expect_image_registration(std::uint64_t key, NativeReplyEntry<ImageAnswer> entry) {
    // Parking a second entry under the same key replaces the first, whose answer is then no longer
    // awaited.
    requests().registrations.borrow_mut()->insert_or_assign(key, std::move(entry));
}

void tree_expect_bitmap_export(std::uint64_t key, NativeReplyEntry<BytesAnswer> entry) {
    requests().exports.borrow_mut()->insert_or_assign(key, std::move(entry));
}

void tree_expect_canvas_rasterization(std::uint64_t key, NativeReplyEntry<RasterAnswer> entry) {
    requests().rasterizations.borrow_mut()->insert_or_assign(key, std::move(entry));
}

void tree_expect_text_result(std::uint64_t key, NativeReplyEntry<TextAnswer> entry) {
    requests().texts.borrow_mut()->insert_or_assign(key, std::move(entry));
}

void tree_image_registered(std::uint64_t key, ImageAnswer answer) {
    answer_image_request(requests().registrations, key, std::move(answer));
}

void tree_canvas_rasterized(std::uint64_t key, RasterAnswer answer) {
    answer_image_request(requests().rasterizations, key, std::move(answer));
}

void tree_bitmap_exported(std::uint64_t key, BytesAnswer answer) {
    // Exported bytes leave no image in the cache, so unlike the image requests there is nothing to
    // release here and the entry goes straight to delivery.
    if (std::optional<NativeReplyEntry<BytesAnswer>> entry = take_entry(requests().exports, key))
        tree_reply_deliver(std::move(*entry), std::move(answer));
}

void tree_text_result(std::uint64_t key, TextAnswer answer) {
    if (std::optional<NativeReplyEntry<TextAnswer>> entry = take_entry(requests().texts, key))
        tree_reply_deliver(std::move(*entry), std::move(answer));
}

void tree_queue_image_release(std::uint64_t image_id) { requests().pending_releases.borrow_mut()->push_back(image_id); }

void tree_flush_image_releases() {
    // Takes the whole list out before the loop, so putting an id back does not change the vector
    // being walked. With 4 and 7 pending and the tree borrowed, both return to the emptied queue
    // in that order and wait for the next pass.
    const std::vector<std::uint64_t> pending = requests().pending_releases.replace({});
    for (std::uint64_t image_id : pending)
        if (!drop_image_if_free(image_id)) tree_queue_image_release(image_id);
}

// Returns a copy; the queue itself is not changed.
std::vector<std::uint64_t> tree_pending_image_releases() { return *requests().pending_releases.borrow(); }

// Connects turn events to the reply functions above. Each service checks for its own event type
// first and ignores an action that carries another.
void tree_native_requests_install_turn_services() {
    tree_set_turn_service(TurnService::ImageRegistered, [](PendingAction action) {
        const auto* cached = action.event.get<PieceEvent::ImageCached>();
        if (cached == nullptr) return;
        // The event carries no failure code; 0 stands for an unknown one.
        tree_image_registered(cached->token, cached->record ? ImageAnswer(*cached->record) : std::unexpected(0));
    });
    tree_set_turn_service(TurnService::BitmapExported, [](PendingAction action) {
        if (auto* exported = action.event.get<PieceEvent::BitmapExported>())
            tree_bitmap_exported(exported->token, exported->bytes);
    });
    tree_set_turn_service(TurnService::VectorRendered, [](PendingAction action) {
        const auto* rendered = action.event.get<PieceEvent::VectorRendered>();
        if (rendered == nullptr) return;
        // A failed render without an error text is answered with an empty one.
        tree_canvas_rasterized(rendered->token, rendered->record ? RasterAnswer(*rendered->record)
                                                                 : std::unexpected(rendered->error.value_or("")));
    });
    tree_set_turn_service(TurnService::TextResult, [](PendingAction action) {
        const auto* result = action.event.get<PieceEvent::TextResult>();
        if (result == nullptr) return;
        // Selector 0 carries the text, any other an error text.
        tree_text_result(result->token,
                         result->selector == 0 ? TextAnswer(result->text) : std::unexpected(result->text));
    });
    tree_set_turn_hook(TurnHook::PassStart, [] { tree_flush_image_releases(); });
}

}  // namespace vuro
