// Reading one rule line into its parts: network rules (pattern, anchors,
// options), element-hiding rules (domains, kind, selector) and hosts-file
// lines. Pure functions of the text; the filter set and the content-rule
// conversion both read rules through them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellix::adblock::detail {

enum class ParseStatus : std::uint8_t {
    network,      // a network rule to keep
    cosmetic,     // an element-hiding or procedural rule to keep
    comment,      // blank, comment or header line
    ignored,      // a rule we recognise that has no effect here
    unsupported,  // unknown option, unsafe selector or bad syntax: dropped
};

struct DomainNames {
    std::vector<std::string> include, exclude;  // lower case; "name.*" for entities
    bool empty() const { return include.empty() && exclude.empty(); }
};

struct NetworkFilter {
    std::uint32_t mask = 0;   // bits:: values: types, parties, anchors and flags
    std::string pattern;      // anchors removed; after `host` when kHostRest; the body of a regex
    std::string host;         // the host of a "||host^..." or "||host/..." rule
    bool plain_host = false;  // exactly "||host^" with no type option
    DomainNames domains;
};

struct CosmeticFilter {
    enum Kind : std::uint8_t { hide, exception, procedural, procedural_exception };
    Kind kind = hide;
    std::string selector;
    DomainNames domains;
};

// A parsed line: `status` says which of the two filters is filled.
struct ParsedLine {
    ParseStatus status = ParseStatus::comment;
    NetworkFilter network;
    CosmeticFilter cosmetic;
};

// Reads one trimmed line of the standard syntax.
void parse_standard_line(std::string_view line, ParsedLine& out);

// Reads one trimmed hosts-file line; each host becomes a "||host^" rule.
// `hosts` receives the lower-cased hosts; the status is network when there
// is at least one.
ParseStatus parse_hosts_line(std::string_view line, std::vector<std::string>& hosts);

// Whether `host` can stand for a "||host^" rule: domain characters only.
bool is_plain_host_name(std::string_view host);

// The operators that make a selector procedural (run by script, not CSS).
bool has_procedural_operator(std::string_view selector);

std::string to_lower(std::string_view s);

}  // namespace pellix::adblock::detail
