// One declared element id of the catalog: the core builds the catalog from
// the modules' declarations, automation reports it as it stands.
#pragma once

#include <string>
#include <vector>

namespace vuro {

struct ElementIdCatalogEntry {
    std::string id;  // the family: the declared text before any key
    std::string package;
    std::string version;
    std::vector<std::string> locations;  // "file:line", distinct, in byte order
    bool keyed = false;
    friend bool operator==(const ElementIdCatalogEntry&, const ElementIdCatalogEntry&) = default;
};

}  // namespace vuro
