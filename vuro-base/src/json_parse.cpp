// The only translation unit that includes the JSON parser. Its SAX events
// build the value tree; token extents, positions and the wording of syntax
// errors are worked out here from the text itself, so that messages name the
// offending character the way this system's clients expect.

#include "vuro/base/json_parse.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <vector>

#include "vuro/base/ascii.hpp"
#include "vuro/base/text.hpp"

namespace vuro {

namespace {

// Arrays and objects may nest 127 deep; the 128th opening bracket fails.
constexpr std::size_t kDepthLimit = 128;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The builder's members: the builder is a class the public header names, so
// the types it holds may not be in the anonymous namespace.
namespace detail {

// Byte offsets to positions: the line is 1 plus the line feeds before the
// offset, the column the number of bytes since the last of them. A
// character "consumed" at offset k is named by at(k + 1); a character only
// looked at, by peek(k) (at the end of the text both name the last byte).
class JsonLocator {
public:
    explicit JsonLocator(std::string_view text) : text_(text) {}

    JsonPosition at(std::size_t index) {
        if (index < scanned_) restart();
        for (; scanned_ < index; ++scanned_) {
            if (text_[scanned_] == '\n') {
                ++line_;
                line_start_ = scanned_ + 1;
            }
        }
        return {line_, static_cast<std::uint32_t>(index - line_start_)};
    }

    JsonPosition peek(std::size_t offset) { return at(std::min(offset + 1, text_.size())); }

private:
    void restart() {
        scanned_ = 0;
        line_ = 1;
        line_start_ = 0;
    }

    std::string_view text_;
    std::size_t scanned_ = 0;
    std::uint32_t line_ = 1;
    std::size_t line_start_ = 0;
};

// What the reader expects next, as far as the events so far tell.
enum class JsonExpect : std::uint8_t { value, object_first, object_colon, object_next, array_first, array_next, end };

}  // namespace detail

namespace {

// The extents of valid tokens (the parser has already accepted them).
std::size_t string_token_end(std::string_view text, std::size_t begin) {
    std::size_t i = begin + 1;
    while (i < text.size()) {
        if (text[i] == '\\') {
            i += 2;
        } else if (text[i] == '"') {
            return i + 1;
        } else {
            ++i;
        }
    }
    return text.size();
}

std::size_t skip_digits(std::string_view text, std::size_t i) {
    while (i < text.size() && is_ascii_digit(text[i])) ++i;
    return i;
}

std::size_t number_token_end(std::string_view text, std::size_t begin) {
    std::size_t i = begin;
    if (i < text.size() && text[i] == '-') ++i;
    if (i < text.size() && text[i] == '0') {
        ++i;
    } else {
        i = skip_digits(text, i);
    }
    if (i + 1 < text.size() && text[i] == '.' && is_ascii_digit(text[i + 1])) i = skip_digits(text, i + 1);
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && is_ascii_digit(text[j])) i = skip_digits(text, j);
    }
    return i;
}

}  // namespace

// Builds the tree from the parser's events and words its syntax errors.
class JsonTreeBuilder {
    using Expect = detail::JsonExpect;
    using Locator = detail::JsonLocator;

public:
    explicit JsonTreeBuilder(std::string_view text) : text_(text), locate_(text) {}

    JsonParse finish() {
        // The parser takes a NUL byte for the end of the text; what follows
        // it is still text, and trailing.
        if (!error_ && skip_space(cursor_) != text_.size()) error_ = diagnose();
        return {std::move(root_), std::move(error_)};
    }

    // Errors found before the parser runs.
    void fail_at_start() { error_ = diagnose(); }

    // The parser's SAX interface.
    bool null() { return add_scalar(JsonValue(), 4); }
    bool boolean(bool flag) { return add_scalar(JsonValue(flag), flag ? 4 : 5); }
    bool number_unsigned(std::uint64_t number) { return add_number(JsonValue(number)); }
    bool number_integer(std::int64_t number) {
        // "-0" is the only integer token the parser hands over as a signed
        // zero; the reader keeps it as the float -0.0.
        return add_number(number == 0 ? JsonValue(-0.0) : JsonValue(number));
    }
    bool number_float(double number, const std::string&) { return add_number(JsonValue(number)); }
    bool string(std::string& text) {
        std::size_t begin = token_begin();
        return add_value(JsonValue(std::move(text)), begin, string_token_end(text_, begin));
    }
    bool binary(nlohmann::json::binary_t&) { return false; }
    bool start_object(std::size_t) { return start_container(JsonValue::object(), Expect::object_first); }
    bool start_array(std::size_t) { return start_container(JsonValue::array(), Expect::array_first); }
    bool end_object() { return end_container(); }
    bool end_array() { return end_container(); }

    bool key(std::string& name) {
        std::size_t begin = token_begin();
        cursor_ = string_token_end(text_, begin);
        JsonMember member{std::move(name), JsonValue(), locate_.at(cursor_)};
        // Until its value is read the member holds an unfinished null.
        member.value.finished_ = false;
        stack_.back()->as_object().push_back(std::move(member));
        expect_ = Expect::object_colon;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        if (error_) return false;
        if (ex.id == 406) {
            std::size_t begin = token_begin();
            error_ = syntax("number out of range", locate_.at(number_token_end(text_, begin)));
        } else {
            error_ = diagnose();
        }
        return false;
    }

private:
    // Where the next token begins: after white space and at most one `,` or `:`.
    std::size_t token_begin() const {
        std::size_t i = skip_space(cursor_);
        if (i < text_.size() && (text_[i] == ',' || text_[i] == ':')) i = skip_space(i + 1);
        return i;
    }

    std::size_t skip_space(std::size_t i) const {
        while (i < text_.size() && is_space(text_[i])) ++i;
        return i;
    }

    bool add_scalar(JsonValue value, std::size_t length) {
        std::size_t begin = token_begin();
        return add_value(std::move(value), begin, begin + length);
    }

    bool add_number(JsonValue value) {
        std::size_t begin = token_begin();
        std::size_t end = number_token_end(text_, begin);
        // The parser ends a number at a leading zero; this reader refuses
        // the digit after it.
        if (end < text_.size() && is_ascii_digit(text_[end])) {
            error_ = syntax("invalid number", locate_.peek(end));
            return false;
        }
        return add_value(std::move(value), begin, end);
    }

    bool add_value(JsonValue value, std::size_t begin, std::size_t end) {
        value.begin_ = locate_.peek(begin);
        value.end_ = locate_.at(end);
        cursor_ = end;
        place(std::move(value));
        expect_ = after_value();
        return true;
    }

    JsonValue& place(JsonValue value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return *root_;
        }
        JsonValue& parent = *stack_.back();
        if (parent.is_array()) return parent.push_back(std::move(value));
        return parent.as_object().back().value = std::move(value);
    }

    Expect after_value() const {
        if (stack_.empty()) return Expect::end;
        return stack_.back()->is_array() ? Expect::array_next : Expect::object_next;
    }

    bool start_container(JsonValue container, Expect inside) {
        std::size_t begin = token_begin();
        if (stack_.size() + 1 >= kDepthLimit) {
            error_ = syntax("recursion limit exceeded", locate_.peek(begin));
            return false;
        }
        cursor_ = begin + 1;
        container.begin_ = locate_.peek(begin);
        container.finished_ = false;
        stack_.push_back(&place(std::move(container)));
        expect_ = inside;
        return true;
    }

    bool end_container() {
        cursor_ = token_begin() + 1;
        JsonValue& done = *stack_.back();
        done.end_ = locate_.at(cursor_);
        done.finished_ = true;
        stack_.pop_back();
        expect_ = after_value();
        return true;
    }

    static JsonError syntax(std::string message, JsonPosition at) { return {std::move(message), at}; }

    // The first place, from the end of the last accepted token on, where
    // the text leaves the grammar, and what the reader says there.
    JsonError diagnose() {
        const std::size_t n = text_.size();
        std::size_t i = skip_space(cursor_);
        switch (expect_) {
            case Expect::value:
                if (i == n) return syntax("EOF while parsing a value", locate_.peek(i));
                return value_error(i);
            case Expect::object_first:
                if (i == n) return syntax("EOF while parsing an object", locate_.peek(i));
                if (text_[i] == '"') return string_error(i);
                return syntax("key must be a string", locate_.peek(i));
            case Expect::object_colon:
                if (i == n) return syntax("EOF while parsing an object", locate_.peek(i));
                if (text_[i] != ':') return syntax("expected `:`", locate_.peek(i));
                i = skip_space(i + 1);
                if (i == n) return syntax("EOF while parsing a value", locate_.peek(i));
                return value_error(i);
            case Expect::object_next:
                if (i == n) return syntax("EOF while parsing an object", locate_.peek(i));
                if (text_[i] != ',') return syntax("expected `,` or `}`", locate_.peek(i));
                i = skip_space(i + 1);
                if (i == n) return syntax("EOF while parsing a value", locate_.peek(i));
                if (text_[i] == '}') return syntax("trailing comma", locate_.peek(i));
                if (text_[i] == '"') return string_error(i);
                return syntax("key must be a string", locate_.peek(i));
            case Expect::array_first:
                if (i == n) return syntax("EOF while parsing a list", locate_.peek(i));
                return value_error(i);
            case Expect::array_next:
                if (i == n) return syntax("EOF while parsing a list", locate_.peek(i));
                if (text_[i] != ',') return syntax("expected `,` or `]`", locate_.peek(i));
                i = skip_space(i + 1);
                if (i == n) return syntax("EOF while parsing a value", locate_.peek(i));
                if (text_[i] == ']') return syntax("trailing comma", locate_.peek(i));
                return value_error(i);
            case Expect::end: break;
        }
        return syntax("trailing characters", locate_.peek(i));
    }

    JsonError value_error(std::size_t i) {
        switch (text_[i]) {
            case 'n': return ident_error(i, "null");
            case 't': return ident_error(i, "true");
            case 'f': return ident_error(i, "false");
            case '"': return string_error(i);
            default: break;
        }
        if (text_[i] == '-' || is_ascii_digit(text_[i])) return number_error(i);
        return syntax("expected value", locate_.peek(i));
    }

    JsonError ident_error(std::size_t i, std::string_view word) {
        for (std::size_t k = 1; k < word.size(); ++k) {
            std::size_t j = i + k;
            if (j == text_.size()) return syntax("EOF while parsing a value", locate_.at(j));
            if (text_[j] != word[k]) return syntax("expected ident", locate_.at(j + 1));
        }
        return syntax("trailing characters", locate_.peek(i + word.size()));
    }

    JsonError number_error(std::size_t i) {
        const std::size_t n = text_.size();
        std::size_t j = i;
        if (text_[j] == '-') ++j;
        if (j == n) return syntax("EOF while parsing a value", locate_.at(n));
        if (text_[j] == '0') {
            ++j;
            if (j < n && is_ascii_digit(text_[j])) return syntax("invalid number", locate_.peek(j));
        } else if (is_ascii_digit(text_[j])) {
            j = skip_digits(text_, j);
        } else {
            return syntax("invalid number", locate_.at(j + 1));
        }
        if (j < n && text_[j] == '.') {
            ++j;
            if (j == n) return syntax("EOF while parsing a value", locate_.peek(j));
            if (!is_ascii_digit(text_[j])) return syntax("invalid number", locate_.peek(j));
            j = skip_digits(text_, j);
        }
        if (j < n && (text_[j] == 'e' || text_[j] == 'E')) {
            ++j;
            if (j < n && (text_[j] == '+' || text_[j] == '-')) ++j;
            if (j == n) return syntax("EOF while parsing a value", locate_.at(n));
            if (!is_ascii_digit(text_[j])) return syntax("invalid number", locate_.at(j + 1));
            j = skip_digits(text_, j);
        }
        return syntax("trailing characters", locate_.peek(j));
    }

    // Four hex digits from `i`: the code unit, or the error. Fewer than four
    // bytes left is the end of the text; otherwise all four are taken before
    // they are judged.
    std::optional<JsonError> hex_escape(std::size_t i, std::uint32_t& unit) {
        if (i + 4 > text_.size()) return syntax("EOF while parsing a string", locate_.at(text_.size()));
        unit = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            int digit = hex_digit(text_[i + k]);
            if (digit < 0) return syntax("invalid escape", locate_.at(i + 4));
            unit = unit * 16 + static_cast<std::uint32_t>(digit);
        }
        return std::nullopt;
    }

    JsonError string_error(std::size_t begin) {
        const std::size_t n = text_.size();
        std::size_t j = begin + 1;
        while (true) {
            if (j >= n) return syntax("EOF while parsing a string", locate_.at(n));
            const auto c = static_cast<unsigned char>(text_[j]);
            if (c == '"') break;
            if (c < 0x20) {
                return syntax("control character (\\u0000-\\u001F) found while parsing a string", locate_.at(j + 1));
            }
            if (c != '\\') {
                ++j;
                continue;
            }
            if (j + 1 == n) return syntax("EOF while parsing a string", locate_.at(n));
            const char escape = text_[j + 1];
            if (std::string_view("\"\\/bfnrt").find(escape) != std::string_view::npos) {
                j += 2;
                continue;
            }
            if (escape != 'u') return syntax("invalid escape", locate_.at(j + 2));
            if (auto error = surrogate_error(j)) return *error;
            j = unicode_escape_end(j);
        }
        if (!utf8_is_valid(text_.substr(begin + 1, j - begin - 1))) {
            return syntax("invalid unicode code point", locate_.at(j + 1));
        }
        return syntax("trailing characters", locate_.peek(j + 1));
    }

    // A \u escape at `j` (the backslash): its error, if any.
    std::optional<JsonError> surrogate_error(std::size_t j) {
        const std::size_t n = text_.size();
        std::uint32_t first = 0;
        if (auto error = hex_escape(j + 2, first)) return error;
        std::size_t k = j + 6;
        if (first >= 0xDC00 && first <= 0xDFFF) return syntax("lone leading surrogate in hex escape", locate_.at(k));
        if (first < 0xD800 || first > 0xDBFF) return std::nullopt;
        if (k == n) return syntax("EOF while parsing a string", locate_.at(n));
        if (text_[k] != '\\') return syntax("unexpected end of hex escape", locate_.at(k + 1));
        if (k + 1 == n) return syntax("EOF while parsing a string", locate_.at(n));
        if (text_[k + 1] != 'u') return syntax("unexpected end of hex escape", locate_.at(k + 2));
        std::uint32_t second = 0;
        if (auto error = hex_escape(k + 2, second)) return error;
        if (second < 0xDC00 || second > 0xDFFF)
            return syntax("lone leading surrogate in hex escape", locate_.at(k + 6));
        return std::nullopt;
    }

    // The end of a well-formed \u escape at `j`, a surrogate pair counted whole.
    std::size_t unicode_escape_end(std::size_t j) const {
        std::uint32_t first = 0;
        for (std::size_t k = 0; k < 4; ++k)
            first = first * 16 + static_cast<std::uint32_t>(hex_digit(text_[j + 2 + k]));
        return first >= 0xD800 && first <= 0xDBFF ? j + 12 : j + 6;
    }

    std::string_view text_;
    Locator locate_;
    std::optional<JsonValue> root_;
    std::optional<JsonError> error_;
    std::vector<JsonValue*> stack_;
    std::size_t cursor_ = 0;
    Expect expect_ = Expect::value;
};

JsonParse json_parse_partial(std::string_view text) {
    JsonTreeBuilder builder(text);
    // The parser would pass over a byte-order mark; this reader does not.
    if (text.starts_with("\xEF\xBB\xBF")) {
        builder.fail_at_start();
        return builder.finish();
    }
    nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true, false);
    return builder.finish();
}

JsonResult<JsonValue> json_parse(std::string_view text) {
    JsonParse parsed = json_parse_partial(text);
    if (parsed.syntax_error) return std::unexpected(std::move(*parsed.syntax_error));
    return std::move(*parsed.root);
}

}  // namespace vuro
