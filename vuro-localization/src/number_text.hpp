// The catalog's number formatter as the resolver calls it: every catalog
// bundle holds the one shared hook, which the resolver recognises and
// replaces by a writer that appends the text in place, so placing a value
// makes no text of its own and no call through the hook.
#pragma once

#include <string>

#include "short_text.hpp"
#include "vuro/localization/fluent_bundle.hpp"
#include "vuro/localization/fluent_functions.hpp"
#include "vuro/localization/fluent_value.hpp"

namespace vuro::fluent::detail {

// The hook install_catalog_functions installs; it declines every value but
// numbers. Inline, as the resolver asks for it at every placed value.
inline const ValueFormatter& catalog_number_formatter() {
    static const ValueFormatter formatter(&format_number_value);
    return formatter;
}

// Writes what the hook answers for a number.
void append_number_text(vuro::detail::TextSink& out, const FluentNumber& number, IntlMemo& intl);

}  // namespace vuro::fluent::detail
