// The syntax tree of a Fluent resource as the resolver needs it: messages and
// terms with their patterns, attributes and expressions. Comments and junk are
// not kept; the parser only counts broken entries. Patterns are already
// dedented and string literals already unescaped, so resolving never looks at
// the source text again.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vuro/localization/fluent_value.hpp"

namespace vuro::fluent {

struct Expression;
struct CallArguments;

// One element of a pattern: literal text, or a placeable when `placeable` is set.
struct PatternElement {
    std::string text;
    std::unique_ptr<Expression> placeable;
};

struct Pattern {
    std::vector<PatternElement> elements;
    // About how many bytes a formatted text of the pattern takes (its
    // longest variant, a few bytes per placed value), for reserving room.
    std::size_t size_hint = 0;

    // The pattern is one piece of text without placeables.
    bool is_plain_text() const { return elements.size() == 1 && !elements.front().placeable; }
};

struct VariantKey {
    bool is_number = false;
    std::string name;  // identifier key, or the number as written
    double number = 0;
};

struct Variant {
    VariantKey key;
    Pattern value;
    bool is_default = false;
};

struct Expression {
    enum class Kind {
        StringLiteral,      // text: the unescaped value
        NumberLiteral,      // text: as written; number, fraction_digits
        VariableReference,  // text: name without "$"
        MessageReference,   // text: id; attribute
        TermReference,      // text: id without "-"; attribute; arguments (optional)
        FunctionReference,  // text: name; arguments
        Placeable,          // inner
        Select,             // inner: selector; variants
    };

    Kind kind = Kind::StringLiteral;
    std::string text;
    std::optional<std::string> attribute;
    double number = 0;
    std::size_t fraction_digits = 0;
    std::unique_ptr<CallArguments> arguments;
    std::unique_ptr<Expression> inner;
    std::vector<Variant> variants;
};

// Named arguments are literals, so they are kept as the values they resolve
// to: a call passes them as they are.
struct CallArguments {
    std::vector<Expression> positional;
    FluentArgs named;
};

struct Attribute {
    std::string id;
    Pattern value;
};

struct Message {
    std::string id;
    std::optional<Pattern> value;
    std::vector<Attribute> attributes;

    const Pattern* attribute(std::string_view name) const {
        for (const auto& a : attributes)
            if (a.id == name) return &a.value;
        return nullptr;
    }
};

struct Term {
    std::string id;  // without the leading "-"
    Pattern value;
    std::vector<Attribute> attributes;

    const Pattern* attribute(std::string_view name) const {
        for (const auto& a : attributes)
            if (a.id == name) return &a.value;
        return nullptr;
    }
};

// A broken entry the parser skipped: where it started, where the error was
// found, and what was expected there.
struct SyntaxError {
    std::size_t entry_offset = 0;
    std::size_t error_offset = 0;
    std::string message;
};

// A parsed resource. Entries keep their source order within each kind.
struct Resource {
    std::vector<Message> messages;
    std::vector<Term> terms;
    std::vector<SyntaxError> errors;
};

}  // namespace vuro::fluent
