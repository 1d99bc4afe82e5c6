// Small navigation helpers: hosts the user chose to visit anyway, and which
// address schemes the web view shows itself rather than handing them out.
#pragma once

#include <string_view>

namespace vuro::webview {

// Process-wide, in memory only; hosts compare with ASCII letters lowered.
// A poisoned list ignores additions and allows nothing.
void webview_allow_host(std::string_view host);
bool webview_host_allowed(std::string_view host);

// The application's answer to a failed certificate check: true lets the
// page at `url`, in the profile `profile_id` (webview_profile_id), load
// anyway. Process-wide; without one every failure is refused.
using CertificateCheck = bool (*)(std::string_view url, std::string_view profile_id);
void webview_set_certificate_check(CertificateCheck check);
bool webview_certificate_allowed(std::string_view url, std::string_view profile_id);

// True for the web and internal schemes, and for text with no scheme; a
// link whose scheme does not stay is a candidate for opening outside.
bool webview_scheme_stays_in_view(std::string_view address);

// Whether a page at `opener` may have `address` opened in a tab of its
// own, by its script, a click or its link's menu: a web address, a blob or
// a blank page; a file only from a file. The engine keeps a page from
// leading its own tab to the rest (a document written into a data: address,
// a script address, the engine's internal pages), and a new tab loads what
// it is given as the browser's own navigation, which nothing would check.
bool webview_page_may_open_tab(std::string_view address, std::string_view opener);

// Opens a finished download with the system's handler. An executable file is
// never run: its folder is opened instead. False for a path that is not
// absolute or cannot be written as a file URL.
bool webview_open_file_externally(std::string_view path);

}  // namespace vuro::webview
