// The reports that steps answer with in a reply's "data": the element-id
// catalog report ("id_catalog") and the conformance report ("run_tests").
// Both become JSON values whose objects keep their keys in ascending byte
// order; absent optional members are left out, never null. Also the text
// forms of size classes that reports and step messages print.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/json_value.hpp"
#include "vuro/spec/element_id_catalog_entry.hpp"

namespace vuro {

struct ElementIdCatalogReport {
    std::vector<ElementIdCatalogEntry> declarations;  // in ascending byte order of family
    std::uint32_t schema_version = 1;
};

JsonValue catalog_entry_to_json(const ElementIdCatalogEntry& entry);
JsonValue catalog_report_to_json(const ElementIdCatalogReport& report);
// The "id_mounted" answer: the mounted ids as an array of texts.
JsonValue mounted_ids_to_json(std::span<const std::string> ids);

enum class ConformanceTestKind : std::uint8_t { gui, headless };
enum class ConformanceVerdict : std::uint8_t { pass, fail, skip };

struct ConformanceTestRecord {
    std::string name;
    ConformanceTestKind kind = ConformanceTestKind::gui;
    ConformanceVerdict verdict = ConformanceVerdict::pass;
    std::optional<std::string> message;  // the failure text of a failed test
    std::optional<std::string> reason;   // why the test was not run
    std::uint64_t ms = 0;
    std::vector<std::string> proves;  // capability names, in registered order
    std::vector<std::string> shots;   // names of the shots kept for this test
    std::vector<std::string> native_unread;
};

struct ConformanceShot {
    std::string test;
    std::string name;
    std::string png_base64;
};

// A capability's support level: 0 "N", 1 "E", 2 (unsupported) "-".
struct ConformanceCap {
    std::string name;
    std::uint8_t level = 0;
};

struct ConformanceReport {
    std::vector<ConformanceTestRecord> tests;
    std::vector<ConformanceShot> shots;
    std::vector<ConformanceCap> caps;
};

JsonValue conformance_test_record_to_json(const ConformanceTestRecord& record);
JsonValue conformance_shot_to_json(const ConformanceShot& shot);
JsonValue conformance_report_to_json(const ConformanceReport& report);

// A window's size class by its codes: width 0 to 4 (Compact, Medium,
// Expanded, Large, ExtraLarge), height 0 to 2 (Compact, Medium, Expanded).
struct SizeClassCodes {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
};

// "SizeClass { width: Expanded, height: Medium }".
std::string size_class_text(SizeClassCodes size_class);
// "None", or "Some(SizeClass { ... })".
std::string size_class_text(const std::optional<SizeClassCodes>& size_class);

}  // namespace vuro
