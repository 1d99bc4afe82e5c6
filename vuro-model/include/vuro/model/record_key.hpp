// Record keys: every record of a store is named by one 64-bit `RecordKey`.
// Below 2^63 the key is a plain integer; with bit 63 set its low 63 bits index
// the process-wide `KeyInterner`, which holds the richer identities (128-bit
// ids, shared texts, static texts). An interned value keeps its key for the
// whole run: entries are only ever appended, never removed or replaced.
// Integer keys never touch the interner.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "vuro/base/poison_mutex.hpp"

namespace vuro {

using RecordKey = std::uint64_t;

inline constexpr RecordKey kRecordKeyInternedBit = RecordKey{1} << 63;

// A 128-bit identifier, compared by value.
struct Id128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    friend bool operator==(Id128, Id128) = default;
};

// An immutable text shared by all its holders (atomic count), compared by content.
struct SharedText {
    std::shared_ptr<const std::string> text;

    static SharedText of(std::string value) { return {std::make_shared<const std::string>(std::move(value))}; }
    friend bool operator==(const SharedText& a, const SharedText& b) {
        return a.text == b.text || (a.text && b.text && *a.text == *b.text);
    }
};

// A text in static storage, compared by identity: the same address and length.
// Two static texts with the same content at different addresses differ.
struct StaticText {
    std::string_view text;
    friend bool operator==(StaticText a, StaticText b) {
        return a.text.data() == b.text.data() && a.text.size() == b.text.size();
    }
};

// The unpacked form of a key: Integer, Id128, Shared or Static, in that order.
using RecordKeyValue = std::variant<std::uint64_t, Id128, SharedText, StaticText>;

// What the interner holds, kind 0 Id128, 1 Shared, 2 Static. Values of
// different kinds are never equal, whatever their content.
using InternedKey = std::variant<Id128, SharedText, StaticText>;

class KeyInterner {
public:
    KeyInterner();

    // The key already issued for an equal value, or a new entry's key.
    // Stops with "key interner poisoned" once a holder of the lock stopped.
    RecordKey intern(InternedKey value);
    // The value of an interned key (bit 63 set); none for an index never issued.
    std::optional<RecordKeyValue> resolve(RecordKey key);

private:
    friend struct KeyInternerProbe;  // tests reach the lock through it

    struct Hash {
        std::uint64_t k0 = 0;
        std::uint64_t k1 = 0;
        std::size_t operator()(const InternedKey& key) const;
    };
    struct Table {
        std::vector<InternedKey> entries;
        std::unordered_map<InternedKey, RecordKey, Hash> lookup;
    };
    PoisonMutex<Table> table_;
};

inline constexpr const char* kKeyInternerPoisoned = "key interner poisoned";

// Integer keys come back unchanged (no check, no interner); the others are
// interned in the process-wide interner.
RecordKey store_key_intern(const RecordKeyValue& value);
RecordKey store_key_intern_entry(InternedKey value);
// Bit 63 clear: the integer. Set: the interned value, or none when never issued.
std::optional<RecordKeyValue> store_key_resolve(RecordKey key);

}  // namespace vuro
