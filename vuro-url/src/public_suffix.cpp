#include "vuro/url/public_suffix.hpp"

#include <dlfcn.h>

#include "host.hpp"
#include "psl/psl_api.hpp"
#include "vuro/base/module.hpp"

namespace vuro::url {
namespace {

struct Psl {
    const PslApi* api = nullptr;
    const void* list = nullptr;
};

// libpsl's three libraries are the module's alone, so they bind to each
// other first; most of their lookups end there.
Psl load_psl() {
    const PslApi* api = module_table<PslApi>({VURO_URL_PSL_MODULE_FROM_PROGRAM, VURO_URL_PSL_MODULE_BUILT},
                                             "vuro_url_psl_api", RTLD_LAZY | RTLD_LOCAL | module_own_libraries_first(),
                                             "vuro_url::public_suffix", "no host has a public suffix");
    if (api == nullptr) return {};
    return {api, api->list()};
}

// Answers nothing when the module cannot be loaded, which is logged once, or
// when libpsl has no list: no host then has a suffix.
const Psl* psl() {
    static const Psl loaded = load_psl();
    return loaded.list != nullptr ? &loaded : nullptr;
}

bool is_domain(std::string_view host) {
    return !host.empty() && host.front() != '[' && host != "." && !detail::ends_in_number(host);
}

// The list to ask about `host`; null when the host is no domain (no module
// is loaded for it) or there is no list.
const Psl* psl_for(std::string_view host) { return is_domain(host) ? psl() : nullptr; }

}  // namespace

std::optional<std::string> public_suffix(std::string_view host) {
    const Psl* lists = psl_for(host);
    if (lists == nullptr) return std::nullopt;
    const std::string domain(host);
    const char* suffix = lists->api->unregistrable_domain(lists->list, domain.c_str());
    if (suffix == nullptr) return std::nullopt;
    return std::string(suffix);
}

bool is_public_suffix(std::string_view host) {
    const Psl* lists = psl_for(host);
    if (lists == nullptr) return false;
    const std::string domain(host);
    return lists->api->is_public_suffix(lists->list, domain.c_str()) != 0;
}

std::optional<std::string> registrable_domain(std::string_view host) {
    const Psl* lists = psl_for(host);
    if (lists == nullptr) return std::nullopt;
    const std::string domain(host);
    const char* registrable = lists->api->registrable_domain(lists->list, domain.c_str());
    if (registrable == nullptr) return std::nullopt;
    return std::string(registrable);
}

}  // namespace vuro::url
