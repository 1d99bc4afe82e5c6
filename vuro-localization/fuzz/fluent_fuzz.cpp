// libFuzzer target for the Fluent parser and formatter. The input is read as
// one resource; every message value and attribute is then formatted with a
// few arguments, with isolation on, in a locale with plural rules of its own.
// Checks that neither step crashes, hangs or exhausts the stack.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "vuro/localization/fluent_bundle.hpp"
#include "vuro/localization/fluent_functions.hpp"
#include "vuro/localization/fluent_parser.hpp"

using namespace vuro::fluent;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto resource = std::make_shared<const Resource>(parse_resource(text));

    FluentBundle bundle("pl");
    install_catalog_functions(bundle);
    bundle.add_resource(resource);

    FluentArgs args;
    args.set("count", fluent_number(3));
    args.set("name", std::string("Ana"));
    args.set("when",
             FluentDateTime{CalendarDate{2024, 2, 29}, ClockTime{13, 5, 0}, DateTimeStyle::Medium, std::nullopt});

    std::vector<ResolverError> errors;
    for (const Message& message : resource->messages) {
        if (message.value) (void)bundle.format_pattern(*message.value, &args, errors);
        for (const Attribute& attribute : message.attributes)
            (void)bundle.format_pattern(attribute.value, nullptr, errors);
    }
    for (const Term& term : resource->terms) (void)bundle.format_pattern(term.value, &args, errors);
    return 0;
}
