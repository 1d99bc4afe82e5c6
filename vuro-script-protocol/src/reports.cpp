/*
 * Builds the JSON values of the reports and the text of size classes. The builders copy record
 * fields into members and pass them through one sorting helper, so inner objects are already
 * ordered when an outer one takes them in. Arrays keep the order of their input. The functions
 * only read their arguments and share no mutable state.
 */
#include "vuro/script_protocol/reports.hpp"

#include <algorithm>
#include <array>

#include "vuro/base/format.hpp"

namespace vuro {

namespace {

constexpr std::array<std::string_view, 5> kWidthClasses{"Compact", "Medium", "Expanded", "Large", "ExtraLarge"};
constexpr std::array<std::string_view, 3> kHeightClasses{"Compact", "Medium", "Expanded"};

JsonValue texts(std::span<const std::string> items) {
    JsonArray array;
    array.reserve(items.size());
    for (const auto& item : items) array.emplace_back(item);
    return JsonValue(std::move(array));
}

// Members are added in record order; the object then takes its keys in
// ascending byte order.
JsonValue sorted_object(JsonObject members) {
    // Sorting by key alone is not stable, so members need distinct keys for a fixed order.
    std::ranges::sort(members, {}, &JsonMember::key);
    return JsonValue(std::move(members));
}

JsonMember member(std::string key, JsonValue value) { return JsonMember{std::move(key), std::move(value), {}}; }

// Levels from 2 up all give "-", so an unknown level reads as unsupported.
std::string_view level_text(std::uint8_t level) {
    if (level == 0) return "N";
    if (level == 1) return "E";
    return "-";
}

}  // namespace

JsonValue catalog_entry_to_json(const ElementIdCatalogEntry& entry) {
    return sorted_object({
        member("family", entry.id),
        member("package", entry.package),
        member("version", entry.version),
        member("locations", texts(entry.locations)),
        member("keyed", entry.keyed),
    });
}

JsonValue catalog_report_to_json(const ElementIdCatalogReport& report) {
    JsonArray declarations;
    declarations.reserve(report.declarations.size());
    for (const auto& entry : report.declarations) declarations.push_back(catalog_entry_to_json(entry));
    return sorted_object({
        member("declarations", JsonValue(std::move(declarations))),
        member("schema_version", report.schema_version),
    });
}

JsonValue mounted_ids_to_json(std::span<const std::string> ids) { return texts(ids); }

JsonValue conformance_test_record_to_json(const ConformanceTestRecord& record) {
    JsonObject members{
        member("name", record.name),
        member("kind", record.kind == ConformanceTestKind::gui ? "gui" : "headless"),
    };
    static constexpr std::array<std::string_view, 3> kVerdicts{"pass", "fail", "skip"};
    // The enumerator's value is the index, unchecked, so the table must follow the enum's order:
    // pass 0, fail 1, skip 2.
    members.push_back(member("verdict", kVerdicts[static_cast<std::size_t>(record.verdict)]));
    if (record.message) members.push_back(member("message", *record.message));
    if (record.reason) members.push_back(member("reason", *record.reason));
    members.push_back(member("ms", record.ms));
    members.push_back(member("proves", texts(record.proves)));
    members.push_back(member("shots", texts(record.shots)));
    // Left out when empty, whereas proves and shots are written as empty arrays.
    if (!record.native_unread.empty()) members.push_back(member("native_unread", texts(record.native_unread)));
    return sorted_object(std::move(members));
}

JsonValue conformance_shot_to_json(const ConformanceShot& shot) {
    return sorted_object({
        member("test", shot.test),
        member("name", shot.name),
        member("png_base64", shot.png_base64),
    });
}

JsonValue conformance_report_to_json(const ConformanceReport& report) {
    JsonArray tests;
    for (const auto& record : report.tests) tests.push_back(conformance_test_record_to_json(record));
    JsonArray shots;
    for (const auto& shot : report.shots) shots.push_back(conformance_shot_to_json(shot));
    JsonObject caps;
    // Each name becomes a key, as in {"x": "N"}, so the sort replaces the order of the input list.
    for (const auto& cap : report.caps) caps.push_back(member(cap.name, level_text(cap.level)));
    return sorted_object({
        member("tests", JsonValue(std::move(tests))),
        member("shots", JsonValue(std::move(shots))),
        member("caps", sorted_object(std::move(caps))),
    });
}

std::string size_class_text(SizeClassCodes size_class) {
    // at() throws std::out_of_range for a width above 4 or a height above 2, where plain indexing
    // would read past the table.
    return debug_struct(
        "SizeClass", {{"width", kWidthClasses.at(size_class.width)}, {"height", kHeightClasses.at(size_class.height)}});
}

std::string size_class_text(const std::optional<SizeClassCodes>& size_class) {
    // The lambda selects the overload that takes plain codes; the bare function name would be
    // ambiguous as an argument.
    return debug_option(size_class, [](SizeClassCodes codes) { return size_class_text(codes); });
}

}  // namespace vuro
