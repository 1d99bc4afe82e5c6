// Formatting the browser's catalog: every message of a language in turn,
// each with arguments for its placeables (a number where the message
// selects on the variable, a name otherwise), through the lookup that views
// use. One iteration is one sweep of the catalog; `messages` says how many
// texts a sweep makes. English, and Russian for its plural rules.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "catalog/browser_catalog.hpp"
#include "vuro/localization/fluent_parser.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"

namespace {

using vuro::LocalizedArg;
using vuro::fluent::Expression;
using vuro::fluent::Pattern;

// One message's key with its arguments, collected once before the timed loop so that a sweep
// measures lookups and not parsing.
struct Text {
    std::string key;
    std::vector<LocalizedArg> args;
};

// Keeps one argument per name, whatever the order of its uses: a select turns a name already held
// into a number, and a plain use never turns a number back. The number runs from 1 to 7 with the
// salt; salt 9 gives 1 + 9 % 7 = 3.
void add_variable(Text& text, const std::string& name, bool selects, std::size_t salt) {
    for (LocalizedArg& arg : text.args) {
        if (arg.name != name) continue;
        if (selects) arg.value = static_cast<double>(1 + salt % 7);
        return;
    }
    if (selects)
        text.args.push_back({name, static_cast<double>(1 + salt % 7)});
    else
        text.args.push_back({name, std::string("example.org")});
}

// Declared ahead because the two overloads call each other: patterns hold expressions, and a
// select's variants hold patterns.
void collect(Text& text, const Pattern& pattern, std::size_t salt);

void collect(Text& text, const Expression& e, std::size_t salt) {
    using Kind = Expression::Kind;
    if (e.kind == Kind::VariableReference) add_variable(text, e.text, false, salt);
    if (e.inner) collect(text, *e.inner, salt);
    // The selector was already visited through `inner` as a plain reference and given the text
    // value; this second call replaces it with a number.
    if (e.kind == Kind::Select && e.inner && e.inner->kind == Kind::VariableReference)
        add_variable(text, e.inner->text, true, salt);
    // Walks all the variants, not just the one the number will pick, so a variable used in a
    // single branch has its argument too.
    for (const auto& variant : e.variants) collect(text, variant.value, salt);
}

void collect(Text& text, const Pattern& pattern, std::size_t salt) {
    for (const auto& element : pattern.elements)
        if (element.placeable) collect(text, *element.placeable, salt);
}

std::vector<Text> catalog_texts(std::string_view locale) {
    std::vector<Text> texts;
    for (const vuro::CatalogEntry& entry : pellix::browser_catalog()) {
        if (entry.locale != locale) continue;
        const vuro::fluent::Resource resource = vuro::fluent::parse_resource(entry.ftl);
        for (const auto& message : resource.messages) {
            // A message without a value has no pattern to walk or format.
            if (!message.value) continue;
            Text text{message.id, {}};
            // The salt is the count of messages kept so far, so neighbours get different numbers
            // and the sweep reaches different plural forms.
            collect(text, *message.value, texts.size());
            texts.push_back(std::move(text));
        }
    }
    return texts;
}

void sweep(benchmark::State& state, std::string_view locale) {
    // The catalog is set before the first lookup, and the texts are gathered outside the loop, so
    // neither is timed.
    vuro::l10n_set_app_catalog(pellix::kBrowserDefaultLocale, pellix::browser_catalog());
    const std::vector<Text> texts = catalog_texts(locale);
    for (auto _ : state) {
        for (const Text& text : texts) {
            std::string formatted = vuro::l10n_lookup_text(locale, text.key, text.args);
            benchmark::DoNotOptimize(formatted);
        }
    }
    state.counters["messages"] = static_cast<double>(texts.size());
    // Items are single messages, so the reported rate is messages formatted per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void BM_CatalogSweepEnglish(benchmark::State& state) { sweep(state, "en"); }
BENCHMARK(BM_CatalogSweepEnglish)->Unit(benchmark::kMicrosecond);

void BM_CatalogSweepRussian(benchmark::State& state) { sweep(state, "ru"); }
BENCHMARK(BM_CatalogSweepRussian)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
