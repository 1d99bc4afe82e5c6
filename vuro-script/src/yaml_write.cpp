/*
 * Turns a JSON value into block-style YAML text. Mappings and sequences call each other down the
 * tree, passing the indent, and append to one output string; every scalar or empty collection ends
 * its line. Strings and keys go through the same test, which leaves them bare only when they
 * cannot be mistaken for another type or for syntax, and quotes them otherwise.
 */
#include "vuro/script/yaml_write.hpp"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "vuro/base/ascii.hpp"

namespace vuro::script {
namespace {

bool plain_safe(std::string_view text) {
    if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
    const char first = text.front();
    // Starting with a letter, '_' or '/' keeps out text that would read as a number or a list
    // item, such as "42" or "- x".
    if (!(is_ascii_alpha(first) || first == '_' || first == '/')) return false;
    // ':' and '#' are not in the allowed set, so "a: b" cannot turn into a mapping nor " #" start
    // a comment. Any non-ASCII byte also forces quotes.
    for (const char c : text) {
        const bool ok =
            is_ascii_alpha(c) || is_ascii_digit(c) || c == '_' || c == '-' || c == '.' || c == '/' || c == ' ';
        if (!ok) return false;
    }
    // Words that YAML 1.1 or 1.2 readers take for null or a boolean.
    static constexpr std::array<std::string_view, 11> kReserved{"null", "true", "false", "yes", "no", "on",
                                                                "off",  "y",    "n",     "nan", "inf"};
    for (const std::string_view word : kReserved) {
        // Case is ignored, so "No" is quoted as well.
        if (ascii_iequals(text, word)) return false;
    }
    return true;
}

// Double-quoted: YAML reads JSON's escapes the same way, and DEL and the C1
// controls, which YAML does not print as they are, are escaped too.
void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\u{:04x}", c);
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            out += fmt::format("\\u{:04x}", static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

void append_text(std::string& out, std::string_view text) {
    if (plain_safe(text)) {
        out += text;
    } else {
        append_quoted(out, text);
    }
}

void append_scalar(std::string& out, const JsonValue& value) {
    switch (value.kind()) {
        case JsonKind::null: out += "null"; break;
        case JsonKind::boolean: out += value.as_bool() ? "true" : "false"; break;
        case JsonKind::unsigned_int: out += fmt::format("{}", value.as_unsigned()); break;
        case JsonKind::signed_int: out += fmt::format("{}", value.as_signed()); break;
        case JsonKind::floating: {
            // A float keeps a point or an exponent, so it reads back as a float.
            std::string number = fmt::format("{}", value.as_float());
            // 3.0 may format as "3" and gets ".0" back; 1e20 formats as "1e+20" and is left alone.
            if (number.find_first_of(".e") == std::string::npos) number += ".0";
            out += number;
            break;
        }
        case JsonKind::string: append_text(out, value.as_string()); break;
        // Only empty collections may arrive here, since any content would be lost. The callers
        // ensure this by testing is_block first.
        case JsonKind::array: out += "[]"; break;
        case JsonKind::object: out += "{}"; break;
    }
}

bool is_block(const JsonValue& value) {
    return (value.is_array() && !value.as_array().empty()) || (value.is_object() && !value.as_object().empty());
}

void write_sequence(std::string& out, const JsonArray& items, std::size_t indent);

// `first_prefix` stands before the first member (the "- " of a sequence
// item); the other members are indented by `indent`.
void write_mapping(std::string& out, const JsonObject& members, std::size_t indent, std::string_view first_prefix) {
    bool first = true;
    for (const JsonMember& member : members) {
        if (first) {
            out += first_prefix;
            first = false;
        } else {
            out.append(indent, ' ');
        }
        append_text(out, member.key);
        out += ':';
        if (member.value.is_object() && is_block(member.value)) {
            out += '\n';
            // The nested object starts on a fresh line, so its first member needs the full indent
            // as its prefix.
            write_mapping(out, member.value.as_object(), indent + 2, std::string(indent + 2, ' '));
        } else if (member.value.is_array() && is_block(member.value)) {
            out += '\n';
            // A sequence keeps the indent of its key, which YAML allows: {"a": [1]} becomes "a:"
            // and then "- 1" in the same column.
            write_sequence(out, member.value.as_array(), indent);
        } else {
            out += ' ';
            append_scalar(out, member.value);
            out += '\n';
        }
    }
}

void write_sequence(std::string& out, const JsonArray& items, std::size_t indent) {
    for (const JsonValue& item : items) {
        const std::string dash = std::string(indent, ' ') + "- ";
        if (item.is_object() && is_block(item)) {
            // The dash and its space are two columns wide, so indent + 2 lines the later members
            // up with the first: "- b: 1" is followed by "  c: 2".
            write_mapping(out, item.as_object(), indent + 2, dash);
        } else if (item.is_array() && is_block(item)) {
            out.append(indent, ' ');
            // A nested sequence leaves its dash alone on the line and puts its items two columns
            // deeper.
            out += "-\n";
            write_sequence(out, item.as_array(), indent + 2);
        } else {
            out += dash;
            append_scalar(out, item);
            out += '\n';
        }
    }
}

}  // namespace

std::string yaml_write(const JsonValue& value) {
    std::string out;
    if (value.is_object() && is_block(value)) {
        write_mapping(out, value.as_object(), 0, "");
    } else if (value.is_array() && is_block(value)) {
        write_sequence(out, value.as_array(), 0);
    } else {
        append_scalar(out, value);
        out += '\n';
    }
    return out;
}

}  // namespace vuro::script
