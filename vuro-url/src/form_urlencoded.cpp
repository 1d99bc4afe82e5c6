/*
 * Turns form text into decoded name and value pairs and back, with percent-coding left to
 * percent_decode and percent_encode; pair order and duplicate names are kept both ways.
 */
#include "vuro/url/form_urlencoded.hpp"

#include "chars.hpp"
#include "vuro/url/percent_encoding.hpp"

namespace vuro::url {
namespace {

std::string decode_form_part(std::string_view part) {
    std::string plus_as_space(part);
    for (char& c : plus_as_space) {
        // Runs before decoding, so a "%2B" still yields a literal plus.
        if (c == '+') c = ' ';
    }
    std::string bytes = percent_decode(plus_as_space);
    if (detail::is_valid_utf8(bytes)) return bytes;
    return detail::repair_utf8(bytes);
}

}  // namespace

std::vector<FormPair> form_urlencoded_parse(std::string_view input) {
    std::vector<FormPair> pairs;
    std::size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop; "a=b=c&&d" gives ("a", "b=c")
    // and ("d", "").
    while (start <= input.size()) {
        std::size_t amp = input.find('&', start);
        if (amp == std::string_view::npos) amp = input.size();
        const std::string_view piece = input.substr(start, amp - start);
        start = amp + 1;
        if (piece.empty()) continue;
        const std::size_t eq = piece.find('=');
        const std::string_view name = piece.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
        pairs.emplace_back(decode_form_part(name), decode_form_part(value));
    }
    return pairs;
}

std::string form_urlencoded_serialize_bytes(std::string_view input) {
    return percent_encode(input, EncodeSet::form_urlencoded, true);
}

std::string form_urlencoded_serialize(std::span<const FormPair> pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        // Every pair writes at least "=", so out is empty only before the first one, even for an
        // empty name and value.
        if (!out.empty()) out.push_back('&');
        out += form_urlencoded_serialize_bytes(name);
        out.push_back('=');
        out += form_urlencoded_serialize_bytes(value);
    }
    return out;
}

}  // namespace vuro::url
