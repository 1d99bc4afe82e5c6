// The messages of a bundle filed by key: "id" for each message and
// "id.attribute" for each of its attributes. A lookup hashes its key once,
// whichever bundles it tries, and builds no text to look it up.
//
// Entries sit in filing order, and each one's key text is followed by its
// pattern's text when that pattern is plain text, in one block of texts; so a
// plain text is found, and copied, without visiting its pattern, and going
// through a catalog in its own order reads memory in order.
//
// Invariants: a key keeps the first entry filed under it (a message whose id
// is filed already adds nothing, and of two attributes of one name the first
// answers); entries point into resources that outlive the table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

    struct Entry {
        std::uint32_t key_start;  // in `texts_`; the plain text follows the key
        std::uint32_t key_size;
        std::uint32_t plain_size;  // kNotPlain when the pattern has placeables
        bool is_attribute;
        const Message* message;
        const Pattern* pattern;  // null for a message without a value
    };
    // An entry's number plus one (0: empty), and the high half of its hash,
    // so that probing past other keys does not visit their entries.
    struct Slot {
        std::uint32_t entry = 0;
        std::uint32_t hash_high = 0;
    };

    const Entry* find(const MessageKey& key) const;
    void file(const Message& message, std::string_view key, const Pattern* pattern, bool is_attribute);
    void index(std::uint32_t entry, std::uint64_t hash);
    void grow_index();
    std::string_view key_of(const Entry& entry) const {
        return std::string_view(texts_.data() + entry.key_start, entry.key_size);
    }

    std::vector<Entry> entries_;
    std::string texts_;
    // Open addressing with linear probing; the size is a power of two and at
    // most half the slots are taken, so every probe meets an empty slot.
    std::vector<Slot> slots_;
};

}  // namespace vuro::fluent
