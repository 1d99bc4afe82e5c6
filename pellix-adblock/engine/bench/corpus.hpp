// A deterministic request corpus for the benchmark, drawn from the lists it
// is measured with: about 30% of requests go to hosts and paths the lists
// name (with their `domain=` and exception cases), the rest are first-party
// and CDN-like loads of synthetic sites, over every resource type, with some
// top-level documents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellix::adblock::bench {

enum class Origin : std::uint8_t {
    listed_host,
    domain_option,
    exception,
    listed_path,
    first_party,
    cdn,
    document,
    long_address,
};

struct CorpusRequest {
    std::string url, source, type;
    Origin origin;
};

std::vector<CorpusRequest> make_corpus(std::string_view list_text, std::size_t count, std::uint64_t seed);

std::string_view origin_name(Origin origin);

}  // namespace pellix::adblock::bench
