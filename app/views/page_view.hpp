// The page of one live tab: its web view, bound to the tab's address,
// commands, zoom, scripting and desktop flags, reporting its navigation
// state and scroll metrics back into the tab, answering the page's prompts
// and load failures, offering to open links in a new or background tab, and
// carrying the element-hiding script with its message channel.
//
// An element-hiding message is judged for the address of the frame that
// really sent it (the tab's page for the top frame, the frame's origin
// otherwise), never for the address the message itself claims.
#pragma once

#include <optional>
#include <string>

#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/webview/bridge_formats.hpp"
#include "vuro/webview/web_view_piece.hpp"

namespace pellix {

// The message with its "url" set to the sender's real address (a body that
// is not a JSON object passes unchanged); none when its frame has no address.
std::optional<std::string> browser_element_hiding_message(const BrowserTab& tab,
                                                          const vuro::webview::WebScriptMessage& message);
// The blocker's answer to that message; none without a blocker.
std::optional<std::string> browser_element_hiding_reply(const BrowserTab& tab,
                                                        const vuro::webview::WebScriptMessage& message);

// The tab's web view: what it is bound to and the page events it handles.
vuro::webview::WebViewPiece browser_tab_web_view(const Browser& browser, const BrowserTab& tab);
vuro::pieces::BoxedPiece browser_page_context_menu(const Browser& browser, const BrowserTab& tab);

}  // namespace pellix
