// A filter list as the blocker knows it: its key, what it blocks, the syntax
// of its text and where it is downloaded from. Catalog lists and the lists a
// user adds by address share this one record.
//
// Invariant: a list id is compared byte for byte; a custom-list id is
// "custom-" and 16 small hexadecimal digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix {

// The key of a filter list.
using SourceId = std::string;

// Stored as one byte in this order.
enum class ListPurpose : std::uint8_t { privacy, ads, cookies, annoyances, social, regional, security };
enum class ListFormat : std::uint8_t { adblock, hosts };

// "privacy", "ads", ... "security".
std::string_view adblock_list_purpose_name(ListPurpose purpose);
// "adblock", "hosts".
std::string_view adblock_list_format_name(ListFormat format);

struct Source {
    SourceId id;
    std::string title;
    ListPurpose purpose = ListPurpose::ads;
    ListFormat format = ListFormat::adblock;
    std::vector<std::string> urls;  // primary first; a second one is the fallback
    std::optional<std::string> homepage;
    std::optional<std::string> license;
    std::vector<std::string> languages;  // regional lists only

    friend bool operator==(const Source&, const Source&) = default;
};

// SourceId("easyprivacy")
std::string adblock_source_id_debug(std::string_view id);

}  // namespace pellix
