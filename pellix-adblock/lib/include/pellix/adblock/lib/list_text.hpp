// Checks on the text of a filter list before it replaces the stored copy:
// is it a filter list at all, in which syntax, how many rules of each kind,
// what refresh period and title does it declare; and where its text is
// stored. Pure functions over UTF-8 text, line by line: lines split at line
// feeds and trimmed of Unicode White_Space (U+FEFF is not white space).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pellix/adblock/lib/state_file.hpp"

namespace pellix {

inline constexpr std::string_view kListIsHtml = "the response is an HTML page, not a filter list";
inline constexpr std::string_view kListIsBinary = "the response is binary data, not a filter list";
inline constexpr std::string_view kListHasNoRules = "the list has no rules";

// The rule counts of the text, or why it is not a filter list.
std::expected<RuleCounts, std::string> adblock_validate_list(std::string_view text, bool declared_hosts);

// Whether the text reads as a hosts file: declared so, or its first 20
// meaningful lines are each a sink address and one host.
bool adblock_list_is_hosts(std::string_view text, bool declared_hosts);

// Whether the line holds an element-hiding marker ("##", "#@#", "#?#",
// "#@?#", "#$#", "#@$#", "#%#").
bool adblock_has_cosmetic_marker(std::string_view line);

// The refresh period in seconds that the list's "! Expires:" header asks
// for, looked for among the first 64 lines before the first rule.
std::optional<std::uint64_t> adblock_parse_expires(std::string_view text);

// The list's "! Title:" header among its first 40 lines, cut to 80
// characters.
std::optional<std::string> adblock_list_title(std::string_view text);

// `dir` / "<id>.txt", every character of the id other than an ASCII letter,
// digit or "-" replaced by one "_"; the name never leaves `dir`.
std::filesystem::path adblock_list_path(const std::filesystem::path& dir, std::string_view id);

}  // namespace pellix
