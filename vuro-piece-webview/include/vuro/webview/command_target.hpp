// A view's node with the availability the mount decided for it, copied
// wherever a command of the view is sent. An unavailable view receives no
// command: an evaluation is answered at once as unsupported, anything else
// is dropped.
#pragma once

#include "vuro/core/node_id.hpp"
#include "vuro/webview/web_command.hpp"

namespace vuro::webview {

struct WebCommandTarget {
    NodeId node;
    bool unavailable = false;
};

void webview_target_send(const WebCommandTarget& target, WebCommand command);

}  // namespace vuro::webview
