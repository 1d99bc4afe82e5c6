// Header lists and the rules every part of the client applies to them. Two
// header names are equal when they have the same length and equal bytes after
// folding A-Z to a-z; nothing else is folded or trimmed. Values compare byte
// for byte. Removals keep the order of what remains.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"

namespace vuro::http {

using Header = std::pair<std::string, std::string>;
using HeaderList = std::vector<Header>;

// Names that other steps remove together.
enum class HeaderClass {
    Conditional,      // if-none-match, if-modified-since
    BodyDescription,  // content-length, content-type
    Credentials,      // authorization, proxy-authorization, cookie
};

bool header_name_equals(std::string_view a, std::string_view b);
bool header_in_class(std::string_view name, HeaderClass header_class);

// The value of the first header named `name`.
std::optional<std::string_view> http_response_header(const HeaderList& headers, std::string_view name);

void http_headers_remove_class(HeaderList& headers, HeaderClass header_class);
void http_headers_remove_named(HeaderList& headers, std::string_view name);

// The client's default headers whose names the request does not use, in
// their order, then all of the request's headers in theirs.
HeaderList http_headers_merge(const HeaderList& defaults, const HeaderList& request);

// A header name is a token: one or more of the visible ASCII characters
// other than separators. A value may hold anything but CR, LF and NUL.
bool http_header_name_valid(std::string_view name);
bool http_header_value_valid(std::string_view value);

// Adds one header line of a response, as the transport hands it (with or
// without its line end): the name before the first colon, which must be a
// token once the blanks and tabs before the colon are dropped, and the value
// after it without the blanks and tabs around it; nothing else is trimmed.
// A line that starts with a blank or a tab is a folded continuation: it
// joins the value of the header the line before made with one space, and is
// passed over when that line was (`last_line_taken`). A line with any other
// name, or holding NUL or a stray CR or LF, is passed over. Answers whether
// the line was taken.
bool http_header_line_add(HeaderList& headers, std::string_view line, bool last_line_taken);

HeaderList http_headers_filtered_copy(const HeaderList& headers, const SharedFn<bool(const Header&)>& keep);

}  // namespace vuro::http
