/*
 * Gives the fixed words for list purposes and formats and a debug form for source ids. The
 * settings JSON writes these words, so they must match its reading tables.
 */
#include "pellix/adblock/lib/source.hpp"

#include <vuro/base/format.hpp>

namespace pellix {

std::string_view adblock_list_purpose_name(ListPurpose purpose) {
    switch (purpose) {
        case ListPurpose::privacy: return "privacy";
        case ListPurpose::ads: return "ads";
        case ListPurpose::cookies: return "cookies";
        case ListPurpose::annoyances: return "annoyances";
        case ListPurpose::social: return "social";
        case ListPurpose::regional: return "regional";
        case ListPurpose::security: return "security";
    }
    // A value outside the enum falls back to "ads", which the settings reader accepts.
    return "ads";
}

std::string_view adblock_list_format_name(ListFormat format) {
    return format == ListFormat::hosts ? "hosts" : "adblock";
}

std::string adblock_source_id_debug(std::string_view id) { return "SourceId(" + vuro::debug_string(id) + ")"; }

}  // namespace pellix
