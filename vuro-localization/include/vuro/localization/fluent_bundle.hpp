// A Fluent bundle: the messages and terms of one locale with the functions a
// pattern may call, a hook that may take over the text of any placed value,
// and the isolation setting. Formatting never fails: a placeable that cannot
// be resolved is written as its source in braces ("{$name}", "{msg.attr}",
// "{-term}", "{NUMBER()}") and an error is reported beside the text.
//
// Invariant: an id, once defined, keeps its first definition; later resources
// cannot replace it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/localization/fluent_ast.hpp"
#include "vuro/localization/fluent_value.hpp"

namespace vuro::fluent {

// Per-locale plural rules and formatter caches of a bundle; defined with the
// formatting code.
class IntlMemo;
class MessageTable;

// A key of a bundle's patterns, "id" or "id.attribute", hashed once so that a
// lookup through several bundles hashes it once. It views `key`, which must
// outlive it.
struct MessageKey {
    explicit MessageKey(std::string_view key);
    std::string_view text;
    std::uint64_t hash;
};

// The pattern a key names, with its text when it has no placeables (which is
// then the whole formatted text).
struct KeyedPattern {
    const Pattern* pattern = nullptr;  // null: the bundle has nothing under the key
    std::optional<std::string_view> plain_text;
};

using FluentFunction = SharedFn<FluentValue(std::span<const FluentValue> positional, const FluentArgs& named)>;

// Answers the text of a placed value, or nothing to leave it to the default.
using ValueFormatter = SharedFn<std::optional<std::string>(const FluentValue& value, IntlMemo& intl)>;

struct ResolverError {
    enum class Kind : std::uint8_t {
        UnknownVariable,
        UnknownMessage,
        UnknownTerm,
        UnknownAttribute,
        NoValue,
        UnknownFunction,
        FunctionFailed,
        Cyclic,
        TooManyPlaceables,
    };
    Kind kind;
    std::string reference;  // the placeable's source, such as "$name"
};

class FluentBundle {
public:
    // `locale` is a language identifier in canonical form ("en", "pt-BR").
    explicit FluentBundle(std::string locale);
    ~FluentBundle();
    FluentBundle(FluentBundle&&) noexcept;
    FluentBundle& operator=(FluentBundle&&) noexcept;

    const std::string& locale() const { return locale_; }

    // Adds the resource's messages and terms; answers the ids that were
    // already defined and so were refused (terms with their "-").
    std::vector<std::string> add_resource(std::shared_ptr<const Resource> resource);

    // Registers a function under a name; false when the name is taken.
    bool add_function(std::string name, FluentFunction function);
    void set_formatter(ValueFormatter formatter) { formatter_ = std::move(formatter); }
    void set_use_isolating(bool on) { use_isolating_ = on; }

    const Message* get_message(std::string_view id) const;
    // The message's value for "id", its attribute for "id.attribute"; no
    // pattern when the bundle has neither.
    KeyedPattern find_pattern(const MessageKey& key) const;
    const Term* get_term(std::string_view id) const;
    const FluentFunction* get_function(std::string_view name) const;
    const ValueFormatter& formatter() const { return formatter_; }
    bool use_isolating() const { return use_isolating_; }
    IntlMemo& intl() const { return *intl_; }

    // Formats a pattern of this bundle with the arguments (null: none);
    // errors are appended to `errors`.
    std::string format_pattern(const Pattern& pattern, const FluentArgs* args,
                               std::vector<ResolverError>& errors) const;

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class T>
    using NameMap = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

    std::string locale_;
    std::vector<std::shared_ptr<const Resource>> resources_;
    std::unique_ptr<MessageTable> messages_;
    NameMap<const Term*> terms_;
    // A bundle has a few functions: a list answers before a hash would.
    std::vector<std::pair<std::string, FluentFunction>> functions_;
    ValueFormatter formatter_;
    bool use_isolating_ = true;
    std::unique_ptr<IntlMemo> intl_;
};

}  // namespace vuro::fluent
