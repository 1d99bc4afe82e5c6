// Entries due at a deadline, taken earliest deadline first and, for equal
// deadlines, in the order they were pushed. Not locked: the owner guards it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vuro {

template <class Instant, class Value>
class DeadlineHeap {
public:
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    void push(Instant deadline, Value value) {
        entries_.push_back(Entry{deadline, next_seq_++, std::move(value)});
        std::push_heap(entries_.begin(), entries_.end(), fires_later);
    }

    // The earliest deadline; the heap must not be empty.
    const Instant& next_deadline() const { return entries_.front().deadline; }

    // Removes and answers the entry that is due first; the heap must not be empty.
    Value pop() {
        std::pop_heap(entries_.begin(), entries_.end(), fires_later);
        Value value = std::move(entries_.back().value);
        entries_.pop_back();
        return value;
    }

private:
    struct Entry {
        Instant deadline;
        std::uint64_t seq;
        Value value;
    };

    // The standard heap keeps its greatest element on top, so "greater" here
    // means due later.
    static bool fires_later(const Entry& a, const Entry& b) {
        return a.deadline != b.deadline ? b.deadline < a.deadline : a.seq > b.seq;
    }

    std::vector<Entry> entries_;
    std::uint64_t next_seq_ = 0;
};

}  // namespace vuro
