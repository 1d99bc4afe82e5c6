// Reads one JSON object per line, {"input": "...", "base": "..." or null},
// and answers each with one JSON line: the URL's eleven components, or
// {"failure": true}. Lone surrogate escapes read as U+FFFD, the way the
// URL API receives strings. Output is flushed after every line.
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "lone_surrogates.hpp"
#include "vuro/url/url.hpp"

namespace {

nlohmann::ordered_json answer(const std::string& line) {
    const auto request = nlohmann::json::parse(vuro::url::replace_lone_surrogates(line), nullptr, false);
    if (request.is_discarded() || !request.is_object() || !request.contains("input") || !request["input"].is_string()) {
        return {{"failure", true}};
    }
    const std::string input = request["input"].get<std::string>();
    std::optional<vuro::url::Url> url;
    if (request.contains("base") && request["base"].is_string()) {
        url = vuro::url::Url::parse(input, std::string_view(request["base"].get<std::string>()));
    } else {
        url = vuro::url::Url::parse(input);
    }
    if (!url) return {{"failure", true}};
    return nlohmann::ordered_json{
        {"href", url->href()},         {"origin", url->origin().ascii_serialization()},
        {"protocol", url->protocol()}, {"username", url->username()},
        {"password", url->password()}, {"host", url->host()},
        {"hostname", url->hostname()}, {"port", url->port()},
        {"pathname", url->pathname()}, {"search", url->search()},
        {"hash", url->hash()},
    };
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::cout << answer(line).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n'
                  << std::flush;
    }
    return 0;
}
