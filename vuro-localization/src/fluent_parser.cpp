// Recursive-descent parser of FTL. A broken entry throws a ParseFailure out
// of the entry being read; the top loop records it and resumes at the next
// line that can start an entry, so one error never hides the entries after it.
#include "vuro/localization/fluent_parser.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <variant>

#include <fmt/format.h>

#include "vuro/base/ascii.hpp"

namespace vuro::fluent {
namespace {

// Lies outside 0 to 255, the range at() gives for real bytes, so no byte of the text can be taken
// for the end.
constexpr int kEof = -1;

// Placeables, select variants and call arguments nest through the parser's
// own recursion; every path into it counts against this one bound, and
// deeper text is refused rather than left to exhaust the stack.
constexpr int kMaxNestingDepth = 100;

// The offset is where the parser stood when it gave up, which can be well past the start of the
// entry.
struct ParseFailure {
    std::size_t offset;
    std::string message;
};

bool is_id_start(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_id_char(int c) { return is_id_start(c) || is_ascii_digit(c) || c == '_' || c == '-'; }

// Stricter than an identifier: "F2" and "MY-FUNC" pass, "Func" does not.
bool is_callee_name(std::string_view name) {
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || is_ascii_digit(c) || c == '_' || c == '-'; });
}

// Surrogates and values above 0x10FFFF cannot be encoded and become U+FFFD. As an example, 0xE9
// falls in the two-byte range: 0xC0 | 3 gives 0xC3 and 0x80 | 0x29 gives 0xA9.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Drops a carriage return only when a line feed follows; a lone one stays in the text. Error
// offsets count in this shortened text, not in the caller's source.
std::string normalize_line_ends(std::string_view source) {
    std::string out;
    out.reserve(source.size());
    for (std::size_t k = 0; k < source.size(); ++k) {
        if (source[k] == '\r' && k + 1 < source.size() && source[k + 1] == '\n') continue;
        out += source[k];
    }
    return out;
}

// A pattern element before dedenting: indents are the line breaks and leading
// spaces of continuation lines, shortened by the common indent afterwards.
struct RawElement {
    // An Indent holds its line breaks and spaces in text, just as Text does; expression is set for
    // Placeable only.
    enum class Kind { Text, Indent, Placeable } kind;
    std::string text;
    std::unique_ptr<Expression> expression;
};

using Entry = std::variant<std::monostate, Message, Term>;

// All methods share the cursor i_ and read through at() and cur(), which answer kEof past the end.
// The parser only views its source, so the text has to outlive it.
class Parser {
public:
    explicit Parser(std::string_view source) : s_(source) {}

    Resource run() {
        Resource resource;
        skip_blank_block();
        while (cur() != kEof) {
            const std::size_t start = i_;
            depth_ = 0;
            try {
                Entry entry = parse_entry();
                expect_line_end();
                // Comes after the line end check, so an entry followed by stray text on its last
                // line is not added at all.
                commit(resource, std::move(entry));
            } catch (const ParseFailure& failure) {
                resource.errors.push_back({start, failure.offset, failure.message});
                // Moves past at least one line end or to the end of the text, so the loop makes
                // progress after each failure.
                skip_to_next_entry_start(start);
            }
            skip_blank_block();
        }
        return resource;
    }

private:
    std::string_view s_;
    std::size_t i_ = 0;
    int depth_ = 0;

    int at(std::size_t k) const { return k < s_.size() ? static_cast<unsigned char>(s_[k]) : kEof; }
    int cur() const { return at(i_); }

    // Reports the current cursor, so checks made after reading something point behind it.
    [[noreturn]] void fail(std::string message) const { throw ParseFailure{i_, std::move(message)}; }

    void expect(char c) {
        if (cur() != c) fail(fmt::format("Expected token: \"{}\"", c));
        ++i_;
    }
    // The end of the text counts as a line end, so the last line needs no newline.
    void expect_line_end() {
        if (cur() == kEof) return;
        if (cur() == '\n') {
            ++i_;
            return;
        }
        fail("Expected a line end");
    }
    std::size_t skip_blank_inline() {
        const std::size_t start = i_;
        while (cur() == ' ') ++i_;
        return i_ - start;
    }
    // Unlike skip_blank_inline, this crosses line ends. Tabs count as blank in neither.
    void skip_blank() {
        while (cur() == ' ' || cur() == '\n') ++i_;
    }
    // Skips whole blank lines (the current line's end included); answers how
    // many line ends it passed.
    std::size_t skip_blank_block() {
        std::size_t lines = 0;
        for (;;) {
            const std::size_t line_start = i_;
            skip_blank_inline();
            if (cur() == '\n') {
                ++i_;
                ++lines;
                continue;
            }
            // On a line with content the cursor returns to the first column, so that callers can
            // measure the indent. From the end of a line followed by an empty line and "  x", the
            // answer is 2 and the cursor stands before the two spaces.
            if (cur() != kEof) i_ = line_start;
            return lines;
        }
    }

    // A comment arrives as monostate, matches neither type and is dropped.
    static void commit(Resource& resource, Entry entry) {
        if (auto* m = std::get_if<Message>(&entry)) resource.messages.push_back(std::move(*m));
        if (auto* t = std::get_if<Term>(&entry)) resource.terms.push_back(std::move(*t));
    }

    // Resumes after a broken entry at the next line starting like an entry.
    void skip_to_next_entry_start(std::size_t junk_start) {
        // The failure may lie inside the next entry. In "key = {" followed by the line "other =
        // x", the placeable reads on into "other" and fails at its "="; going back to the line end
        // before it lets "other" be parsed. A line end before junk_start is not used, as that
        // would lead to the same broken entry again.
        const std::size_t last_newline = s_.rfind('\n', i_);
        if (last_newline != std::string_view::npos && junk_start < last_newline) i_ = last_newline;
        while (cur() != kEof) {
            if (cur() != '\n') {
                ++i_;
                continue;
            }
            ++i_;
            const int first = cur();
            // Only the first column counts, so indented lines of the broken entry are passed over.
            if (is_id_start(first) || first == '-' || first == '#') break;
        }
    }

    Entry parse_entry() {
        if (cur() == '#') {
            parse_comment();
            return std::monostate{};
        }
        if (cur() == '-') return parse_term();
        if (is_id_start(cur())) return parse_message();
        fail("Expected an entry start");
    }

    void parse_comment() {
        // At most three hashes are taken; a fourth fails at the space expected below. The line end
        // is left for run() to check.
        for (int hashes = 0; hashes < 3 && cur() == '#'; ++hashes) ++i_;
        if (cur() == '\n' || cur() == kEof) return;
        expect(' ');
        while (cur() != '\n' && cur() != kEof) ++i_;
    }

    Message parse_message() {
        Message message;
        message.id = identifier();
        skip_blank_inline();
        expect('=');
        message.value = maybe_pattern();
        message.attributes = attributes();
        // Either part may be missing, but not both. A term, in contrast, needs a value even if it
        // has attributes.
        if (!message.value && message.attributes.empty())
            fail(fmt::format("Expected message \"{}\" to have a value or attributes", message.id));
        return message;
    }

    Term parse_term() {
        expect('-');
        Term term;
        term.id = identifier();
        skip_blank_inline();
        expect('=');
        auto value = maybe_pattern();
        if (!value) fail(fmt::format("Expected term \"-{}\" to have a value", term.id));
        term.value = std::move(*value);
        term.attributes = attributes();
        return term;
    }

    std::vector<Attribute> attributes() {
        std::vector<Attribute> out;
        for (;;) {
            // Looking for a "." crosses line ends. If there is none, the cursor goes back, because
            // run() still expects the line end after the entry.
            const std::size_t save = i_;
            skip_blank();
            if (cur() != '.') {
                i_ = save;
                return out;
            }
            ++i_;
            Attribute attribute;
            attribute.id = identifier();
            skip_blank_inline();
            expect('=');
            auto value = maybe_pattern();
            if (!value) fail("Expected value");
            attribute.value = std::move(*value);
            out.push_back(std::move(attribute));
        }
    }

    std::string identifier() {
        if (!is_id_start(cur())) fail("Expected an identifier");
        const std::size_t start = i_;
        while (is_id_char(cur())) ++i_;
        return std::string(s_.substr(start, i_ - start));
    }

    // At the first column of a line: does the line continue a pattern?
    bool is_value_continuation() const {
        std::size_t k = i_;
        while (at(k) == ' ') ++k;
        const int c = at(k);
        if (c == '{') return true;
        if (k == i_ || c == kEof) return false;
        return c != '}' && c != '.' && c != '[' && c != '*';
    }

    // Tells three cases apart: a value starting on the same line, one starting on a later line,
    // and none. In the last case the cursor is put back, so that the caller can look for
    // attributes or a line end.
    std::optional<Pattern> maybe_pattern() {
        const std::size_t save = i_;
        skip_blank_inline();
        if (cur() != '\n' && cur() != kEof) return pattern(false);
        skip_blank_block();
        if (is_value_continuation()) return pattern(true);
        i_ = save;
        return std::nullopt;
    }

    Pattern pattern(bool block_start) {
        std::vector<RawElement> raw;
        // Stays at the maximum until an indent is read. Text on the same line as the "=" has no
        // indent to count, and without Indent elements dedent never uses the number.
        std::size_t common_indent = std::numeric_limits<std::size_t>::max();
        if (block_start) {
            const std::size_t indent = skip_blank_inline();
            raw.push_back({RawElement::Kind::Indent, std::string(indent, ' '), nullptr});
            common_indent = indent;
        }
        while (cur() != kEof) {
            if (cur() == '\n') {
                // If the value ends here, its line end and any blank lines are handed back for the
                // caller to consume.
                const std::size_t save = i_;
                const std::size_t lines = skip_blank_block();
                if (!is_value_continuation()) {
                    i_ = save;
                    break;
                }
                const std::size_t indent = skip_blank_inline();
                common_indent = std::min(common_indent, indent);
                // The line breaks come first, so that dedent can shorten the element from its end
                // and remove spaces only.
                raw.push_back({RawElement::Kind::Indent, std::string(lines, '\n') + std::string(indent, ' '), nullptr});
                continue;
            }
            // This also ends a select written on one line: in "*[other] text }" the brace belongs
            // to the variant's text and fails. The closing brace has to go on a line of its own.
            if (cur() == '}') fail("Unbalanced closing brace in text");
            if (cur() == '{') {
                raw.push_back({RawElement::Kind::Placeable, {}, placeable()});
                continue;
            }
            const std::size_t start = i_;
            while (cur() != kEof && cur() != '{' && cur() != '}' && cur() != '\n') ++i_;
            raw.push_back({RawElement::Kind::Text, std::string(s_.substr(start, i_ - start)), nullptr});
        }
        return dedent(std::move(raw), common_indent);
    }

    // Removes the indent shared by the counted lines and keeps the rest. A block with lines "
    // a" and "  b" has a common indent of 2 and becomes "  a", a line break and "b".
    static Pattern dedent(std::vector<RawElement> raw, std::size_t common_indent) {
        Pattern pattern;
        for (auto& element : raw) {
            if (element.kind == RawElement::Kind::Placeable) {
                pattern.elements.push_back({{}, std::move(element.expression)});
                continue;
            }
            if (element.kind == RawElement::Kind::Indent) {
                // Cannot go below zero, because common_indent is the minimum over these same
                // indents.
                element.text.resize(element.text.size() - common_indent);
                if (element.text.empty()) continue;
            }
            // Neighbouring text is joined, so two text elements never stand side by side. The
            // resolver relies on the element count to decide on isolation.
            if (!pattern.elements.empty() && !pattern.elements.back().placeable) {
                pattern.elements.back().text += element.text;
            } else {
                pattern.elements.push_back({std::move(element.text), nullptr});
            }
        }
        // Trailing blanks are cut only from a final text element; blanks inside a string literal
        // placed last are kept.
        if (!pattern.elements.empty() && !pattern.elements.back().placeable) {
            auto& text = pattern.elements.back().text;
            while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
            if (text.empty()) pattern.elements.pop_back();
        }
        // Runs after trimming. "Hi {$n}" gives 3 + 24 = 27. Variants already carry their own hint,
        // since they were parsed before this pattern was finished.
        for (const auto& element : pattern.elements)
            pattern.size_hint += element.placeable ? size_hint(*element.placeable) : element.text.size();
        return pattern;
    }

    static std::size_t size_hint(const Expression& e) {
        // A placed value with its isolation marks.
        constexpr std::size_t kValueHint = 24;
        switch (e.kind) {
            case Expression::Kind::StringLiteral: return e.text.size();
            case Expression::Kind::Placeable: return size_hint(*e.inner);
            // One variant is written per call, so the longest one is enough; adding them up would
            // ask for too much room.
            case Expression::Kind::Select: {
                std::size_t longest = 0;
                for (const auto& variant : e.variants) longest = std::max(longest, variant.value.size_hint);
                return longest;
            }
            default: return kValueHint;
        }
    }

    // One level of nesting while alive. A failure leaves the count behind;
    // the next entry starts again from 0.
    class Nesting {
    public:
        explicit Nesting(Parser& parser) : parser_(parser) {
            // Throwing from the constructor means the destructor does not run for this level,
            // which is why the count can stay raised.
            if (++parser_.depth_ > kMaxNestingDepth) parser_.fail("Expressions nested too deeply");
        }
        ~Nesting() { --parser_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& parser_;
    };

    std::unique_ptr<Expression> placeable() {
        expect('{');
        // Alive until the closing brace has been read, so everything inside counts as one level
        // deeper.
        const Nesting nesting(*this);
        skip_blank();
        auto expression = std::make_unique<Expression>(select_or_inline());
        expect('}');
        return expression;
    }

    // Reads an expression first and learns only from a following "->" whether it was a selector.
    // That is why the rules for selectors and for plain placeables are checked afterwards.
    Expression select_or_inline() {
        Expression selector = inline_expression();
        skip_blank();
        if (cur() == '-' && at(i_ + 1) == '>') {
            check_selector(selector);
            i_ += 2;
            skip_blank_inline();
            // The variants have to start on a later line than the arrow.
            expect_line_end();
            Expression select;
            select.kind = Expression::Kind::Select;
            select.inner = std::make_unique<Expression>(std::move(selector));
            select.variants = variants();
            return select;
        }
        // A term attribute is accepted in front of "->" but not as something to write out.
        if (selector.kind == Expression::Kind::TermReference && selector.attribute)
            fail("Term attributes cannot be used as placeables");
        return selector;
    }

    // Lets through literals, variables, function calls and term attributes.
    void check_selector(const Expression& selector) const {
        using K = Expression::Kind;
        if (selector.kind == K::MessageReference) {
            fail(selector.attribute ? "Message attributes cannot be used as selectors"
                                    : "Message references cannot be used as selectors");
        }
        if (selector.kind == K::TermReference && !selector.attribute) fail("Terms cannot be used as selectors");
        if (selector.kind == K::Placeable) fail("Expected a simple expression as selector");
    }

    // A doubled "[[" does not start a variant.
    bool is_variant_start() const {
        std::size_t k = i_;
        if (at(k) == '*') ++k;
        return at(k) == '[' && at(k + 1) != '[';
    }

    // Guarantees at least one variant and exactly one default, which select_variant in the
    // resolver depends on.
    std::vector<Variant> variants() {
        std::vector<Variant> out;
        bool has_default = false;
        skip_blank();
        while (is_variant_start()) {
            Variant variant;
            if (cur() == '*') {
                if (has_default) fail("Expected one default variant");
                ++i_;
                variant.is_default = true;
                has_default = true;
            }
            expect('[');
            skip_blank();
            variant.key = variant_key();
            skip_blank();
            expect(']');
            auto value = maybe_pattern();
            if (!value) fail("Expected value");
            variant.value = std::move(*value);
            out.push_back(std::move(variant));
            // Each variant has to end its line before the next one or the closing brace.
            expect_line_end();
            skip_blank();
        }
        if (out.empty()) fail("Expected at least one variant after \"->\"");
        if (!has_default) fail("Expected default variant");
        return out;
    }

    // Identifiers cannot start with a digit or "-", so the first character decides. A numeric key
    // keeps its spelling in name, but is_number makes the resolver compare by value.
    VariantKey variant_key() {
        VariantKey key;
        if (is_ascii_digit(cur()) || cur() == '-') {
            Expression number = number_literal();
            key.is_number = true;
            key.name = std::move(number.text);
            key.number = number.number;
            return key;
        }
        key.name = identifier();
        return key;
    }

    // A "-" starts both numbers and term references; the next character decides, so "-3" is a
    // number and "-brand" a term.
    bool is_number_start() const { return is_ascii_digit(cur()) || (cur() == '-' && is_ascii_digit(at(i_ + 1))); }

    Expression inline_expression() {
        using K = Expression::Kind;
        if (cur() == '{') {
            Expression nested;
            nested.kind = K::Placeable;
            nested.inner = placeable();
            return nested;
        }
        // Has to come before the test for "-" below, which would take a negative number for a term
        // reference.
        if (is_number_start()) return number_literal();
        if (cur() == '"') return string_literal();
        Expression e;
        if (cur() == '$') {
            ++i_;
            e.kind = K::VariableReference;
            e.text = identifier();
            return e;
        }
        if (cur() == '-') {
            ++i_;
            e.kind = K::TermReference;
            e.text = identifier();
            if (cur() == '.') {
                ++i_;
                e.attribute = identifier();
            }
            if (next_non_blank_is('(')) e.arguments = call_arguments();
            return e;
        }
        if (!is_id_start(cur())) fail("Expected an inline expression");
        e.text = identifier();
        // An opening parenthesis makes the name a function, even after blanks or a line break. The
        // spelling is checked only then, so message ids may be in any case.
        if (next_non_blank_is('(')) {
            if (!is_callee_name(e.text)) fail("Function names must be upper case");
            e.kind = K::FunctionReference;
            e.arguments = call_arguments();
            return e;
        }
        e.kind = K::MessageReference;
        if (cur() == '.') {
            ++i_;
            e.attribute = identifier();
        }
        return e;
    }

    // Moves past blanks only when the character after them is `c`.
    bool next_non_blank_is(char c) {
        std::size_t k = i_;
        while (at(k) == ' ' || at(k) == '\n') ++k;
        // On a mismatch the cursor has not moved, so the blanks are still there for the caller,
        // for example as the line end of an entry.
        if (at(k) != c) return false;
        i_ = k;
        return true;
    }

    // Each argument is first read as an expression. A bare identifier comes back as a message
    // reference, and a ":" after it turns it into an argument name.
    std::unique_ptr<CallArguments> call_arguments() {
        auto args = std::make_unique<CallArguments>();
        expect('(');
        const Nesting nesting(*this);
        skip_blank();
        while (cur() != ')') {
            Expression argument = inline_expression();
            skip_blank();
            if (cur() == ':') {
                if (argument.kind != Expression::Kind::MessageReference || argument.attribute)
                    fail("Expected an identifier as argument name");
                ++i_;
                skip_blank();
                // Named values are literals only, so the resolver can hand them to a function or
                // term without resolving anything.
                Expression value = literal();
                if (args->named.get(argument.text)) fail("Duplicate named argument");
                if (value.kind == Expression::Kind::NumberLiteral)
                    args->named.set(argument.text, fluent_number_literal(value.number, value.fraction_digits));
                else
                    args->named.set(argument.text, std::move(value.text));
            } else {
                if (!args->named.empty()) fail("Positional arguments must come before named ones");
                args->positional.push_back(std::move(argument));
            }
            skip_blank();
            // After a comma the loop tests for ")" again, so a trailing comma is accepted.
            if (cur() != ',') break;
            ++i_;
            skip_blank();
        }
        expect(')');
        return args;
    }

    Expression literal() {
        if (is_number_start()) return number_literal();
        if (cur() == '"') return string_literal();
        fail("Expected a literal");
    }

    // Answers how many digits were read, which number_literal uses as the count of fraction
    // digits; none at all is a failure.
    std::size_t digits() {
        const std::size_t start = i_;
        while (is_ascii_digit(cur())) ++i_;
        if (i_ == start) fail("Expected a digit");
        return i_ - start;
    }

    // For "1.50" the text keeps the spelling and fraction_digits is 2, so the written precision
    // survives beside the numeric value. A "." without a digit after it fails.
    Expression number_literal() {
        Expression e;
        e.kind = Expression::Kind::NumberLiteral;
        const std::size_t start = i_;
        if (cur() == '-') ++i_;
        digits();
        if (cur() == '.') {
            ++i_;
            e.fraction_digits = digits();
        }
        e.text = std::string(s_.substr(start, i_ - start));
        std::from_chars(e.text.data(), e.text.data() + e.text.size(), e.number);
        return e;
    }

    Expression string_literal() {
        Expression e;
        e.kind = Expression::Kind::StringLiteral;
        expect('"');
        for (;;) {
            const int c = cur();
            // A literal has to close on its own line; a raw line end is refused.
            if (c == kEof || c == '\n') fail("Unterminated string literal");
            ++i_;
            if (c == '"') return e;
            if (c != '\\') {
                e.text += static_cast<char>(c);
                continue;
            }
            const int escaped = cur();
            if (escaped == '"' || escaped == '\\') {
                e.text += static_cast<char>(escaped);
                ++i_;
            } else if (escaped == 'u' || escaped == 'U') {
                ++i_;
                append_utf8(e.text, hex_digits(escaped == 'u' ? 4 : 6));
            } else {
                fail("Unknown escape sequence");
            }
        }
    }

    // Both letter cases are accepted: "00e9" gives 14 * 16 + 9 = 233. Six digits need at most 24
    // bits, so the value cannot overflow.
    std::uint32_t hex_digits(int count) {
        std::uint32_t value = 0;
        for (int k = 0; k < count; ++k) {
            const int c = cur();
            int digit = -1;
            if (is_ascii_digit(c))
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0) fail("Invalid Unicode escape sequence");
            value = value * 16 + static_cast<std::uint32_t>(digit);
            ++i_;
        }
        return value;
    }
};

}  // namespace

// The normalised copy lives until run() has returned. The resource holds strings of its own, so
// nothing in it points back into this text.
Resource parse_resource(std::string_view source) {
    const std::string text = normalize_line_ends(source);
    return Parser(text).run();
}

}  // namespace vuro::fluent
