// Formatting a message with two placeables and a plural selector: once on a
// bundle directly, and once through the full lookup (argument conversion,
// bundle choice and the catalog order) that views use; and a message that
// selects on, and shows, a NUMBER with options.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "vuro/localization/fluent_bundle.hpp"
#include "vuro/localization/fluent_functions.hpp"
#include "vuro/localization/fluent_parser.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"

namespace {

// The selector is a plural choice on the count: in English 1 takes the first variant, and 5, 42
// and 1234 take the default, so one pass in four shows only the name.
constexpr const char* kCatalog =
    "emails = { $count ->\n"
    "    [one] {$name} has one new message.\n"
    "   *[other] {$name} has {$count} new messages.\n"
    "}\n";

constexpr std::array<double, 4> kCounts = {1, 5, 42, 1234};

// NUMBER runs twice per message, once to select and once in the chosen variant. The options of the
// two calls differ, as only the shown number has a maximum.
constexpr const char* kNumberCatalog =
    "downloaded = { NUMBER($size, minimumFractionDigits: 1) ->\n"
    "    [one] One megabyte of { NUMBER($size, minimumFractionDigits: 1, maximumFractionDigits: 1) }.\n"
    "   *[other] { NUMBER($size, minimumFractionDigits: 1, maximumFractionDigits: 1) } megabytes.\n"
    "}\n";

// Parsing and function setup stay outside the timed loop. `pattern` points into the resource that
// the bundle shares ownership of, so the bundle must live as long as it is used.
void BM_FormatPattern(benchmark::State& state) {
    vuro::fluent::FluentBundle bundle("en");
    vuro::fluent::install_catalog_functions(bundle);
    bundle.add_resource(std::make_shared<const vuro::fluent::Resource>(vuro::fluent::parse_resource(kCatalog)));
    const vuro::fluent::Pattern& pattern = *bundle.get_message("emails")->value;
    std::vector<vuro::fluent::ResolverError> errors;
    std::size_t k = 0;
    for (auto _ : state) {
        // Built anew in each pass, so the time includes making the arguments.
        vuro::fluent::FluentArgs args;
        args.reserve(2);
        args.set("name", std::string("Anne"));
        args.set("count", vuro::fluent::fluent_number(kCounts[k++ % kCounts.size()]));
        std::string text = bundle.format_pattern(pattern, &args, errors);
        benchmark::DoNotOptimize(text);
        // `format_pattern` appends to the list, so it is emptied before the next pass.
        errors.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatPattern);

void BM_LookupText(benchmark::State& state) {
    // Entries only view their text and must outlive the bundles made from them, hence static
    // storage.
    static const vuro::CatalogEntry entries[] = {{"en", kCatalog}};
    vuro::l10n_set_app_catalog("en", entries);
    std::size_t k = 0;
    for (auto _ : state) {
        // Plain values are passed here, so their conversion to Fluent arguments is part of the
        // measured lookup.
        const std::array<vuro::LocalizedArg, 2> args = {
            vuro::LocalizedArg{"name", std::string("Anne")},
            vuro::LocalizedArg{"count", kCounts[k++ % kCounts.size()]},
        };
        std::string text = vuro::l10n_lookup_text("en", "emails", args);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupText);

void BM_NumberWithOptions(benchmark::State& state) {
    static const vuro::CatalogEntry entries[] = {{"en", kNumberCatalog}};
    // The application catalog is shared by the benchmarks, so this one sets its own before looking
    // up "downloaded".
    vuro::l10n_set_app_catalog("en", entries);
    // The sizes exercise both limits: 1 needs padding to one fraction digit, and 42.25 has to be
    // cut to one.
    constexpr std::array<double, 4> kSizes = {1, 2.5, 42.25, 1234.5};
    std::size_t k = 0;
    for (auto _ : state) {
        const std::array<vuro::LocalizedArg, 1> args = {vuro::LocalizedArg{"size", kSizes[k++ % kSizes.size()]}};
        std::string text = vuro::l10n_lookup_text("en", "downloaded", args);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberWithOptions);

}  // namespace

BENCHMARK_MAIN();
