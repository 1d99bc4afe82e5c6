/*
 * Turns the host text of a URL into its serialized form and reports which kind of host it was.
 * parse_host picks the way: a leading "[" goes to the IPv6 parser and serializer, an opaque host
 * is checked and percent-encoded, and other text goes through domain to ASCII, whose result is
 * read as IPv4 when its last label is a number. Output is appended to the caller's string, and a
 * mark taken before the domain step lets the IPv4 text replace the domain text.
 */
#include "host.hpp"

#include <array>
#include <charconv>

#include "chars.hpp"
#include "idna_internal.hpp"
#include "vuro/url/percent_encoding.hpp"

namespace vuro::url::detail {
namespace {

// One part of an IPv4 address: decimal, 0x hex or leading-zero octal.
// Values saturate above 2^32, which every caller rejects anyway.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
    if (part.empty()) return std::nullopt;
    unsigned radix = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        part.remove_prefix(2);
        radix = 16;
    } else if (part.size() >= 2 && part[0] == '0') {
        part.remove_prefix(1);
        radix = 8;
    }
    // Nothing may be left after the prefix: "0x" reads as 0. A lone "0" is too short for the octal
    // case and stays decimal.
    std::uint64_t value = 0;
    for (const char ch : part) {
        const auto c = static_cast<unsigned char>(ch);
        unsigned digit;
        if (radix == 16) {
            if (!is_ascii_hex(c)) return std::nullopt;
            digit = hex_value(c);
        } else {
            if (!is_ascii_digit(c)) return std::nullopt;
            digit = c - '0';
            if (digit >= radix) return std::nullopt;
        }
        value = value * radix + digit;
        // The clamp after each digit keeps the next multiplication far inside 64 bits however long
        // the part is, while 2^40 still fails the largest limit in parse_ipv4, 2^32.
        if (value > (std::uint64_t{1} << 40)) value = std::uint64_t{1} << 40;
    }
    return value;
}

bool all_digits(std::string_view s) {
    for (const char c : s) {
        if (!is_ascii_digit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

using Ipv6 = std::array<std::uint16_t, 8>;

// `piece` is the next slot to fill and `compress` the slot after the "::", which itself takes up
// one zero piece. Pieces read after the "::" are stored right behind it and moved to the end once
// the input is used up.
std::optional<Ipv6> parse_ipv6(std::string_view in) {
    Ipv6 address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    const std::size_t n = in.size();
    auto at = [&](std::size_t i) -> int { return i < n ? static_cast<unsigned char>(in[i]) : -1; };

    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        compress = ++piece;
    }
    while (at(p) != -1) {
        if (piece == 8) return std::nullopt;
        if (at(p) == ':') {
            if (compress) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && at(p) != -1 && is_ascii_hex(static_cast<unsigned char>(at(p)))) {
            value = value * 16 + hex_value(static_cast<unsigned char>(at(p)));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return std::nullopt;
            // The hex digits just read were really the first decimal number, so go back and read
            // them again. The IPv4 tail fills two pieces, hence at most six before it.
            p -= length;
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (at(p) != -1) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return std::nullopt;
                    }
                }
                if (at(p) == -1 || !is_ascii_digit(static_cast<unsigned char>(at(p)))) return std::nullopt;
                while (at(p) != -1 && is_ascii_digit(static_cast<unsigned char>(at(p)))) {
                    const int number = at(p) - '0';
                    // -1 means no digit yet; a 0 followed by another digit is a leading zero and
                    // fails.
                    if (ipv4_piece == -1) {
                        ipv4_piece = number;
                    } else if (ipv4_piece == 0) {
                        return std::nullopt;
                    } else {
                        ipv4_piece = ipv4_piece * 10 + number;
                    }
                    if (ipv4_piece > 255) return std::nullopt;
                    ++p;
                }
                // Two numbers share a piece: 192 then 168 gives 192 * 256 + 168 = 49320, or
                // 0xC0A8.
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            // A single colon must be followed by more input: "1:" fails.
            if (at(p) == -1) return std::nullopt;
        } else if (at(p) != -1) {
            return std::nullopt;
        }
        address[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress) {
        // "1::2" is stored as 1, 0, 2 with `compress` 2 and `piece` 3, so one swap trades slot 2
        // with slot 7 and leaves zeros between. Going from the last piece down keeps their order.
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

void serialize_ipv6(const Ipv6& address, std::string& out) {
    // The first longest run of two or more zero pieces is compressed.
    std::size_t best_start = 8;
    // Starting at 1 makes a run need two zeros to win, and the strict comparison keeps the first
    // of equal runs. With no winner `best_start` stays 8, which the output loop never reaches.
    std::size_t best_len = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > best_len) {
            best_start = i;
            best_len = j - i;
        }
        i = j;
    }
    out.push_back('[');
    bool ignore0 = false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0) continue;
        ignore0 = false;
        if (i == best_start) {
            // After a nonzero piece its own separator is already written, so one more colon
            // completes the "::"; at the start both are needed.
            out.append(i == 0 ? "::" : ":");
            ignore0 = true;
            continue;
        }
        char buf[8];
        const auto r = std::to_chars(buf, buf + sizeof buf, address[i], 16);
        out.append(buf, r.ptr);
        if (i != 7) out.push_back(':');
    }
    out.push_back(']');
}

std::optional<HostKind> parse_opaque_host(std::string_view input, std::string& out) {
    for (const char c : input) {
        if (c != '%' && is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
    }
    append_encoded(out, input, EncodeSet::c0_control);
    return input.empty() ? HostKind::empty : HostKind::opaque;
}

}  // namespace

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
    std::array<std::uint64_t, 4> numbers{};
    std::size_t count = 0;
    // One trailing dot is allowed, but "." alone keeps it and fails on its empty part.
    if (!input.empty() && input.back() == '.' && input.size() > 1) input.remove_suffix(1);
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = input.find('.', start);
        const std::string_view part = input.substr(start, dot == std::string_view::npos ? input.npos : dot - start);
        if (count == 4) return std::nullopt;
        const auto number = parse_ipv4_number(part);
        if (!number) return std::nullopt;
        numbers[count++] = *number;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    // The last part covers all bytes the earlier ones leave free: in "127.1" it must stay below
    // 2^24, and the sum is 127 * 2^24 + 1 = 2130706433.
    if (numbers[count - 1] >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
    std::uint64_t ipv4 = numbers[count - 1];
    for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(ipv4);
}

void serialize_ipv4(std::uint32_t address, std::string& out) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        char buf[4];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, (address >> shift) & 0xFF).ptr);
        if (shift != 0) out.push_back('.');
    }
}

bool ends_in_number(std::string_view domain) {
    if (domain.empty()) return false;
    if (domain.back() == '.') {
        domain.remove_suffix(1);
        if (domain.empty()) return false;
    }
    // Most domains end in a letter that no number can end in: no label search.
    const auto end = static_cast<unsigned char>(domain.back());
    if (!is_ascii_hex(end) && end != 'x' && end != 'X') return false;
    const std::size_t dot = domain.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
    // Digits count even when they make a bad number: "1.09" is sent to parse_ipv4, which refuses
    // the 9 in octal, and the host fails instead of passing as a domain.
    if (!last.empty() && all_digits(last)) return true;
    if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
        for (const char c : last.substr(2)) {
            if (!is_ascii_hex(static_cast<unsigned char>(c))) return false;
        }
        return true;
    }
    return false;
}

std::optional<HostKind> parse_host(std::string_view input, bool is_opaque, std::string& out) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') return std::nullopt;
        const auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return std::nullopt;
        serialize_ipv6(*address, out);
        return HostKind::ipv6;
    }
    if (is_opaque) return parse_opaque_host(input, out);

    const std::size_t mark = out.size();
    // The text is tried as it stands first; the decoded copy is made only when that fails and
    // there is a "%" to decode.
    if (!append_domain_to_ascii(input, false, out)) {
        if (input.find('%') == std::string_view::npos) return std::nullopt;
        const std::string decoded = percent_decode(input);
        if (!append_domain_to_ascii(decoded, false, out)) return std::nullopt;
    }
    const std::string_view ascii = std::string_view(out).substr(mark);
    if (!ends_in_number(ascii)) return HostKind::domain;
    const auto ipv4 = parse_ipv4(ascii);
    // `ascii` points into `out`, so the address has to be parsed before this cut.
    out.resize(mark);
    if (!ipv4) return std::nullopt;
    serialize_ipv4(*ipv4, out);
    return HostKind::ipv4;
}

}  // namespace vuro::url::detail
