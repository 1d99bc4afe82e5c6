/*
 * Serialises a JsonValue tree by appending to a caller's string. Writer walks the tree
 * recursively, with depth_ tracking the nesting for indentation, and sends both keys and string
 * values through json_append_string so they are quoted alike. The sorted style writes a sorted
 * copy in compact form; the others keep the stored member order.
 */
#include "vuro/base/json_write.hpp"

#include "vuro/base/format.hpp"
#include "vuro/base/text.hpp"

namespace vuro {

namespace {

constexpr char kJsonHexDigits[] = "0123456789abcdef";

void append_escaped(std::string& out, std::uint8_t c) {
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    out += "\\u00";
    out += kJsonHexDigits[c >> 4];
    out += kJsonHexDigits[c & 0xF];
}

class Writer {
public:
    Writer(std::string& out, bool pretty) : out_(out), pretty_(pretty) {}

    void write(const JsonValue& value) {
        switch (value.kind()) {
            case JsonKind::null: out_ += "null"; return;
            case JsonKind::boolean: out_ += value.as_bool() ? "true" : "false"; return;
            case JsonKind::unsigned_int: out_ += std::to_string(value.as_unsigned()); return;
            case JsonKind::signed_int: out_ += std::to_string(value.as_signed()); return;
            case JsonKind::floating: out_ += format_f64_json(value.as_float()); return;
            case JsonKind::string: json_append_string(out_, value.as_string()); return;
            case JsonKind::array: write_array(value.as_array()); return;
            case JsonKind::object: write_object(value.as_object()); return;
        }
    }

private:
    void write_array(const JsonArray& items) {
        // Returning early keeps an empty array as [] in pretty output too, with no line break
        // between the brackets.
        if (items.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        ++depth_;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) out_ += ',';
            new_line();
            write(items[i]);
        }
        // Lowered before the line break so the closing bracket lines up with the line that opened
        // it, not with the elements.
        --depth_;
        new_line();
        out_ += ']';
    }

    void write_object(const JsonObject& members) {
        if (members.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        ++depth_;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0) out_ += ',';
            new_line();
            json_append_string(out_, members[i].key);
            out_ += pretty_ ? ": " : ":";
            write(members[i].value);
        }
        --depth_;
        new_line();
        out_ += '}';
    }

    void new_line() {
        if (!pretty_) return;
        out_ += '\n';
        // Two spaces a level: an element inside two nested arrays is indented by four.
        out_.append(depth_ * 2, ' ');
    }

    std::string& out_;
    bool pretty_;
    std::size_t depth_ = 0;
};

}  // namespace

void json_append_string(std::string& out, std::string_view text) {
    // Declared outside the if because text is pointed at it and is still read in the loop below.
    std::string repaired;
    if (!utf8_is_valid(text)) {
        repaired = utf8_lossy(text);
        text = repaired;
    }
    out += '"';
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control codes;
        // as unsigned they are copied through as UTF-8.
        const auto c = static_cast<std::uint8_t>(ch);
        if (c < 0x20 || c == '"' || c == '\\') {
            append_escaped(out, c);
        } else {
            out += ch;
        }
    }
    out += '"';
}

void json_append(std::string& out, const JsonValue& value, JsonStyle style) {
    if (style == JsonStyle::sorted) {
        Writer(out, false).write(json_sorted(value));
        return;
    }
    Writer(out, style == JsonStyle::pretty).write(value);
}

std::string json_write(const JsonValue& value, JsonStyle style) {
    std::string out;
    json_append(out, value, style);
    return out;
}

}  // namespace vuro
