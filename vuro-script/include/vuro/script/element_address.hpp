// How steps name interface elements: which fields of a step hold element ids,
// how an id text splits into its declared id and an escaped key, and whether
// that key is in its one canonical form. Nothing here looks at the tree; the
// answer is only whether an id could name a declared element.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/element_ids.hpp"
#include "vuro/script/menu_match.hpp"
#include "vuro/script_protocol/step.hpp"
#include "vuro/script_protocol/step_reply.hpp"

namespace vuro::script {

// "id", "relative_to" and "item_id" in this order, then a toolbar step's item;
// the first is the step's primary id.
std::vector<std::string> step_element_ids(const Step& step);

// The evidence a successful step gives for its primary id, if any.
std::optional<EvidenceClass> step_evidence_class(const Step& step);

// The catalog entry the text names, or why it names none.
std::expected<const vuro::ElementIdCatalogEntry*, std::string> element_id_resolve(
    std::span<const vuro::ElementIdCatalogEntry> catalog, std::string_view text);

// The process's catalog outcome, built on first use.
const vuro::ElementIdCatalog& element_id_catalog();

}  // namespace vuro::script
