/*
 * Checks, parses, searches and combines HTTP header fields held as an ordered list of name and
 * value pairs. Names are compared without regard to ASCII case throughout, by way of one shared
 * comparison. Received lines are added one at a time, and the caller passes back whether the
 * previous line was taken so that folded lines join the right field. The removal functions change
 * the list in place, while merging and filtering build a new one.
 */
#include "vuro/http/headers.hpp"

#include <algorithm>
#include <array>

#include "vuro/base/ascii.hpp"

namespace vuro::http {

namespace {

constexpr std::array<std::string_view, 2> kConditional{"if-none-match", "if-modified-since"};
constexpr std::array<std::string_view, 2> kBodyDescription{"content-length", "content-type"};
constexpr std::array<std::string_view, 3> kCredentials{"authorization", "proxy-authorization", "cookie"};

template <std::size_t N>
bool named_any(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::ranges::any_of(names, [&](std::string_view n) { return header_name_equals(name, n); });
}

// Optional white space: the blanks and tabs around a field's value.
std::string_view trim_blanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // The last blank-free position must exist once the first one does: for " x " both are 1,
    // giving a length of 1.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool http_header_name_valid(std::string_view name) {
    static constexpr std::string_view kTokenPunctuation = "!#$%&'*+-.^_`|~";
    auto is_tchar = [](char c) { return is_ascii_alnum(c) || kTokenPunctuation.find(c) != std::string_view::npos; };
    return !name.empty() && std::ranges::all_of(name, is_tchar);
}

bool http_header_value_valid(std::string_view value) {
    // The explicit length 3 keeps the NUL in the search set; without it the literal would end
    // before that character.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool http_header_line_add(HeaderList& headers, std::string_view line, bool last_line_taken) {
    // The newline goes first so that a carriage return before it becomes the last character; one
    // left inside the line fails the check below.
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!http_header_value_valid(line)) return false;
    if (line.starts_with(' ') || line.starts_with('\t')) {
        // A continuation of a rejected line is rejected too, since it would otherwise be glued to
        // an earlier, unrelated field.
        if (!last_line_taken || headers.empty()) return false;
        std::string& value = headers.back().second;
        const std::string_view more = trim_blanks(line);
        // One space replaces the fold: "a" followed by "  b " becomes "a b". A blank continuation
        // adds nothing yet counts as taken.
        if (!more.empty() && !value.empty()) value += ' ';
        value += more;
        return true;
    }
    // Only the first colon splits, so "a:b:c" gives the name "a" and the value "b:c".
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view name = trim_blanks(line.substr(0, colon));
    if (!http_header_name_valid(name)) return false;
    headers.emplace_back(std::string(name), std::string(trim_blanks(line.substr(colon + 1))));
    return true;
}

bool header_name_equals(std::string_view a, std::string_view b) { return ascii_iequals(a, b); }

bool header_in_class(std::string_view name, HeaderClass header_class) {
    switch (header_class) {
        case HeaderClass::Conditional: return named_any(name, kConditional);
        case HeaderClass::BodyDescription: return named_any(name, kBodyDescription);
        case HeaderClass::Credentials: return named_any(name, kCredentials);
    }
    return false;
}

// Returns the first match when a name repeats. The view points into the list, so it must not
// outlive or be used after a change to that field.
std::optional<std::string_view> http_response_header(const HeaderList& headers, std::string_view name) {
    for (const Header& h : headers) {
        if (header_name_equals(h.first, name)) return h.second;
    }
    return std::nullopt;
}

void http_headers_remove_class(HeaderList& headers, HeaderClass header_class) {
    std::erase_if(headers, [&](const Header& h) { return header_in_class(h.first, header_class); });
}

void http_headers_remove_named(HeaderList& headers, std::string_view name) {
    std::erase_if(headers, [&](const Header& h) { return header_name_equals(h.first, name); });
}

// A single request field displaces every default of that name, while repeated request fields are
// all kept. Remaining defaults come first, in their order.
HeaderList http_headers_merge(const HeaderList& defaults, const HeaderList& request) {
    HeaderList merged;
    merged.reserve(defaults.size() + request.size());
    for (const Header& d : defaults) {
        bool overridden =
            std::ranges::any_of(request, [&](const Header& r) { return header_name_equals(r.first, d.first); });
        if (!overridden) merged.push_back(d);
    }
    merged.insert(merged.end(), request.begin(), request.end());
    return merged;
}

HeaderList http_headers_filtered_copy(const HeaderList& headers, const SharedFn<bool(const Header&)>& keep) {
    HeaderList copy;
    for (const Header& h : headers) {
        if (keep(h)) copy.push_back(h);
    }
    return copy;
}

}  // namespace vuro::http
