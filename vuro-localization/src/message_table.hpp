// The messages of a bundle filed by key: "id" for each message and
// "id.attribute" for each of its attributes. A lookup hashes its key once,
// whichever bundles it tries, and builds no text to look it up.
//
// Each key is filed as a record in one block of texts: a small header, the
// key's text and, when its pattern is plain text, that text. The index points
// at records, so a lookup reads its slot and then one place in the block,
// where the key is compared and a plain text is found, and copied, without
// visiting the pattern; going through a catalog in its own order reads the
// block in order.
//
// Invariants: a key keeps the first entry filed under it (a message whose id
// is filed already adds nothing, and of two attributes of one name the first
// answers); entries point into resources that outlive the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "short_text.hpp"
#include "vuro/localization/fluent_ast.hpp"
#include "vuro/localization/fluent_bundle.hpp"

namespace vuro::fluent {

// The hash a `MessageKey` carries. Not stable across builds: never store it.
std::uint64_t message_key_hash(std::string_view key);

class MessageTable {
public:
    // Files the message and its attributes; false, filing nothing, when its
    // id is filed already.
    bool insert(const Message& message);

    // The message filed under "id"; an "id.attribute" key finds none.
    const Message* message(const MessageKey& key) const;
    // The message's value for "id", the attribute for "id.attribute"; no
    // pattern when the key names neither.
    KeyedPattern pattern(const MessageKey& key) const;

private:
    static constexpr std::uint32_t kNotPlain = UINT32_MAX;

    // The header of a record in `texts_`, unaligned there.
    struct RecordHeader {
        const Message* message;
        const Pattern* pattern;  // null for a message without a value
        std::uint32_t key_size;
        std::uint32_t plain_size;  // kNotPlain when the pattern has placeables
    };
    // A record's place in `texts_` plus one (0: empty), and the high half of
    // its key's hash, so that probing past other keys does not visit them.
    struct Slot {
        std::uint32_t record = 0;
        std::uint32_t hash_high = 0;
    };
    static std::uint32_t hash_high(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
    // The record filed under the key: its header's first byte in `texts_`.
    const char* find(const MessageKey& key) const;
    static RecordHeader header_of(const char* record);
    void file(const Message& message, std::string_view key, const Pattern* pattern);
    void index(std::uint32_t record, std::uint64_t hash);
    void grow_index();

    std::uint32_t records_ = 0;
    std::string texts_;
    // Open addressing with linear probing; the size is a power of two and at
    // most three quarters of the slots are taken, so every probe meets an
    // empty slot, and the index of a catalog stays small beside its texts.
    std::vector<Slot> slots_;
};

// Lookups are defined here, so that a bundle's lookup compiles into one
// function with them.

inline MessageTable::RecordHeader MessageTable::header_of(const char* record) {
    RecordHeader header;
    std::memcpy(&header, record, sizeof header);
    return header;
}

inline const char* MessageTable::find(const MessageKey& key) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = key.hash & mask; slots_[k].record != 0; k = (k + 1) & mask) {
        if (slots_[k].hash_high != hash_high(key.hash)) continue;
        const char* record = texts_.data() + slots_[k].record - 1;
        std::uint32_t key_size;
        std::memcpy(&key_size, record + offsetof(RecordHeader, key_size), sizeof key_size);
        if (key_size == key.text.size() &&
            vuro::detail::same_bytes(record + sizeof(RecordHeader), key.text.data(), key_size))
            return record;
    }
    return nullptr;
}

inline KeyedPattern MessageTable::pattern(const MessageKey& key) const {
    const char* record = find(key);
    if (!record) return {};
    const RecordHeader header = header_of(record);
    if (header.plain_size == kNotPlain) return {header.pattern, std::nullopt};
    return {header.pattern, std::string_view(record + sizeof header + header.key_size, header.plain_size)};
}

}  // namespace vuro::fluent
