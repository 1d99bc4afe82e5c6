// libFuzzer target for a search-suggestion service's answer. The first
// byte picks the answer's format (and, in its high bits, the limit); the
// rest is the body. Checks that reading never crashes and that the list
// keeps its promise: at most the limit, each text non-empty, valid UTF-8,
// trimmed, and no two equal ignoring ASCII case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pellix/model/search_suggestions.hpp"
#include "vuro/base/ascii.hpp"
#include "vuro/base/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr pellix::SuggestionFormat kFormats[] = {
        pellix::SuggestionFormat::OpenSearch, pellix::SuggestionFormat::StringArray,
        pellix::SuggestionFormat::DataItems, pellix::SuggestionFormat::None};
    const pellix::SuggestionFormat format = kFormats[data[0] % 4];
    const std::size_t limit = data[0] >> 2;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<std::string> texts = pellix::addr_parse_suggestion_response(format, body, limit);
    if (texts.size() > limit) std::abort();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        if (text.empty() || !vuro::utf8_is_valid(text) || vuro::trim_white_space(text) != text) std::abort();
        for (std::size_t j = 0; j < i; ++j)
            if (vuro::ascii_iequals(texts[j], text)) std::abort();
    }
    return 0;
}
