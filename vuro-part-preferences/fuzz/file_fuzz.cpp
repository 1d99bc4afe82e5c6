// libFuzzer target for the preference file. An input whose first byte is
// even is a file's text, as a damaged or hand-edited file gives it; an odd
// one holds entries to store, keys and values separated by NUL. Checks that
// reading never crashes, that a damaged line inserted between two lines
// loses nothing else, that what was read writes out as text that reads
// back to the same entries with no line passed over (and writes again to
// the same bytes), and that any UTF-8 keys and values come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../src/file_format.hpp"
#include "vuro/base/text.hpp"

using namespace vuro;

namespace {

void check_round_trip(const detail::PrefsEntries& entries) {
    const std::string written = detail::prefs_file_format(entries);
    const detail::PrefsParse again = detail::prefs_file_parse(written);
    if (again.entries != entries || !again.lines_not_utf8.empty()) std::abort();
    if (detail::prefs_file_format(again.entries) != written) std::abort();
}

void check_file(std::string_view text) {
    const detail::PrefsParse read = detail::prefs_file_parse(text);
    for (const auto& [key, value] : read.entries)
        if (!utf8_is_valid(key) || !utf8_is_valid(value)) std::abort();
    check_round_trip(read.entries);

    // A line broken halfway through a character, put after the first half's
    // last line end, changes nothing else.
    const std::size_t cut = text.rfind('\n', text.size() / 2);
    const std::size_t at = cut == std::string_view::npos ? 0 : cut + 1;
    const std::string damaged = std::string(text.substr(0, at)) + "x=\xc3\n" + std::string(text.substr(at));
    const detail::PrefsParse with_damage = detail::prefs_file_parse(damaged);
    if (with_damage.entries != read.entries || with_damage.lines_not_utf8.size() != read.lines_not_utf8.size() + 1)
        std::abort();
}

void check_entries(std::string_view text) {
    detail::PrefsEntries entries;
    while (!text.empty()) {
        const std::size_t key_end = text.find('\0');
        const std::string_view key = text.substr(0, key_end);
        text = key_end == std::string_view::npos ? std::string_view() : text.substr(key_end + 1);
        const std::size_t value_end = text.find('\0');
        const std::string_view value = text.substr(0, value_end);
        text = value_end == std::string_view::npos ? std::string_view() : text.substr(value_end + 1);
        if (utf8_is_valid(key) && utf8_is_valid(value)) entries.insert_or_assign(std::string(key), std::string(value));
    }
    check_round_trip(entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        check_file(text);
    else
        check_entries(text);
    return 0;
}
