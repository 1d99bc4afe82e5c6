/*
 * Turns record keys of several kinds into 64-bit numbers and back. Integers pass through
 * unchanged; ids and texts go to one process-wide table, which numbers them in order of arrival
 * and marks the number with `kRecordKeyInternedBit`. Resolving tests that bit to choose between
 * the number itself and the table.
 */
#include "vuro/model/record_key.hpp"

#include <cstdint>

#include "vuro/base/hash.hpp"
#include "vuro/base/thread_local.hpp"

namespace vuro {

namespace {

// Created by its first user and never destroyed, so threads still running at
// exit can use it.
KeyInterner& process_interner() {
    static KeyInterner* const interner = new KeyInterner();
    return *interner;
}

}  // namespace

std::size_t KeyInterner::Hash::operator()(const InternedKey& key) const {
    SipHasher13 h(k0, k1);
    // The kind goes in first, so equal bytes of different kinds feed the hash differently.
    h.write_u8(static_cast<std::uint8_t>(key.index()));
    if (const auto* id = std::get_if<Id128>(&key)) {
        h.write_u64_le(id->high);
        h.write_u64_le(id->low);
    } else if (const auto* shared = std::get_if<SharedText>(&key)) {
        // A null shared text adds nothing beyond its kind.
        if (shared->text) h.write(*shared->text);
    } else {
        // The address and the length only: the equality of static texts is identity.
        const auto& text = std::get<StaticText>(key).text;
        h.write_u64_le(reinterpret_cast<std::uintptr_t>(text.data()));
        h.write_u64_le(text.size());
    }
    return static_cast<std::size_t>(h.finish());
}

KeyInterner::KeyInterner()
    : table_([] {
          // Seeded once, at construction; every lookup must hash with the same two keys.
          const HashKeys seed = next_thread_hash_keys();
          return Table{{}, std::unordered_map<InternedKey, RecordKey, Hash>(0, Hash{seed.k0, seed.k1})};
      }()) {}

// Search and insert share one lock, so two threads interning equal values get the same key.
RecordKey KeyInterner::intern(InternedKey value) {
    auto table = table_.lock_or_panic(kKeyInternerPoisoned);
    if (auto found = table->lookup.find(value); found != table->lookup.end()) return found->second;
    // The third distinct value gets 2 with the bit set. Entries must never be moved or removed, as
    // `resolve` uses the number as an index.
    const RecordKey key = static_cast<RecordKey>(table->entries.size()) | kRecordKeyInternedBit;
    table->entries.push_back(value);
    table->lookup.emplace(std::move(value), key);
    return key;
}

std::optional<RecordKeyValue> KeyInterner::resolve(RecordKey key) {
    const std::uint64_t index = key & ~kRecordKeyInternedBit;
    auto table = table_.lock_or_panic(kKeyInternerPoisoned);
    // A number this table never gave out resolves to nothing.
    if (index >= table->entries.size()) return std::nullopt;
    return std::visit([](const auto& entry) { return RecordKeyValue(entry); }, table->entries[index]);
}

RecordKey store_key_intern(const RecordKeyValue& value) {
    if (const auto* integer = std::get_if<std::uint64_t>(&value)) return *integer;
    if (const auto* id = std::get_if<Id128>(&value)) return store_key_intern_entry(*id);
    if (const auto* shared = std::get_if<SharedText>(&value)) return store_key_intern_entry(*shared);
    return store_key_intern_entry(std::get<StaticText>(value));
}

RecordKey store_key_intern_entry(InternedKey value) { return process_interner().intern(std::move(value)); }

std::optional<RecordKeyValue> store_key_resolve(RecordKey key) {
    if ((key & kRecordKeyInternedBit) == 0) return RecordKeyValue(std::uint64_t{key});
    return process_interner().resolve(key);
}

}  // namespace vuro
