// The page bridge: a script that gives pages `window.vuroMessage(name,
// payload)`, and the piece's side of a posted message.
//
// A message names its handler and carries a text; the piece raises it as a
// message report and answers every valid envelope exactly once. The sender is
// what the host knows of the view (its committed URL and whether the message
// came from the top-level document); nothing the page writes into the message
// is trusted about where it came from.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vuro::webview {

// The bridge script for a view whose pages may message the given handler
// names; empty when there are no names (the view then gets no bridge).
std::string build_bridge_script(std::span<const std::string> message_names);

// The ASCII serialisation of a URL's origin: "null" for an opaque origin,
// empty when the text does not parse as a URL.
std::string page_origin(std::string_view url);

// The message report (page event -8) for a message text that a page posted,
// or nothing when the text is no valid envelope. `view_url` is the view's
// real address and `main_frame` what the host knows of the sending frame.
std::optional<std::string> page_message_report(std::string_view message_text, std::string_view view_url,
                                               bool main_frame);

}  // namespace vuro::webview
