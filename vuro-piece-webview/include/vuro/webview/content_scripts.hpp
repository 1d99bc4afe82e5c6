// The page scripts of a view, run at the creation of every document: the
// page bridge, one script per user style sheet, then the user scripts, in
// that order. The list is fixed when the view is created.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vuro::webview {

struct UserScript {
    std::shared_ptr<const std::string> source;
    bool at_document_end = false;  // wait for the DOM to be ready
    bool main_frame_only = false;  // top-level document only
};

// The source with its wrappers: DOM-ready inside, top-frame test outside.
std::string user_script_text(const UserScript& script);

std::vector<std::string> content_page_scripts(std::span<const std::string> message_names,
                                              std::span<const std::shared_ptr<const std::string>> styles,
                                              std::span<const UserScript> scripts);

// The list as the host takes it: a compact JSON array of strings.
std::string page_scripts_json(std::span<const std::string> scripts);

}  // namespace vuro::webview
