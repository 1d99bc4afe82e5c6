/*
 * Turns each request the web view reports into the blocker's BlockRequest and hands back the
 * check's answer unchanged. library_request_filter supplies the two parts, a check that holds its
 * own Blocker and the fixture base read once when the filter is made, and
 * library_request_filter_with joins them in one closure. The list reader and the error text share
 * no state with that path.
 */
#include "pages/request_filter.hpp"

#include "fixtures/fixture_mode.hpp"
#include "pellix/model/fixtures.hpp"
#include "vuro/base/file.hpp"
#include "vuro/base/format.hpp"

namespace pellix {

namespace wv = vuro::webview;

// The web view's kinds and the blocker's share one order.
static_assert(static_cast<int>(wv::ResourceKind::Unknown) == static_cast<int>(RequestKind::unknown));
// The cast of request.kind below carries the number over unmapped, so a kind added or moved in one
// enum needs the same place in the other.
static_assert(static_cast<int>(wv::ResourceKind::Xhr) == static_cast<int>(RequestKind::xhr));

vuro::webview::RequestFilter library_request_filter_with(RequestCheck check, std::optional<std::string> fixture_base) {
    return [check = std::move(check), base = std::move(fixture_base)](const wv::ContentRequest& request) {
        auto public_form = [&](std::string_view url) {
            return base ? addr_fixture_url_to_public(*base, url) : std::string(url);
        };
        BlockRequest block;
        block.url = public_form(request.url);
        // A request without a page address reaches the check with an empty source_url.
        block.source_url = request.page_url ? public_form(*request.page_url) : std::string();
        block.kind = request.main_frame ? RequestKind::document : static_cast<RequestKind>(request.kind);
        block.main_frame = request.main_frame;
        return check(block);
    };
}

vuro::webview::RequestFilter library_request_filter(Blocker blocker) {
    return library_request_filter_with(
        [blocker = std::move(blocker)](const BlockRequest& request) { return adblock_check_request(blocker, request); },
        library_fixture_base());
}

std::optional<ListCompileInput> library_stored_list_read(const StoredList& entry, std::string_view label) {
    auto bytes = vuro::read_file(entry.path);
    if (!bytes) return std::nullopt;
    // The bytes are moved into one shared, constant string, so copying the input copies a pointer,
    // not the list's text.
    return ListCompileInput{entry.id, std::string(label), std::make_shared<const std::string>(std::move(*bytes))};
}

std::string library_content_rules_error_debug(const wv::ContentRulesError& error) {
    const std::string id = vuro::debug_string(error.id);
    const std::string message = vuro::debug_string(error.message);
    return vuro::debug_struct("ContentRulesError", {{"id", id}, {"message", message}});
}

}  // namespace pellix
