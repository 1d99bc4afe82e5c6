/*
 * Turns the stored lists of a level into WebKit content blocker JSON files, split so that each
 * stays within a rule limit, with a manifest that names them. The folder name holds a key made
 * from the engine key and the limit, and a readable manifest with that key ends the export early.
 * Otherwise the lists are parsed, converted, filtered and written to a temporary folder, which is
 * renamed into place at the end. A failure before that step leaves the final folder as it was.
 */
#include "pellix/adblock/blocker/content_export.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include <vuro/base/file.hpp>
#include <vuro/base/json_parse.hpp>
#include <vuro/base/json_write.hpp>
#include <vuro/base/text.hpp>

#include <pellix/adblock/engine/content_rules.hpp>

#include "pellix/adblock/blocker/engine_set.hpp"
#include "pellix/adblock/lib/catalog.hpp"
#include "pellix/adblock/lib/list_text.hpp"

namespace pellix {

namespace {

using adblock::ContentAction;
using adblock::ContentResourceType;
using adblock::ContentRule;

// Procedural selectors the web view cannot apply.
constexpr std::array<std::string_view, 12> kProceduralMarkers = {
    ":has-text(",        ":-abp-",       ":xpath(",  ":upward(", ":matches-css", ":matches-attr(", ":matches-path(",
    ":min-text-length(", ":watch-attr(", ":remove(", ":style(",  ":others("};

// Hashes 26 bytes: the engine key (8), the text "webkit" (6), a constant (4) and the limit (8).
// Numbers are written low byte first by shifting, so the key does not depend on the machine's byte
// order. Changing any part gives another folder and makes earlier exports count as stale.
std::string export_key(std::uint64_t engine_key, std::uint64_t limit) {
    std::string bytes;
    const auto put = [&](std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    put(engine_key, 8);
    bytes += "webkit";
    put(2, 4);
    // The limit decides how rules are split over files, so an export made for another limit must
    // not be reused.
    put(limit, 8);
    return fmt::format("{:016x}", adblock_fnv1a64(bytes));
}

vuro::JsonValue texts(const std::vector<std::string>& items) {
    vuro::JsonArray out;
    for (const std::string& item : items) out.emplace_back(item);
    return out;
}

// Keys in byte order, as the format's readers compare files byte for byte.
vuro::JsonValue rule_json(const ContentRule& rule) {
    // Members keep the order in which they are added, so a new key has to be put at its sorted
    // place, not at the end.
    vuro::JsonObject trigger;
    const auto add = [&](std::string key, vuro::JsonValue value) {
        trigger.push_back({std::move(key), std::move(value), {}});
    };
    const auto& t = rule.trigger;
    if (t.if_domain) add("if-domain", texts(*t.if_domain));
    if (t.if_top_url) add("if-top-url", texts(*t.if_top_url));
    // An empty load type means no restriction, so the key is left out instead of being written as
    // an empty array.
    if (!t.load_type.empty()) {
        vuro::JsonArray types;
        for (const auto type : t.load_type) types.emplace_back(adblock::content_load_type_name(type));
        add("load-type", std::move(types));
    }
    if (t.resource_type) {
        vuro::JsonArray types;
        for (const auto type : *t.resource_type) types.emplace_back(adblock::content_resource_type_name(type));
        add("resource-type", std::move(types));
    }
    if (t.unless_domain) add("unless-domain", texts(*t.unless_domain));
    if (t.unless_top_url) add("unless-top-url", texts(*t.unless_top_url));
    add("url-filter", t.url_filter);
    if (t.url_filter_is_case_sensitive) add("url-filter-is-case-sensitive", *t.url_filter_is_case_sensitive);
    vuro::JsonObject action;
    if (rule.selector) action.push_back({"selector", *rule.selector, {}});
    action.push_back({"type", adblock::content_action_name(rule.action), {}});
    return vuro::JsonObject{{"action", std::move(action), {}}, {"trigger", std::move(trigger), {}}};
}

// Put at the end of a file, this lifts the blocks before it for every first-party load of the
// seven types named. Documents are not among them, so document blocking stays a separate choice.
ContentRule first_party_subresource_exception() {
    ContentRule rule;
    rule.trigger.url_filter = ".*";
    rule.trigger.resource_type =
        std::vector{ContentResourceType::image, ContentResourceType::style_sheet, ContentResourceType::script,
                    ContentResourceType::font,  ContentResourceType::raw,         ContentResourceType::svg_document,
                    ContentResourceType::media};
    rule.trigger.load_type = {adblock::ContentLoadType::first_party};
    rule.action = ContentAction::ignore_previous_rules;
    return rule;
}

// Equal to the first-party document exception, resource types as a set.
bool is_document_exception(ContentRule rule) {
    // Works on its own copy, so sorting does not change the rule that may be exported. The
    // library's exception is compared unsorted and so has to list its types in enum order to
    // match.
    if (rule.trigger.resource_type) std::ranges::sort(*rule.trigger.resource_type);
    return rule == adblock::first_party_document_exception();
}

// Gives nothing on any doubt: an unreadable file, bad JSON, another version, a wrongly typed field
// or a listed file that no longer exists. The caller then exports anew, so a damaged cache costs
// time but is not an error.
std::optional<ContentRules> read_manifest(const std::filesystem::path& path, const std::string& version) {
    auto text = vuro::read_file(path);
    if (!text) return std::nullopt;
    auto parsed = vuro::json_parse(*text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const vuro::JsonValue* found_version = parsed->find("version");
    const vuro::JsonValue* lists = parsed->find("lists");
    if (!found_version || !found_version->is_string() || found_version->as_string() != version || !lists ||
        !lists->is_array())
        return std::nullopt;
    ContentRules manifest{version, {}};
    for (const vuro::JsonValue& entry : lists->as_array()) {
        if (!entry.is_object()) return std::nullopt;
        const vuro::JsonValue* identifier = entry.find("identifier");
        const vuro::JsonValue* file = entry.find("path");
        const vuro::JsonValue* rules = entry.find("rules");
        if (!identifier || !identifier->is_string() || !file || !file->is_string() || !rules ||
            rules->kind() != vuro::JsonKind::unsigned_int)
            return std::nullopt;
        // With the error code the check does not throw; a path that cannot be examined counts as
        // absent.
        std::error_code error;
        if (!std::filesystem::exists(file->as_string(), error)) return std::nullopt;
        manifest.lists.push_back({identifier->as_string(), file->as_string(), rules->as_unsigned()});
    }
    return manifest;
}

// The key names and types must match what read_manifest expects, or each export would be rejected
// on the next run and made again.
std::string manifest_json(const ContentRules& manifest) {
    vuro::JsonArray lists;
    for (const ContentRuleList& list : manifest.lists) {
        lists.emplace_back(vuro::JsonObject{
            {"identifier", list.identifier, {}}, {"path", list.path.string(), {}}, {"rules", list.rules, {}}});
    }
    return vuro::json_write(vuro::JsonObject{{"version", manifest.version, {}}, {"lists", std::move(lists), {}}},
                            vuro::JsonStyle::pretty);
}

BlockerError cache_error(const std::error_code& error) { return BlockerError::cache(error.message()); }

}  // namespace

std::expected<ContentRules, BlockerError> adblock_export_content_rules(const std::filesystem::path& dir,
                                                                       const Level& level,
                                                                       std::span<const StoredList> lists,
                                                                       std::uint64_t limit) {
    // The key comes from the level and the list records alone, so a cached export is returned
    // without reading a list's text.
    const std::string version = export_key(adblock_engine_key(level, lists), limit);
    const std::string level_key = adblock_level_key(level);
    const std::filesystem::path folder = dir / fmt::format("webkit-{}-{}", level_key, version);
    if (auto manifest = read_manifest(folder / "manifest.json", version)) return std::move(*manifest);

    auto [loaded, unreadable] = adblock_classify_cosmetic(lists);
    // One unreadable list fails the whole export. Going on without it would store an incomplete
    // result under the key of the complete one, and later calls would reuse it.
    if (!unreadable.empty()) {
        return std::unexpected(BlockerError::cache(fmt::format("stored list {} is missing", unreadable.front())));
    }
    adblock::FilterSet set(true);
    for (const LoadedList& list : loaded) {
        const bool hosts = adblock_list_is_hosts(list.text, list.format == ListFormat::hosts);
        set.add_filter_list(list.text, hosts ? adblock::FilterFormat::hosts : adblock::FilterFormat::standard);
    }
    auto converted = adblock::convert_to_content_rules(std::move(set));
    if (!converted) return std::unexpected(BlockerError::compile("content blocking export failed"));

    std::vector<std::string> blocking, exceptions;
    const bool document_blocking = adblock_level_document_blocking(level);
    for (ContentRule& rule : converted->rules) {
        // The converter's exception for first-party documents would undo the very blocks that this
        // level asks for, so it is dropped here.
        if (document_blocking && is_document_exception(rule)) continue;
        // Hiding rules bound to no domain are left out; those with an if-domain condition stay.
        if (rule.action == ContentAction::css_display_none && !rule.trigger.if_domain) continue;
        if (rule.selector && std::ranges::any_of(kProceduralMarkers, [&](std::string_view marker) {
                return rule.selector->contains(marker);
            }))
            continue;
        for (auto* domains : {&rule.trigger.if_domain, &rule.trigger.unless_domain}) {
            if (!*domains) continue;
            for (std::string& domain : **domains) {
                // In this format a bare domain matches only that exact host, while a leading star
                // takes in its subdomains. A domain that already has the star is kept, so it is
                // not doubled.
                if (!domain.starts_with('*')) domain.insert(0, 1, '*');
            }
        }
        std::string json = vuro::json_write(rule_json(rule));
        (rule.action == ContentAction::ignore_previous_rules ? exceptions : blocking).push_back(std::move(json));
    }
    // The level's choice not to block same-site requests becomes one more exception rule, and so
    // takes one place of the limit in each file.
    if (!adblock_level_same_site_blocking(level)) {
        exceptions.push_back(vuro::json_write(rule_json(first_party_subresource_exception())));
    }
    const std::uint64_t exception_count = exceptions.size();
    // Each file repeats all exceptions, so at least one place must be left for a blocking rule.
    // With a limit of 100, 99 exceptions still work and 100 fail, unless there is nothing to
    // block.
    if (exception_count >= limit && !blocking.empty()) {
        return std::unexpected(BlockerError::compile(
            fmt::format("{} exception rules leave no room under the limit of {}", exception_count, limit)));
    }

    const std::filesystem::path temporary = dir / fmt::format("webkit-{}-{}.tmp", level_key, version);
    std::error_code error;
    // Clears what an interrupted export of the same version may have left, so no stray rule file
    // is carried into the final folder.
    std::filesystem::remove_all(temporary, error);
    if (auto made = vuro::create_private_dirs(temporary); !made) return std::unexpected(cache_error(made.error()));

    ContentRules manifest{version, {}};
    // Blocking rules per file. With a limit of 100, 30 exceptions and 150 blocking rules, room is
    // 70 and three files result, holding 100, 100 and 40 rules. The lower bound of 1 keeps the
    // loop's step above zero.
    const std::size_t room = std::max<std::uint64_t>(limit - std::min(limit, exception_count), 1);
    std::string exception_tail;
    // An ignore-previous-rules entry acts only on rules before it in the same list, so the
    // exceptions must close every file. Each starts with a comma, which is valid because the loop
    // writes a file only with at least one blocking rule ahead of them.
    for (const std::string& rule : exceptions) exception_tail.append(",").append(rule);
    for (std::size_t start = 0, n = 0; start < blocking.size(); start += room, ++n) {
        const std::size_t end = std::min(blocking.size(), start + room);
        std::string bytes = "[";
        for (std::size_t i = start; i < end; ++i) bytes.append(i == start ? "" : ",").append(blocking[i]);
        bytes.append(exception_tail).append("]");
        const std::string name = fmt::format("rules-{}.json", n);
        if (auto written = vuro::write_file_atomic(temporary / name, bytes); !written)
            return std::unexpected(cache_error(written.error()));
        // The path names the final folder although the file still lies in the temporary one; it
        // becomes true with the rename. With no blocking rules there are no entries, and the
        // manifest is written with an empty list.
        manifest.lists.push_back(
            {fmt::format("vuro-adblock-{}-{}", level_key, n), folder / name, end - start + exception_count});
    }
    // Paths are stored as JSON text, so one that is not UTF-8 could not be read back from the
    // manifest.
    for (const ContentRuleList& list : manifest.lists) {
        if (!vuro::utf8_is_valid(list.path.string()))
            return std::unexpected(BlockerError::compile("path contains invalid UTF-8 characters"));
    }
    if (auto written = vuro::write_file_atomic(temporary / "manifest.json", manifest_json(manifest)); !written)
        return std::unexpected(cache_error(written.error()));

    // A directory cannot be renamed onto one that has content, so a stale folder goes first. Only
    // the outcome of the rename is checked, as it overwrites the error code; if the old folder
    // could not be removed, the rename fails in turn.
    std::filesystem::remove_all(folder, error);
    std::filesystem::rename(temporary, folder, error);
    if (error) return std::unexpected(cache_error(error));
    // Reached only when the new folder is in place, so a failed export does not touch the exports
    // of other versions.
    adblock_remove_older(dir, fmt::format("webkit-{}-", level_key), folder);
    return manifest;
}

}  // namespace pellix
