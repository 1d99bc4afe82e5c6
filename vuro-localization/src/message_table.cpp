#include "message_table.hpp"

#include <cstring>
#include <utility>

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

std::uint32_t hash_high(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

// Keys are a few words long: comparing them word by word, the last word read
// where it ends, answers before a call to memcmp would.
bool same_bytes(const char* a, const char* b, std::size_t size) {
    if (size >= 8) {
        for (std::size_t k = 0; k + 8 < size; k += 8)
            if (load<std::uint64_t>(a + k) != load<std::uint64_t>(b + k)) return false;
        return load<std::uint64_t>(a + size - 8) == load<std::uint64_t>(b + size - 8);
    }
    if (size >= 4)
        return load<std::uint32_t>(a) == load<std::uint32_t>(b) &&
               load<std::uint32_t>(a + size - 4) == load<std::uint32_t>(b + size - 4);
    for (std::size_t k = 0; k < size; ++k)
        if (a[k] != b[k]) return false;
    return true;
}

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
    file(message, message.id, value_of(message), false);
    for (const Attribute& attribute : message.attributes) {
        const std::string key = message.id + '.' + attribute.id;
        if (!find(MessageKey(key))) file(message, key, &attribute.value, true);
    }
    return true;
}

const Message* MessageTable::message(const MessageKey& key) const {
    const auto found = find(key);
    if (!found) return nullptr;
    const Entry& entry = entries_[found->header.entry];
    return entry.is_attribute ? nullptr : entry.message;
}

KeyedPattern MessageTable::pattern(const MessageKey& key) const {
    const auto found = find(key);
    if (!found) return {};
    const RecordHeader& header = found->header;
    const Pattern* pattern = entries_[header.entry].pattern;
    if (header.plain_size == kNotPlain) return {pattern, std::nullopt};
    return {pattern, std::string_view(found->record + sizeof(RecordHeader) + header.key_size, header.plain_size)};
}

MessageTable::RecordHeader MessageTable::header_at(std::uint32_t record) const {
    RecordHeader header;
    std::memcpy(&header, texts_.data() + record, sizeof header);
    return header;
}

std::optional<MessageTable::Found> MessageTable::find(const MessageKey& key) const {
    if (slots_.empty()) return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = key.hash & mask; slots_[k].record != 0; k = (k + 1) & mask) {
        if (slots_[k].hash_high != hash_high(key.hash)) continue;
        const std::uint32_t record = slots_[k].record - 1;
        const RecordHeader header = header_at(record);
        const char* at = texts_.data() + record;
        if (header.key_size == key.text.size() && same_bytes(at + sizeof header, key.text.data(), header.key_size))
            return Found{header, at};
    }
    return std::nullopt;
}

void MessageTable::file(const Message& message, std::string_view key, const Pattern* pattern, bool is_attribute) {
    const bool plain = pattern && pattern->is_plain_text();
    const std::string_view plain_text = plain ? std::string_view(pattern->elements.front().text) : std::string_view();
    const RecordHeader header{static_cast<std::uint32_t>(entries_.size()), static_cast<std::uint32_t>(key.size()),
                              plain ? static_cast<std::uint32_t>(plain_text.size()) : kNotPlain};
    entries_.push_back({is_attribute, &message, pattern});
    const auto record = static_cast<std::uint32_t>(texts_.size());
    texts_.append(reinterpret_cast<const char*>(&header), sizeof header);
    texts_ += key;
    texts_ += plain_text;
    if (2 * entries_.size() > slots_.size())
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
        const RecordHeader header = header_at(record);
        index(record, message_key_hash(std::string_view(texts_.data() + record + sizeof header, header.key_size)));
        record += static_cast<std::uint32_t>(sizeof header + header.key_size +
                                             (header.plain_size == kNotPlain ? 0 : header.plain_size));
    }
}

}  // namespace vuro::fluent
