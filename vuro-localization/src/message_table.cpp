#include "message_table.hpp"

#include <cstddef>
#include <cstring>
#include <utility>

#include "short_text.hpp"

namespace vuro::fluent {
namespace {

constexpr std::uint64_t kKeyMultiplier = 0x9E3779B97F4A7C15ull;  // 2^64 divided by the golden ratio
constexpr std::uint64_t kKeySecret = 0xA0761D6478BD642Full;      // mixed bits that key texts do not cancel

// Both halves of the full product folded together, so that the high bits of
// the inputs reach the low bits that choose a slot.
std::uint64_t folded_multiply(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

template <class Word>
std::uint64_t load(const char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

const Pattern* value_of(const Message& message) { return message.value ? &*message.value : nullptr; }

}  // namespace

// Sixteen bytes per multiply, the last sixteen read where they end (so they
// may overlap bytes already taken); the length goes in first, as the overlap
// would otherwise let a key and its padded twin meet.
std::uint64_t message_key_hash(std::string_view key) {
    const char* bytes = key.data();
    std::size_t left = key.size();
    std::uint64_t seed = folded_multiply(left ^ kKeySecret, kKeyMultiplier);
    if (left <= 16) {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        if (left >= 8) {
            low = load<std::uint64_t>(bytes);
            high = load<std::uint64_t>(bytes + left - 8);
        } else if (left >= 4) {
            low = load<std::uint32_t>(bytes);
            high = load<std::uint32_t>(bytes + left - 4);
        } else if (left > 0) {
            const auto byte = [bytes](std::size_t k) {
                return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[k]));
            };
            low = byte(0) << 16 | byte(left / 2) << 8 | byte(left - 1);
        }
        return folded_multiply(low ^ kKeySecret, high ^ seed);
    }
    for (; left > 16; bytes += 16, left -= 16)
        seed = folded_multiply(load<std::uint64_t>(bytes) ^ kKeySecret, load<std::uint64_t>(bytes + 8) ^ seed);
    const char* end = bytes + left;
    return folded_multiply(load<std::uint64_t>(end - 16) ^ kKeySecret, load<std::uint64_t>(end - 8) ^ seed);
}

MessageKey::MessageKey(std::string_view key) : text(key), hash(message_key_hash(key)) {}

bool MessageTable::insert(const Message& message) {
    if (find(MessageKey(message.id))) return false;
    file(message, message.id, value_of(message));
    for (const Attribute& attribute : message.attributes) {
        const std::string key = message.id + '.' + attribute.id;
        if (!find(MessageKey(key))) file(message, key, &attribute.value);
    }
    return true;
}

const Message* MessageTable::message(const MessageKey& key) const {
    // Ids hold no dot: a key with one names an attribute.
    if (key.text.find('.') != std::string_view::npos) return nullptr;
    const char* record = find(key);
    return record ? header_of(record).message : nullptr;
}

void MessageTable::file(const Message& message, std::string_view key, const Pattern* pattern) {
    const bool plain = pattern && pattern->is_plain_text();
    const std::string_view plain_text = plain ? std::string_view(pattern->elements.front().text) : std::string_view();
    const RecordHeader header{&message, pattern, static_cast<std::uint32_t>(key.size()),
                              plain ? static_cast<std::uint32_t>(plain_text.size()) : kNotPlain};
    const auto record = static_cast<std::uint32_t>(texts_.size());
    texts_.append(reinterpret_cast<const char*>(&header), sizeof header);
    texts_ += key;
    texts_ += plain_text;
    ++records_;
    if (4 * records_ > 3 * slots_.size())
        grow_index();
    else
        index(record, message_key_hash(key));
}

void MessageTable::index(std::uint32_t record, std::uint64_t hash) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t k = hash & mask;
    while (slots_[k].record != 0) k = (k + 1) & mask;
    slots_[k] = {record + 1, hash_high(hash)};
}

void MessageTable::grow_index() {
    slots_.assign(slots_.empty() ? 16 : 2 * slots_.size(), Slot{});
    for (std::uint32_t record = 0; record < texts_.size();) {
        const RecordHeader header = header_of(texts_.data() + record);
        index(record, message_key_hash(std::string_view(texts_.data() + record + sizeof header, header.key_size)));
        record += static_cast<std::uint32_t>(sizeof header + header.key_size +
                                             (header.plain_size == kNotPlain ? 0 : header.plain_size));
    }
}

}  // namespace vuro::fluent
