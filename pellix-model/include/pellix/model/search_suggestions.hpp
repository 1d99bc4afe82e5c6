// The two pure halves of search suggestions: the suggestion-service address
// for a query, and the reading of the service's JSON answer into a short
// list of texts (trimmed, no blanks, no two equal ignoring ASCII case, at
// most `limit`). Any answer that cannot be read gives an empty list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pellix/model/search_engine.hpp"

namespace pellix {

// None for presets without a service and for every custom engine.
std::optional<std::pair<std::string, SuggestionFormat>> addr_suggestion_url(const SearchEngine& engine,
                                                                            std::string_view query);

// Formats other than OpenSearch and StringArray read as DataItems. The body
// is read strictly: one JSON value, white space only after it, valid UTF-8,
// no object with a repeated key.
std::vector<std::string> addr_parse_suggestion_response(SuggestionFormat format, std::string_view body,
                                                        std::size_t limit);

}  // namespace pellix
