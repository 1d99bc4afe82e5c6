// The resolver. Placeables write straight into one output string; values are
// only materialised where they are needed as values (selectors and function
// arguments). Isolation marks go around every placeable of a longer pattern
// except message and term references and string literals, whose text is the
// catalog's own.
#include "vuro/localization/fluent_bundle.hpp"

#include <algorithm>
#include <array>

#include "intl_memo.hpp"
#include "message_table.hpp"
#include "number_text.hpp"
#include "short_text.hpp"
#include "vuro/localization/fluent_functions.hpp"

namespace vuro::fluent {
namespace {

// Bounds the work of one formatting call, so that nested references cannot
// expand without limit.
constexpr int kMaxPlaceables = 100;
constexpr std::size_t kInlineArguments = 2;
constexpr std::string_view kFirstStrongIsolate = "\u2068";
constexpr std::string_view kPopDirectionalIsolate = "\u2069";

using Kind = Expression::Kind;
using vuro::detail::TextSink;

// The room a text resolved as a value starts with.
constexpr std::size_t kValueRoom = 32;

// The patterns being written, innermost first: one link per reference,
// kept on the stack of the call that follows it.
struct Trail {
    const Pattern* pattern;
    const Trail* outer;
};

// State of one format_pattern call, passed by reference through the mutually recursive writers.
// Failures are appended to errors and writing goes on; only the placeable limit stops it early.
struct Scope {
    Scope(const FluentBundle& b, const FluentArgs* a, std::vector<ResolverError>& e, const Trail& t)
        : bundle(b), args(a), errors(e), trail(&t) {}

    const FluentBundle& bundle;
    const FluentArgs* args;
    std::vector<ResolverError>& errors;
    // Null when the term reference passes no arguments, so in_term is needed to tell that case
    // from not being in a term.
    const FluentArgs* term_args = nullptr;
    bool in_term = false;
    // Points into stack frames of track and format_pattern, so whoever adds a link must take it
    // off before returning.
    const Trail* trail;
    // Counts over the whole call, nested patterns and chosen variants included, and is never set
    // back.
    int placeables = 0;
    bool dirty = false;
};

void write_pattern(TextSink& out, const Pattern& pattern, Scope& scope);
void write_expression(TextSink& out, const Expression& e, Scope& scope);
FluentValue resolve(const Expression& e, Scope& scope);

// Rebuilds a reference as the catalog spells it: a term "brand" with attribute "title" gives
// "-brand.title", a function "F" gives "F()". Kinds that are not references add nothing.
void write_source(std::string& out, const Expression& e) {
    switch (e.kind) {
        case Kind::MessageReference: out += e.text; break;
        case Kind::TermReference:
            out += '-';
            out += e.text;
            break;
        case Kind::FunctionReference:
            out += e.text;
            out += "()";
            return;
        case Kind::VariableReference:
            out += '$';
            out += e.text;
            return;
        default: return;
    }
    // Only message and term references get this far; the other cases have returned.
    if (e.attribute) {
        out += '.';
        out += *e.attribute;
    }
}

// Leaves a visible marker in the output and records the same text as an error: a missing variable
// "user" writes "{$user}" and records "$user".
void write_failed(TextSink& out, const Expression& e, Scope& scope, ResolverError::Kind kind) {
    std::string source;
    write_source(source, e);
    out.put('{');
    out.put(source);
    out.put('}');
    // The move must come after the puts above, which still read the string.
    scope.errors.push_back({kind, std::move(source)});
}

FluentNumber number_literal(const Expression& e) { return fluent_number_literal(e.number, e.fraction_digits); }

// Tries the bundle's formatter first and falls back to a plain rendering by type. The two
// formatter branches exclude each other: the catalog number formatter is recognised and short-cut,
// any other one is called.
void write_value(TextSink& out, const FluentValue& value, Scope& scope) {
    const ValueFormatter& formatter = scope.bundle.formatter();
    // Numbers go straight into the sink here, without a string in between. Values of other types
    // skip the formatter and take the plain rendering below.
    if (formatter.same_as(detail::catalog_number_formatter())) {
        if (const auto* number = std::get_if<FluentNumber>(&value))
            return detail::append_number_text(out, *number, scope.bundle.intl());
    } else if (formatter) {
        // An empty result means the formatter declines this value, which then gets the plain
        // rendering.
        if (auto text = formatter(value, scope.bundle.intl())) {
            out.put(*text);
            return;
        }
    }
    // A value of none of these three types, such as FluentNone, writes nothing.
    if (const auto* text = std::get_if<std::string>(&value))
        out.put(*text);
    else if (const auto* number = std::get_if<FluentNumber>(&value))
        out.put(number_plain_text(*number));
    else if (const auto* date_time = std::get_if<FluentDateTime>(&value))
        out.put(date_time_text(*date_time, scope.bundle.intl()));
}

// Writes a referenced pattern unless it is already being written.
void track(TextSink& out, const Pattern& pattern, const Expression& reference, Scope& scope) {
    // Patterns are compared by address. With a = {b} and b = {a}, formatting a puts a on the
    // trail, following b adds b, and the reference back to a is found there: "{a}" is written with
    // a Cyclic error. Using one message twice side by side is no cycle, as its link is gone after
    // the first use.
    for (const Trail* t = scope.trail; t != nullptr; t = t->outer) {
        if (t->pattern != &pattern) continue;
        write_failed(out, reference, scope, ResolverError::Kind::Cyclic);
        return;
    }
    const Trail link{&pattern, scope.trail};
    scope.trail = &link;
    write_pattern(out, pattern, scope);
    // The link dies with this frame, so the trail has to step back to the outer one first.
    scope.trail = link.outer;
}

// The scope's arguments stay as they are, so a message referenced from inside a term still sees
// the term's arguments, not the caller's.
void write_message_reference(TextSink& out, const Expression& e, Scope& scope) {
    const Message* message = scope.bundle.get_message(e.text);
    if (!message) return write_failed(out, e, scope, ResolverError::Kind::UnknownMessage);
    if (e.attribute) {
        const Pattern* attribute = message->attribute(*e.attribute);
        if (!attribute) return write_failed(out, e, scope, ResolverError::Kind::UnknownAttribute);
        return track(out, *attribute, e, scope);
    }
    // A message may consist of attributes alone; a reference to it without an attribute then has
    // nothing to write.
    if (!message->value) return write_failed(out, e, scope, ResolverError::Kind::NoValue);
    track(out, *message->value, e, scope);
}

void write_term_reference(TextSink& out, const Expression& e, Scope& scope) {
    const Term* term = scope.bundle.get_term(e.text);
    if (!term) return write_failed(out, e, scope, ResolverError::Kind::UnknownTerm);
    // A term's value is not optional, so a null pattern can only mean that the attribute is
    // unknown.
    const Pattern* pattern = e.attribute ? term->attribute(*e.attribute) : &term->value;
    if (!pattern) return write_failed(out, e, scope, ResolverError::Kind::UnknownAttribute);
    // A term sees only the arguments its reference passes; the caller's
    // arguments come back after it.
    const FluentArgs* local = e.arguments ? &e.arguments->named : nullptr;
    // Saving both fields on the stack lets terms nest: after an inner term, the outer term's
    // arguments are in force again. Only named arguments are taken; positional ones are neither
    // resolved nor used.
    const FluentArgs* saved_args = std::exchange(scope.term_args, local);
    const bool saved_in_term = std::exchange(scope.in_term, true);
    track(out, *pattern, e, scope);
    scope.term_args = saved_args;
    scope.in_term = saved_in_term;
}

// Answers a pointer to the stored value, not a copy, or null if it is missing. Inside a term there
// is no fallback to the caller's arguments.
const FluentValue* find_variable(const Expression& e, Scope& scope) {
    const FluentArgs* args = scope.in_term ? scope.term_args : scope.args;
    return args ? args->get(e.text) : nullptr;
}

// An empty result means the function is unknown; a function that fails reports it as a FluentError
// inside the value. The lookup comes first, so the arguments of an unknown function are not
// resolved and add no errors. Requires e.arguments to be set, as the parser does for each function
// reference.
std::optional<FluentValue> call_function(const Expression& e, Scope& scope) {
    const FluentFunction* function = scope.bundle.get_function(e.text);
    if (!function) return std::nullopt;
    const std::vector<Expression>& arguments = e.arguments->positional;
    // Calls rarely pass more than one value: those stay on the stack.
    if (arguments.size() <= kInlineArguments) {
        std::array<FluentValue, kInlineArguments> positional;
        for (std::size_t k = 0; k < arguments.size(); ++k) positional[k] = resolve(arguments[k], scope);
        // The span is cut to the real argument count, so the function never sees unused slots of
        // the array.
        return (*function)(std::span<const FluentValue>(positional.data(), arguments.size()), e.arguments->named);
    }
    std::vector<FluentValue> positional;
    positional.reserve(arguments.size());
    for (const auto& argument : arguments) positional.push_back(resolve(argument, scope));
    return (*function)(std::span<const FluentValue>(positional), e.arguments->named);
}

// Text matches named keys only, and a number matches either a numeric key by value or a named key
// by plural category. For 1 in English both [1] and [one] match. Other selector types, such as
// FluentError, match nothing.
bool key_matches(const VariantKey& key, const FluentValue& selector, std::optional<PluralCategory>& category,
                 Scope& scope) {
    if (const auto* text = std::get_if<std::string>(&selector)) return !key.is_number && key.name == *text;
    const auto* number = std::get_if<FluentNumber>(&selector);
    if (!number) return false;
    // Fraction digits play no part, so the keys [1] and [1.0] both match the value 1.
    if (key.is_number) return key.number == number->value;
    const auto named = plural_category_named(key.name);
    if (!named) return false;
    // Worked out at the first key that names a category, then kept by select_variant for the
    // remaining variants.
    if (!category) category = scope.bundle.intl().plural_category(*number);
    return *named == *category;
}

// The result refers into the expression itself, so it stays valid while the catalog entry does.
const Pattern& select_variant(const Expression& e, Scope& scope) {
    // A variable selector is matched in place; other selectors are resolved.
    const FluentValue* given = e.inner->kind == Kind::VariableReference ? find_variable(*e.inner, scope) : nullptr;
    // A missing variable also ends up in resolve, which records the error outside terms and yields
    // a FluentError; no key matches that, so the default is chosen.
    const FluentValue resolved = given ? FluentValue(FluentNone{}) : resolve(*e.inner, scope);
    const FluentValue& selector = given ? *given : resolved;
    std::optional<PluralCategory> category;
    // The first match in catalog order wins: with [one] before [1], an English 1 takes [one]. The
    // default variant takes part here by its key like the others.
    for (const auto& variant : e.variants)
        if (key_matches(variant.key, selector, category, scope)) return variant.value;
    for (const auto& variant : e.variants)
        if (variant.is_default) return variant.value;
    return e.variants.front().value;  // the parser guarantees a default
}

void write_expression(TextSink& out, const Expression& e, Scope& scope) {
    switch (e.kind) {
        case Kind::StringLiteral: out.put(e.text); return;
        case Kind::NumberLiteral: return write_value(out, number_literal(e), scope);
        case Kind::MessageReference: return write_message_reference(out, e, scope);
        case Kind::TermReference: return write_term_reference(out, e, scope);
        case Kind::Placeable: return write_expression(out, *e.inner, scope);
        // A variant is written without a link of its own on the trail; a cycle through it still
        // has to pass a reference, where track checks.
        case Kind::Select: return write_pattern(out, select_variant(e, scope), scope);
        case Kind::VariableReference: {
            if (const FluentValue* value = find_variable(e, scope)) return write_value(out, *value, scope);
            // Inside a term a missing parameter is expected, not an error.
            if (scope.in_term) {
                out.put("{$");
                out.put(e.text);
                out.put('}');
                return;
            }
            return write_failed(out, e, scope, ResolverError::Kind::UnknownVariable);
        }
        case Kind::FunctionReference: {
            auto result = call_function(e, scope);
            if (!result) return write_failed(out, e, scope, ResolverError::Kind::UnknownFunction);
            if (std::holds_alternative<FluentError>(*result))
                return write_failed(out, e, scope, ResolverError::Kind::FunctionFailed);
            return write_value(out, *result, scope);
        }
    }
}

// Counterpart of write_expression for places that need a typed value. A failed lookup gives a
// FluentError rather than a marker text, and a FluentError returned by a function is passed on
// without a new entry in errors.
FluentValue resolve(const Expression& e, Scope& scope) {
    switch (e.kind) {
        case Kind::StringLiteral: return e.text;
        case Kind::NumberLiteral: return number_literal(e);
        case Kind::VariableReference: {
            if (const FluentValue* value = find_variable(e, scope)) return *value;
            if (!scope.in_term) scope.errors.push_back({ResolverError::Kind::UnknownVariable, "$" + e.text});
            return FluentError{};
        }
        case Kind::FunctionReference: {
            auto result = call_function(e, scope);
            if (!result) {
                scope.errors.push_back({ResolverError::Kind::UnknownFunction, e.text + "()"});
                return FluentError{};
            }
            return std::move(*result);
        }
        // Message and term references, nested placeables and selects become text by being written
        // to a string of their own. So in F({5}) the function receives the text of 5, not a
        // number.
        default: {
            std::string text(kValueRoom, '\0');
            TextSink sink(text);
            write_expression(sink, e, scope);
            sink.finish();
            return text;
        }
    }
}

bool is_isolated(const Expression& e) {
    return e.kind != Kind::MessageReference && e.kind != Kind::TermReference && e.kind != Kind::StringLiteral;
}

void write_pattern(TextSink& out, const Pattern& pattern, Scope& scope) {
    // A pattern of one element gets no marks: "{$name}" alone is written bare, while "Hi {$name}"
    // has two elements and isolates the name.
    const bool may_isolate = scope.bundle.use_isolating() && pattern.elements.size() > 1;
    for (const auto& element : pattern.elements) {
        // Once a nested pattern has hit the limit, each pattern still being written stops here, so
        // the error is recorded once.
        if (scope.dirty) return;
        if (!element.placeable) {
            out.put(element.text);
            continue;
        }
        // The hundredth placeable is still written; the next one ends the call, and the text so
        // far is kept.
        if (++scope.placeables > kMaxPlaceables) {
            scope.dirty = true;
            scope.errors.push_back({ResolverError::Kind::TooManyPlaceables, {}});
            return;
        }
        const bool isolate = may_isolate && is_isolated(*element.placeable);
        if (isolate) out.put(kFirstStrongIsolate);
        write_expression(out, *element.placeable, scope);
        // Written even when the limit was hit inside the expression, so the marks stay paired.
        if (isolate) out.put(kPopDirectionalIsolate);
    }
}

}  // namespace

// IntlMemo is built from the member locale_, because the parameter has been moved from by then.
FluentBundle::FluentBundle(std::string locale)
    : locale_(std::move(locale)),
      messages_(std::make_unique<MessageTable>()),
      intl_(std::make_unique<IntlMemo>(locale_)) {}
// Defaulted here because the unique_ptr members need the complete MessageTable and IntlMemo types
// to destroy them.
FluentBundle::~FluentBundle() = default;
FluentBundle::FluentBundle(FluentBundle&&) noexcept = default;
FluentBundle& FluentBundle::operator=(FluentBundle&&) noexcept = default;

// The first definition of an id stays: later ones, also within the same resource, are left out and
// their ids returned, terms with a leading "-".
std::vector<std::string> FluentBundle::add_resource(std::shared_ptr<const Resource> resource) {
    std::vector<std::string> refused;
    for (const auto& message : resource->messages)
        if (!messages_->insert(message)) refused.push_back(message.id);
    for (const auto& term : resource->terms)
        if (!terms_.try_emplace(term.id, &term).second) refused.push_back("-" + term.id);
    // The term table points into the resource, so the bundle has to hold on to it, even if some
    // entries were refused.
    resources_.push_back(std::move(resource));
    return refused;
}

// A name already taken keeps its function, and the answer is false.
bool FluentBundle::add_function(std::string name, FluentFunction function) {
    if (get_function(name)) return false;
    functions_.emplace_back(std::move(name), std::move(function));
    return true;
}

const Message* FluentBundle::get_message(std::string_view id) const { return messages_->message(MessageKey(id)); }

KeyedPattern FluentBundle::find_pattern(const MessageKey& key) const { return messages_->pattern(key); }

const Term* FluentBundle::get_term(std::string_view id) const {
    const auto found = terms_.find(id);
    return found == terms_.end() ? nullptr : found->second;
}

const FluentFunction* FluentBundle::get_function(std::string_view name) const {
    for (const auto& [known, function] : functions_)
        if (vuro::detail::same_text(known, name)) return &function;
    return nullptr;
}

// Errors are appended to the caller's list, which is not cleared. Plain text returns before any
// scope is set up.
std::string FluentBundle::format_pattern(const Pattern& pattern, const FluentArgs* args,
                                         std::vector<ResolverError>& errors) const {
    if (pattern.is_plain_text()) return pattern.elements.front().text;
    // The pattern being formatted is the outermost link, so a message that refers to itself is
    // caught at its first reference.
    const Trail start{&pattern, nullptr};
    Scope scope(*this, args, errors, start);
    std::string out(pattern.size_hint, '\0');
    TextSink sink(out);
    write_pattern(sink, pattern, scope);
    sink.finish();
    return out;
}

}  // namespace vuro::fluent
