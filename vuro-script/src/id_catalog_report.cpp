/*
 * Copies the neutral catalog lines field by field into a wire report, in the given order, and
 * returns that report as JSON.
 */
#include "id_catalog_report.hpp"

#include "vuro/script_protocol/reports.hpp"

namespace vuro::script::detail {

JsonValue catalog_lines_to_json(std::span<const CatalogLine> lines) {
    ElementIdCatalogReport report;
    for (const CatalogLine& line : lines) {
        report.declarations.push_back({line.family, line.package, line.version, line.locations, line.keyed});
    }
    return catalog_report_to_json(report);
}

}  // namespace vuro::script::detail
