/*
 * Decides what an address may do: open outside the view, stay in it, open a tab, or pass the host
 * and certificate checks. The host list and the certificate check are process-wide state that
 * starts empty, so both checks answer no until a host is added or a check is set. The scheme and
 * tab tests keep no state and judge the address alone, plus the opener when a file is to be
 * opened.
 */
#include "vuro/webview/browsing.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <vector>

#include <filesystem>

#include <sys/stat.h>

#include "vuro/base/ascii.hpp"
#include "vuro/base/poison_mutex.hpp"
#include "vuro/core/link_open.hpp"
#include "vuro/url/file_path.hpp"
#include "vuro/url/url.hpp"

namespace vuro::webview {

namespace {

PoisonMutex<std::vector<std::string>>& allowed_hosts() {
    static PoisonMutex<std::vector<std::string>> hosts;
    return hosts;
}

std::atomic<CertificateCheck> certificate_check{nullptr};

constexpr std::array<std::string_view, 11> kInViewSchemes = {
    "http",   "https",    "blob",       "data",        "file",          "about",
    "chrome", "vuro-tab", "javascript", "view-source", "vuro-resource",
};

// A file the system would run rather than show: any execute bit, or a kind
// of file that desktops launch whatever its mode.
bool looks_executable(const std::filesystem::path& path) {
    // stat follows links, so a link is judged by its target. Mode 0644 masked with 0111 gives 0,
    // while 0755 gives 0111; S_ISREG leaves out directories, which usually carry execute bits.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0) return true;
    constexpr std::array<std::string_view, 12> kLaunched = {
        ".desktop", ".sh", ".bash", ".run", ".bin", ".appimage", ".exe", ".msi", ".bat", ".cmd", ".jar", ".py",
    };
    const std::string extension = ascii_lower(path.extension().string());
    return std::ranges::find(kLaunched, extension) != kLaunched.end();
}

}  // namespace

bool webview_open_file_externally(std::string_view path) {
    std::filesystem::path target(path);
    if (!target.is_absolute()) return false;
    // The folder is opened in place of a launchable file, so /a/run.sh opens /a.
    if (looks_executable(target)) target = target.parent_path();
    const std::optional<url::Url> address = url::file_url_from_path(target.string());
    if (!address) return false;
    tree_open_url_external(address->href());
    return true;
}

void webview_allow_host(std::string_view host) {
    std::string lowered = ascii_lower(host);
    // Both host functions read the poison flag while holding the lock; once it is set, nothing is
    // added and no host is allowed.
    auto guard = allowed_hosts().lock_ignoring_poison();
    if (allowed_hosts().poisoned()) return;
    if (std::ranges::find(*guard, lowered) == guard->end()) guard->push_back(std::move(lowered));
}

bool webview_host_allowed(std::string_view host) {
    const std::string lowered = ascii_lower(host);
    auto guard = allowed_hosts().lock_ignoring_poison();
    if (allowed_hosts().poisoned()) return false;
    return std::ranges::find(*guard, lowered) != guard->end();
}

void webview_set_certificate_check(CertificateCheck check) { certificate_check.store(check); }

bool webview_certificate_allowed(std::string_view url, std::string_view profile_id) {
    const CertificateCheck check = certificate_check.load();
    return check != nullptr && check(url, profile_id);
}

bool webview_scheme_stays_in_view(std::string_view address) {
    // Without a scheme, as in a relative path or ":x", the address stays in view.
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return true;
    const std::string scheme = ascii_lower(address.substr(0, colon));
    return std::ranges::find(kInViewSchemes, scheme) != kInViewSchemes.end();
}

bool webview_page_may_open_tab(std::string_view address, std::string_view opener) {
    if (address.empty()) return true;  // the engine's blank page
    const std::optional<url::Url> target = url::Url::parse(address);
    if (!target) return false;
    const std::string_view scheme = target->scheme();
    if (scheme == "http" || scheme == "https" || scheme == "blob") return true;
    if (scheme == "about") return target->pathname() == "blank";
    const std::optional<url::Url> from = url::Url::parse(opener);
    // A file address may be opened only by a page that is itself a file.
    return scheme == "file" && from && from->scheme() == "file";
}

}  // namespace vuro::webview
