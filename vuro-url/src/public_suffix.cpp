#include "vuro/url/public_suffix.hpp"

#include <libpsl.h>

#include "host.hpp"

namespace vuro::url {
namespace {

const psl_ctx_t* psl() {
    // The newer of the packaged list and libpsl's own copy; kept for the process.
    static const psl_ctx_t* ctx = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest != nullptr ? latest : psl_builtin();
    }();
    return ctx;
}

bool is_domain(std::string_view host) {
    return !host.empty() && host.front() != '[' && host != "." && !detail::ends_in_number(host);
}

}  // namespace

std::optional<std::string> public_suffix(std::string_view host) {
    if (!is_domain(host) || psl() == nullptr) return std::nullopt;
    const std::string domain(host);
    const char* suffix = psl_unregistrable_domain(psl(), domain.c_str());
    if (suffix == nullptr) return std::nullopt;
    return std::string(suffix);
}

bool is_public_suffix(std::string_view host) {
    if (!is_domain(host) || psl() == nullptr) return false;
    const std::string domain(host);
    return psl_is_public_suffix(psl(), domain.c_str()) != 0;
}

std::optional<std::string> registrable_domain(std::string_view host) {
    if (!is_domain(host) || psl() == nullptr) return std::nullopt;
    const std::string domain(host);
    const char* registrable = psl_registrable_domain(psl(), domain.c_str());
    if (registrable == nullptr) return std::nullopt;
    return std::string(registrable);
}

}  // namespace vuro::url
