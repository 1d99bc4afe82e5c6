// Sharing a link through the system share sheet. This desktop has no share
// sheet: the last valid request is kept (so whoever asks can see what was
// meant to be shared) and every share answers false, as not available.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vuro {

struct SharedLink {
    std::string link;
    std::string title;  // the link itself when the title was empty
};

// False always here; a link that is not a valid URL is not kept either.
bool tk_share_link(std::string_view link, std::string_view title);
// The last request kept on this thread.
std::optional<SharedLink> tk_last_share_request();

}  // namespace vuro
