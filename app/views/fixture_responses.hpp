// The fixture server's successful answers: status 200 and no headers, which
// the server adds afterwards where a download needs them.
#pragma once

#include <string>
#include <string_view>

#include "vuro/webview/resource_host.hpp"

namespace pellix {

vuro::webview::ResourceResponse view_fixture_response_ok(std::string_view content_type, std::string body);

}  // namespace pellix
