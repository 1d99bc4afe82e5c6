// How a command reaches a live view: as a props update of the view's node,
// which the toolkit hands to the renderer, whose update calls the dispatcher
// while the send runs; so commands sent one after another arrive in order.
// A node that is gone or has no native view drops the command.
//
// Opening outside hands a URL to the system's default handler, but only for
// http, https and mailto: a page must not be able to launch local programs
// or files through another scheme. Nothing goes through a shell.
#pragma once

#include <string_view>

#include "vuro/core/node_id.hpp"
#include "vuro/webview/web_command.hpp"

namespace vuro::webview {

void webview_send(NodeId node, WebCommand command);

// True when the URL went to the system's handler; false for any other scheme
// or a URL that does not parse.
bool webview_open_outside(std::string_view url);

}  // namespace vuro::webview
