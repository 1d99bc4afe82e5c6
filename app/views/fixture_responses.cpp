/*
 * Packs a body and its content type into a response; the body is moved into shared, read-only
 * storage, so copies of the response share one text.
 */
#include "views/fixture_responses.hpp"

#include <memory>
#include <utility>

namespace pellix {

vuro::webview::ResourceResponse view_fixture_response_ok(std::string_view content_type, std::string body) {
    vuro::webview::ResourceResponse response;
    response.content_type = std::string(content_type);
    response.body = std::make_shared<const std::string>(std::move(body));
    response.status = 200;
    return response;
}

}  // namespace pellix
