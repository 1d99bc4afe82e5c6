// What moves by drag and drop, and its byte form between the framework and
// the native layer (carried as "application/vnd.vuro.transfer"). A payload is
// 1 to 256 items; an item offers one content as 1 to 32 entries of distinct
// MIME types. Entry data is shared with atomic counts, so cloning a payload
// copies no data bytes. Every operation here is pure; failure is only ever an
// absent result, and decoding reads nothing beyond the given bytes.
//
// Wire form (integers u32 little-endian, no padding): "VURODND", version 0x01,
// item count; per item its entry count; per entry type length (at most 255),
// data length, type bytes, data bytes. At most 64 MiB in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vuro {

using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;
using ByteView = std::span<const std::uint8_t>;

inline constexpr std::string_view kTransferMimeType = "application/vnd.vuro.transfer";
inline constexpr std::size_t kTransferMaxBytes = 64u * 1024 * 1024;
inline constexpr std::size_t kTransferMaxItems = 256;
inline constexpr std::size_t kTransferMaxEntries = 32;
inline constexpr std::size_t kTransferMaxPaths = 256;

struct TransferEntry {
    std::string type;
    SharedBytes data;  // never null in a decoded payload; null reads as empty
};

struct TransferItem {
    std::vector<TransferEntry> entries;
};

struct TransferPayload {
    std::vector<TransferItem> items;
};

// The bytes of an entry's data (empty for a null buffer).
ByteView spec_entry_bytes(const TransferEntry& entry);
TransferEntry spec_transfer_entry(std::string type, std::string_view data);

std::optional<Bytes> spec_transfer_encode(const TransferPayload& payload);
std::optional<TransferPayload> spec_transfer_decode(ByteView bytes);

// At most 255 bytes, exactly one '/' with bytes on both sides, and only ASCII
// letters, digits and ! # $ & + - . / ^ _. No case folding anywhere.
bool spec_mime_type_valid(std::string_view type);

// Every type of the payload once, in order of first occurrence.
std::vector<std::string> spec_payload_types(const TransferPayload& payload);

// The data of the item's entry with exactly this type; the view borrows the
// entry's shared buffer.
std::optional<ByteView> spec_item_data_for_type(const TransferItem& item, std::string_view type);

// The local paths named by a "text/uri-list" body: only file URIs with an
// empty or "localhost" host; none when any line is not such a URI, when no
// path is named, or when more than 256 are.
std::optional<std::vector<std::string>> spec_file_paths_from_uri_list(ByteView bytes);

}  // namespace vuro
