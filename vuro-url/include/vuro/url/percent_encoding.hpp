// Percent-encoding and decoding with the URL Standard's encode sets.
#pragma once

#include <string>
#include <string_view>

namespace vuro::url {

// The Standard's percent-encode sets, each a superset of the one before
// (special_query extends query; form_urlencoded extends component).
enum class EncodeSet : unsigned char {
    c0_control,
    fragment,
    query,
    special_query,
    path,
    userinfo,
    component,
    form_urlencoded,
};

// Percent-decodes bytes: "%" and two hex digits (either case) become that
// byte; any other "%" stays as it is. The result may not be valid UTF-8.
std::string percent_decode(std::string_view input);

// UTF-8 percent-encodes every byte of `input` that is in `set` (bytes 0x80
// and above always are), with upper-case hex digits. With `space_as_plus`,
// a space becomes "+" (the form serializer's rule).
std::string percent_encode(std::string_view input, EncodeSet set, bool space_as_plus = false);

}  // namespace vuro::url
