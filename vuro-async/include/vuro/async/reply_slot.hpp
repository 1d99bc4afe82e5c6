// One-shot, thread-safe answer channels. A worker holds the `ReplySender` and
// answers once; the waiting task polls the `ReplySlot`. The slot completes
// either with the sent value or, when the sender is destroyed unsent, without
// one, and in both cases the task that polled last is woken, always after the
// slot's lock was released. A poll that finds nothing replaces the stored
// waker; a poll after the answer was taken answers ready without a value.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "vuro/base/futures.hpp"

namespace vuro {

namespace detail {

template <class V>
struct ReplyBlock {
    std::mutex lock;
    std::optional<V> value;
    std::optional<Waker> waker;
    bool completed = false;

    // Marks the block completed (with `answer` when given) and wakes the
    // stored waker outside the lock.
    void complete(std::optional<V> answer) {
        std::optional<Waker> taken;
        {
            std::lock_guard guard(lock);
            if (answer) value = std::move(answer);
            completed = true;
            taken = std::exchange(waker, std::nullopt);
        }
        if (taken) std::move(*taken).wake();
    }
};

}  // namespace detail

template <class V>
class ReplySlot;
template <class V>
class ReplySender;

template <class V>
std::pair<ReplySender<V>, ReplySlot<V>> reply_channel();

// The receiving side: a future answering the value, or no value when the
// sender went away without answering.
template <class V>
class ReplySlot {
public:
    using Output = std::optional<V>;

    ReplySlot(ReplySlot&&) noexcept = default;
    ReplySlot& operator=(ReplySlot&&) noexcept = default;

    Poll<std::optional<V>> poll(Context& cx) { return poll(cx.waker()); }

    Poll<std::optional<V>> poll(const Waker& waker) {
        std::unique_lock guard(block_->lock);
        if (block_->value) {
            std::optional<V> taken = std::exchange(block_->value, std::nullopt);
            guard.unlock();
            return Poll<std::optional<V>>::ready(std::move(taken));
        }
        if (block_->completed) return Poll<std::optional<V>>::ready(std::nullopt);
        std::optional<Waker> replaced = std::exchange(block_->waker, waker);
        guard.unlock();
        return Pending{};  // `replaced` is dropped here, outside the lock
    }

private:
    friend std::pair<ReplySender<V>, ReplySlot<V>> reply_channel<V>();
    explicit ReplySlot(std::shared_ptr<detail::ReplyBlock<V>> block) : block_(std::move(block)) {}
    std::shared_ptr<detail::ReplyBlock<V>> block_;
};

// The answering side; move-only. Destroying it unsent completes the slot
// without a value.
template <class V>
class ReplySender {
public:
    ReplySender(ReplySender&& other) noexcept : block_(std::move(other.block_)) {}
    ReplySender& operator=(ReplySender&& other) noexcept {
        if (this != &other) {
            abandon();
            block_ = std::move(other.block_);
        }
        return *this;
    }
    ReplySender(const ReplySender&) = delete;
    ReplySender& operator=(const ReplySender&) = delete;
    ~ReplySender() { abandon(); }

    // Stores the answer and wakes the receiver; consumes the sender.
    void send(V value) && {
        std::shared_ptr<detail::ReplyBlock<V>> block = std::move(block_);
        if (block) block->complete(std::move(value));
    }

private:
    friend std::pair<ReplySender<V>, ReplySlot<V>> reply_channel<V>();
    explicit ReplySender(std::shared_ptr<detail::ReplyBlock<V>> block) : block_(std::move(block)) {}
    void abandon() {
        std::shared_ptr<detail::ReplyBlock<V>> block = std::move(block_);
        if (block) block->complete(std::nullopt);
    }
    std::shared_ptr<detail::ReplyBlock<V>> block_;
};

template <class V>
std::pair<ReplySender<V>, ReplySlot<V>> reply_channel() {
    auto block = std::make_shared<detail::ReplyBlock<V>>();
    return {ReplySender<V>(block), ReplySlot<V>(block)};
}

// A sender that a queued job and the worker both reach. The first `send`
// answers; when the last holder goes while the sender is still inside, the
// slot completes without a value.
template <class V>
class SharedReplySender {
public:
    explicit SharedReplySender(ReplySender<V> sender) : holder_(std::make_shared<Holder>(std::move(sender))) {}

    // False when the sender was already used.
    bool send(V value) const {
        std::optional<ReplySender<V>> sender;
        {
            std::lock_guard guard(holder_->lock);
            sender = std::exchange(holder_->sender, std::nullopt);
        }
        if (!sender) return false;
        std::move(*sender).send(std::move(value));
        return true;
    }

private:
    struct Holder {
        explicit Holder(ReplySender<V> s) : sender(std::move(s)) {}
        std::mutex lock;
        std::optional<ReplySender<V>> sender;
    };
    std::shared_ptr<Holder> holder_;
};

}  // namespace vuro
