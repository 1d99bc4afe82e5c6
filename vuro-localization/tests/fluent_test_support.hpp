// Small helpers shared by the catalog-engine tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/localization/fluent_bundle.hpp"
#include "vuro/localization/fluent_functions.hpp"
#include "vuro/localization/fluent_parser.hpp"

namespace vuro::fluent::testing {

// A bundle over one FTL text, with the catalog functions and isolation on
// unless asked otherwise.
inline FluentBundle bundle_of(std::string_view ftl, std::string locale = "en", bool isolating = true,
                              bool functions = true) {
    FluentBundle bundle(std::move(locale));
    bundle.set_use_isolating(isolating);
    if (functions) install_catalog_functions(bundle);
    bundle.add_resource(std::make_shared<const Resource>(parse_resource(ftl)));
    return bundle;
}

struct Formatted {
    std::string text;
    std::vector<ResolverError> errors;
};

// The value of message `id` (or "id.attr"), "<missing>" when it has none.
inline Formatted format(const FluentBundle& bundle, std::string_view key, const FluentArgs* args = nullptr) {
    Formatted out;
    const std::size_t dot = key.find('.');
    const Message* message = bundle.get_message(key.substr(0, dot));
    const Pattern* pattern = nullptr;
    if (message && dot != std::string_view::npos) pattern = message->attribute(key.substr(dot + 1));
    if (message && dot == std::string_view::npos && message->value) pattern = &*message->value;
    if (!pattern) {
        out.text = "<missing>";
        return out;
    }
    out.text = bundle.format_pattern(*pattern, args, out.errors);
    return out;
}

inline std::string format_text(std::string_view ftl, std::string_view key, const FluentArgs* args = nullptr,
                               std::string locale = "en") {
    return format(bundle_of(ftl, std::move(locale), false), key, args).text;
}

}  // namespace vuro::fluent::testing
