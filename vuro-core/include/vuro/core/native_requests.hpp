// Native work on images that finishes later: registering encoded bytes in the
// native image cache, exporting a canvas drawing as bytes, rasterising a
// drawing offscreen, and requests answered with a text. The requester enters
// an entry under a request key; the answer comes back as a queued action of
// the tree driver and goes to the entry's callback, or else to its shared
// reply (waking the task that waits there). Exactly one answer removes an
// entry; a second answer, or one without an entry, is dropped.
//
// When the requester of a registration or rasterisation has given up (its
// reply is abandoned and it has no callback), the image the native side now
// holds is released again: at once when the tree is free, else at the start
// of the next turn pass.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/image_record.hpp"

namespace vuro {

using ImageAnswer = std::expected<ImageRecord, std::uint8_t>;  // failure: the native code
using BytesAnswer = std::optional<std::vector<std::uint8_t>>;
using RasterAnswer = std::expected<ImageRecord, std::string>;  // failure: the message
using TextAnswer = std::expected<std::string, std::string>;

// Where an answer goes when the requester waits; user-interface thread only.
template <class T>
struct NativeReply {
    RefCell<std::optional<T>> answer;
    RefCell<std::optional<Waker>> waker;
    bool abandoned = false;
};

template <class T>
struct NativeReplyEntry {
    std::uint64_t image_id = 0;  // registrations and rasterisations: the image the request created
    std::shared_ptr<NativeReply<T>> reply;
    OnceFn<void(T)> callback;  // when set, the answer goes here instead of the reply
};

// To the callback when there is one, else into the reply (replacing an older
// answer) and wake its waiter.
template <class T>
void tree_reply_deliver(NativeReplyEntry<T> entry, T answer) {
    if (entry.callback) {
        entry.callback(std::move(answer));
        return;
    }
    if (!entry.reply) return;
    entry.reply->answer.replace(std::move(answer));
    std::optional<Waker> waker = entry.reply->waker.replace(std::nullopt);
    if (waker) std::move(*waker).wake();
}

// The request side: a fresh key, and the entry that waits under it.
std::uint64_t tree_native_request_key();
void tree_expect_image_registration(std::uint64_t key, NativeReplyEntry<ImageAnswer> entry);
void tree_expect_bitmap_export(std::uint64_t key, NativeReplyEntry<BytesAnswer> entry);
void tree_expect_canvas_rasterization(std::uint64_t key, NativeReplyEntry<RasterAnswer> entry);
void tree_expect_text_result(std::uint64_t key, NativeReplyEntry<TextAnswer> entry);

// The answers, as the turn loop hands them over.
void tree_image_registered(std::uint64_t key, ImageAnswer answer);
void tree_bitmap_exported(std::uint64_t key, BytesAnswer answer);
void tree_canvas_rasterized(std::uint64_t key, RasterAnswer answer);
void tree_text_result(std::uint64_t key, TextAnswer answer);

void tree_queue_image_release(std::uint64_t image_id);
// Drops every pending image while the tree is free; the rest wait for a later pass.
void tree_flush_image_releases();
std::vector<std::uint64_t> tree_pending_image_releases();

// Routes the four kinds of answers of the tree driver here, and flushes the
// pending releases at the start of every turn pass.
void tree_native_requests_install_turn_services();

}  // namespace vuro
