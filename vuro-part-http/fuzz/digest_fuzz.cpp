// libFuzzer target for the challenge parser and the Digest answer. The input
// is one www-authenticate header value; every Digest challenge read from it
// is answered. Checks that nothing crashes and that an answer never carries
// a control character into the Authorization header.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/ascii.hpp"
#include "vuro/http/auth.hpp"

using namespace vuro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view header(reinterpret_cast<const char*>(data), size);
    std::vector<http::Challenge> challenges;
    http::auth_parse_challenges(header, challenges);
    (void)http::auth_choose(challenges, false);
    (void)http::auth_choose(challenges, true);

    const http::DigestInput input{"user", "pass\"word", "GET", "/a/b?c=d", "0123456789abcdef"};
    for (const http::Challenge& challenge : challenges) {
        if (challenge.scheme.kind != http::AuthScheme::Kind::Digest) continue;
        const std::optional<std::string> answer = http::auth_digest_value(challenge, input);
        if (answer && std::ranges::any_of(*answer, is_ascii_control)) std::abort();
    }
    return 0;
}
