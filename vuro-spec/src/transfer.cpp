/*
 * Packs typed items into one byte block, reads such a block back, and extracts local paths from a
 * list of file URIs. A block is the signature and an item count, then for each item an entry
 * count, and for each entry the type length, data length, type and data. Encoding and decoding
 * share the type check and the limits on counts and total size. Both refuse a payload as a whole
 * and never return part of it.
 */
#include "vuro/spec/transfer.hpp"

#include <algorithm>
#include <array>

#include "vuro/base/ascii.hpp"
#include "vuro/base/percent.hpp"
#include "vuro/base/text.hpp"

namespace vuro {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {'V', 'U', 'R', 'O', 'D', 'N', 'D', 0x01};
constexpr std::size_t kMaxTypeLength = 255;

// Writes the lowest byte first on every host: 0x0102 is appended as 02 01 00 00.
void put_u32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Reads forward over untrusted bytes; every read is checked against what remains.
class Reader {
public:
    explicit Reader(ByteView bytes) : bytes_(bytes) {}
    // Cannot wrap, because pos_ only moves after a check against this value.
    std::size_t remaining() const { return bytes_.size() - pos_; }
    std::optional<std::uint32_t> u32() {
        if (remaining() < 4) return std::nullopt;
        std::uint32_t value = 0;
        // Works from the highest byte down, undoing put_u32: 02 01 00 00 passes through 0, 0 and 1
        // to 0x0102.
        for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[pos_ + static_cast<std::size_t>(i)];
        pos_ += 4;
        return value;
    }
    // The view borrows the input bytes and is valid only as long as they are. A refused take
    // leaves the position where it was.
    std::optional<ByteView> take(std::size_t count) {
        if (remaining() < count) return std::nullopt;
        ByteView view = bytes_.subspan(pos_, count);
        pos_ += count;
        return view;
    }

private:
    ByteView bytes_;
    std::size_t pos_ = 0;
};

bool is_mime_byte(unsigned char c) {
    if (is_ascii_alnum(c)) return true;
    return std::string_view("!#$&+-./^_").find(static_cast<char>(c)) != std::string_view::npos;
}

// The caller keeps one seen list per item, so a type may occur once in an item but again in
// another. The transfer format's own type is refused as an entry.
bool entry_type_allowed(std::string_view type, const std::vector<std::string_view>& seen) {
    if (!spec_mime_type_valid(type) || type == kTransferMimeType) return false;
    return std::find(seen.begin(), seen.end(), type) == seen.end();
}

std::string_view as_text(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Percent-decodes a file URI's path. A '%' without two hex digits after it,
// and a zero byte (escaped or literal), refuse the whole path.
std::optional<std::string> decode_path(std::string_view path) {
    // The length test comes first so that the two digits exist before they are read. In "/a%4" the
    // sign is at 2 of 4 bytes, which leaves 2, so the path is refused.
    for (std::size_t at = path.find('%'); at != std::string_view::npos; at = path.find('%', at + 1))
        if (path.size() - at < 3 || !is_hex_digit(path[at + 1]) || !is_hex_digit(path[at + 2])) return std::nullopt;
    std::string decoded = percent_decode(path);
    if (decoded.find('\0') != std::string::npos) return std::nullopt;
    return decoded;
}

// The local path of one file URI line, or none.
std::optional<std::string> file_uri_path(std::string_view line) {
    constexpr std::string_view kScheme = "file://";
    constexpr std::string_view kLocalHost = "localhost";
    if (!line.starts_with(kScheme) || line.size() == kScheme.size()) return std::nullopt;
    std::string_view rest = line.substr(kScheme.size());
    if (rest.front() != '/') {
        if (!rest.starts_with(kLocalHost) || rest.substr(kLocalHost.size()).substr(0, 1) != "/") return std::nullopt;
        rest.remove_prefix(kLocalHost.size());
    }
    // Runs before decoding, so a file name can still contain these characters in escaped form:
    // "%23" passes and becomes "#".
    if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    auto path = decode_path(rest);
    // Escapes can produce arbitrary bytes, so the decoded path needs its own UTF-8 check even
    // though the list was already valid.
    if (!path || !utf8_is_valid(*path)) return std::nullopt;
    if (path->size() > 2 && (*path)[2] == ':') path->erase(0, 1);  // "/C:/..." is a drive path
    return path;
}

}  // namespace

// The view borrows the entry's buffer; an entry without data reads as empty.
ByteView spec_entry_bytes(const TransferEntry& entry) {
    if (!entry.data) return {};
    return ByteView(*entry.data);
}

TransferEntry spec_transfer_entry(std::string type, std::string_view data) {
    return {std::move(type), std::make_shared<const Bytes>(data.begin(), data.end())};
}

// Accepts exactly one slash with something on both sides. Parameters are refused, since
// "text/plain;charset=utf-8" contains ';' and '=', which are not in the allowed set.
bool spec_mime_type_valid(std::string_view type) {
    if (type.size() > kMaxTypeLength) return false;
    const std::size_t slash = type.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == type.size()) return false;
    if (type.find('/', slash + 1) != std::string_view::npos) return false;
    return std::all_of(type.begin(), type.end(), [](char c) { return is_mime_byte(static_cast<unsigned char>(c)); });
}

std::optional<Bytes> spec_transfer_encode(const TransferPayload& payload) {
    const std::size_t item_count = payload.items.size();
    if (item_count == 0 || item_count > kTransferMaxItems) return std::nullopt;
    Bytes out(kSignature.begin(), kSignature.end());
    put_u32(out, static_cast<std::uint32_t>(item_count));
    for (const TransferItem& item : payload.items) {
        const std::size_t entry_count = item.entries.size();
        if (entry_count == 0 || entry_count > kTransferMaxEntries) return std::nullopt;
        put_u32(out, static_cast<std::uint32_t>(entry_count));
        std::vector<std::string_view> seen;
        for (const TransferEntry& entry : item.entries) {
            if (!entry_type_allowed(entry.type, seen)) return std::nullopt;
            seen.push_back(entry.type);
            const ByteView data = spec_entry_bytes(entry);
            // Compared piecewise so that no sum can wrap; an item's count may
            // already have pushed the output past the limit.
            if (out.size() > kTransferMaxBytes) return std::nullopt;
            // An entry costs 8 bytes for its two lengths, plus type and data: "text/plain" with 5
            // bytes of data needs 8 + 10 + 5 = 23.
            const std::size_t room = kTransferMaxBytes - out.size();
            if (room < 8 || room - 8 < entry.type.size() || room - 8 - entry.type.size() < data.size())
                return std::nullopt;
            put_u32(out, static_cast<std::uint32_t>(entry.type.size()));
            put_u32(out, static_cast<std::uint32_t>(data.size()));
            out.insert(out.end(), entry.type.begin(), entry.type.end());
            out.insert(out.end(), data.begin(), data.end());
        }
    }
    return out;
}

std::optional<TransferPayload> spec_transfer_decode(ByteView bytes) {
    // The minimum of 12 is the 8 signature bytes plus the 4 of the item count. The signature
    // comparison and the unchecked first read below both rely on it.
    if (bytes.size() > kTransferMaxBytes || bytes.size() < 12) return std::nullopt;
    if (!std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) return std::nullopt;
    Reader reader(bytes.subspan(kSignature.size()));
    const std::uint32_t item_count = *reader.u32();
    if (item_count == 0 || item_count > kTransferMaxItems) return std::nullopt;
    TransferPayload payload;
    // The count has just been limited, so a wrong one cannot cause a huge reservation.
    payload.items.reserve(item_count);
    for (std::uint32_t i = 0; i < item_count; ++i) {
        const auto entry_count = reader.u32();
        if (!entry_count || *entry_count == 0 || *entry_count > kTransferMaxEntries) return std::nullopt;
        TransferItem item;
        std::vector<std::string_view> seen;
        for (std::uint32_t e = 0; e < *entry_count; ++e) {
            const auto type_length = reader.u32();
            const auto data_length = reader.u32();
            if (!type_length || !data_length || *type_length > kMaxTypeLength) return std::nullopt;
            const auto type_bytes = reader.take(*type_length);
            if (!type_bytes) return std::nullopt;
            const std::string_view type = as_text(*type_bytes);
            if (!utf8_is_valid(type) || !entry_type_allowed(type, seen)) return std::nullopt;
            // The view points into the input, not into item.entries, whose strings may move as
            // that vector grows.
            seen.push_back(type);
            const auto data = reader.take(*data_length);
            if (!data) return std::nullopt;
            item.entries.push_back({std::string(type), std::make_shared<const Bytes>(data->begin(), data->end())});
        }
        payload.items.push_back(std::move(item));
    }
    // Bytes left over after the last item refuse the block.
    if (reader.remaining() != 0) return std::nullopt;
    return payload;
}

// Lists each type once, in order of first appearance across all items.
std::vector<std::string> spec_payload_types(const TransferPayload& payload) {
    std::vector<std::string> types;
    for (const TransferItem& item : payload.items)
        for (const TransferEntry& entry : item.entries)
            if (std::find(types.begin(), types.end(), entry.type) == types.end()) types.push_back(entry.type);
    return types;
}

// Absent means that the item lacks the type; an entry that exists but holds no data gives an empty
// view instead.
std::optional<ByteView> spec_item_data_for_type(const TransferItem& item, std::string_view type) {
    for (const TransferEntry& entry : item.entries)
        if (entry.type == type) return spec_entry_bytes(entry);
    return std::nullopt;
}

// One line that is not a usable local file URI refuses the whole list, as does a list without any
// path.
std::optional<std::vector<std::string>> spec_file_paths_from_uri_list(ByteView bytes) {
    const std::string_view text = as_text(bytes);
    if (!utf8_is_valid(text)) return std::nullopt;
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // After the last line this lands past the end of the text and stops the loop, so a missing
        // final newline is fine.
        start = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = trim_white_space(line);
        if (line.empty() || line.front() == '#') continue;
        auto path = file_uri_path(line);
        // Exactly kTransferMaxPaths paths are accepted; one more refuses the list instead of
        // cutting it short.
        if (!path || paths.size() == kTransferMaxPaths) return std::nullopt;
        paths.push_back(std::move(*path));
    }
    if (paths.empty()) return std::nullopt;
    return paths;
}

}  // namespace vuro
