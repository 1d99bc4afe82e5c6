/*
 * Compiles filter expressions on first use and keeps them, one per slot, for threads to share
 * without a lock. A slot goes once from null to either an owned RE2 or the shared refusal marker,
 * and then stays so until the destructor.
 */
#include <re2/re2.h>

#include "engine_data.hpp"

namespace pellix::adblock {
namespace {

// Stands in a slot whose expression RE2 refused, so it is not compiled again.
re2::RE2* refused_marker() {
    // Only its address matters; it is never run against a URL.
    static re2::RE2 marker("a^");
    return &marker;
}

}  // namespace

RegexCache::RegexCache(std::size_t count) : count_(count), slots_(std::make_unique<std::atomic<re2::RE2*>[]>(count)) {
    for (std::size_t i = 0; i < count; ++i) slots_[i].store(nullptr, std::memory_order_relaxed);
}

RegexCache::~RegexCache() {
    for (std::size_t i = 0; i < count_; ++i) {
        re2::RE2* re = slots_[i].load(std::memory_order_relaxed);
        // The marker is a static shared by all caches, so it must not be deleted.
        if (re != refused_marker()) delete re;
    }
}

// `expression` and `match_case` count only while the slot is empty, so a slot must be given the
// same pair each time. `slot` is not checked against the count.
bool RegexCache::matches(std::uint16_t slot, std::string_view expression, bool match_case, std::string_view url) const {
    re2::RE2* re = slots_[slot].load(std::memory_order_acquire);
    if (!re) {
        re2::RE2::Options options;
        options.set_log_errors(false);
        options.set_case_sensitive(match_case);
        auto compiled = std::make_unique<re2::RE2>(re2::StringPiece(expression.data(), expression.size()), options);
        re2::RE2* fresh = compiled->ok() ? compiled.release() : refused_marker();
        re2::RE2* expected = nullptr;
        // Publishes the finished object to the acquire loads; on failure `expected` receives the
        // winner's pointer.
        if (slots_[slot].compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
            re = fresh;
        } else {
            if (fresh != refused_marker()) delete fresh;  // another thread was first
            re = expected;
        }
    }
    if (re == refused_marker()) return false;
    return re2::RE2::PartialMatch(re2::StringPiece(url.data(), url.size()), *re);
}

std::size_t RegexCache::memory_usage() const {
    std::size_t total = count_ * sizeof(std::atomic<re2::RE2*>);
    for (std::size_t i = 0; i < count_; ++i) {
        re2::RE2* re = slots_[i].load(std::memory_order_acquire);
        // Grows as slots are filled; empty and refused ones add nothing beyond their pointer.
        if (re && re != refused_marker()) total += sizeof(re2::RE2) + static_cast<std::size_t>(re->ProgramSize()) * 16;
    }
    return total;
}

}  // namespace pellix::adblock
