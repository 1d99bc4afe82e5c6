/*
 * Turns the text of filter lists into the stored rules that an engine is built from. Lists are cut
 * into trimmed lines, and each line goes through a FilterSetParser, which files it as a plain
 * host, a network rule or a cosmetic rule in the set's FilterSetData. Domain names are stored as
 * keys, not as text. Adding only appends, so lists can follow one another and a repeated rule is
 * stored again.
 */
#include "pellix/adblock/engine/filter_set.hpp"

#include "filter_set_data.hpp"
#include "keys.hpp"
#include "layout.hpp"
#include "rule_parser.hpp"

namespace pellix::adblock {
namespace {

using detail::ParseStatus;

// Keys keep the order of the names; nothing is sorted or made unique here.
std::vector<std::uint64_t> domain_keys(const std::vector<std::string>& names) {
    std::vector<std::uint64_t> keys;
    keys.reserve(names.size());
    for (const auto& n : names) keys.push_back(detail::domain_key(n));
    return keys;
}

// Dropping '\r' lets lists with CRLF line ends parse like the others, as lines are split at '\n'
// alone.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "||host^" with a lower-case host and nothing else: most lines of the big lists.
bool is_plain_host_rule(std::string_view line) {
    // Four characters is the shortest possible rule, "||a^". The host is what remains without the
    // two bars and the caret: "||ads.example^" has 14 characters, so 11 are taken from position 2.
    if (line.size() < 4 || !line.starts_with("||") || line.back() != '^') return false;
    return detail::is_plain_host_name(line.substr(2, line.size() - 3));
}

}  // namespace

// Holds a reference to the set's data, which must outlive it. parsed_ and hosts_ are members so
// that their storage can be reused from line to line.
class FilterSetParser {
public:
    explicit FilterSetParser(FilterSetData& d) : d_(d) {}

    ParseStatus add(std::string_view line, FilterFormat format) {
        if (format == FilterFormat::hosts) return add_hosts(line);
        // Skips the full parser and stores just a host key, yet counts as a network rule.
        if (is_plain_host_rule(line)) {
            add_plain_host(line.substr(2, line.size() - 3), line);
            return ParseStatus::network;
        }
        detail::parse_standard_line(line, parsed_);
        if (parsed_.status == ParseStatus::network) add_network(parsed_.network, line);
        if (parsed_.status == ParseStatus::cosmetic) add_cosmetic(parsed_.cosmetic, line);
        return parsed_.status;
    }

private:
    // The result is an index into texts, so that list may grow but must not be reordered. kNone
    // marks a rule without text.
    std::uint32_t keep_text(std::string_view text) {
        if (!d_.keep_texts) return detail::kNone;
        d_.texts.emplace_back(text);
        return static_cast<std::uint32_t>(d_.texts.size() - 1);
    }

    void add_plain_host(std::string_view host, std::string_view text) {
        d_.plain_hosts.emplace_back(detail::domain_key(host), keep_text(text));
    }

    // One line may name several hosts but returns one status, so it counts once. Each host's text
    // is written as the equivalent "||host^" rule.
    ParseStatus add_hosts(std::string_view line) {
        ParseStatus s = detail::parse_hosts_line(line, hosts_);
        for (const auto& h : hosts_) add_plain_host(h, d_.keep_texts ? "||" + h + "^" : std::string());
        return s;
    }

    // Moves the pattern out of f, which is parsed_, so its content is not to be read again before
    // the next parse.
    void add_network(detail::NetworkFilter& f, std::string_view text) {
        StoredNetworkRule r;
        r.mask = f.mask;
        r.pattern = std::move(f.pattern);
        if (!f.host.empty()) r.host_key = detail::domain_key(f.host);
        r.include = domain_keys(f.domains.include);
        r.exclude = domain_keys(f.domains.exclude);
        r.text = keep_text(text);
        d_.network.push_back(std::move(r));
    }

    void add_cosmetic(detail::CosmeticFilter& f, std::string_view text) {
        StoredCosmeticRule r;
        r.kind = f.kind;
        r.selector = std::move(f.selector);
        r.include = domain_keys(f.domains.include);
        r.exclude = domain_keys(f.domains.exclude);
        r.text = keep_text(text);
        d_.cosmetic.push_back(std::move(r));
    }

    FilterSetData& d_;
    detail::ParsedLine parsed_;
    std::vector<std::string> hosts_;
};

FilterSet::FilterSet(bool keep_texts) : data_(std::make_unique<FilterSetData>()) { data_->keep_texts = keep_texts; }
FilterSet::~FilterSet() = default;
FilterSet::FilterSet(FilterSet&&) noexcept = default;
FilterSet& FilterSet::operator=(FilterSet&&) noexcept = default;

bool FilterSet::keeps_texts() const { return data_->keep_texts; }

ParseCounts FilterSet::add_filter_list(std::string_view text, FilterFormat format) {
    ParseCounts counts;
    FilterSetParser parser(*data_);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // The last line may lack a newline. npos + 1 would wrap to 0 and read the same text
        // forever, hence the separate case.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        switch (parser.add(line, format)) {
            case ParseStatus::network: ++counts.network; break;
            case ParseStatus::cosmetic: ++counts.cosmetic; break;
            case ParseStatus::ignored: ++counts.ignored; break;
            case ParseStatus::unsupported: ++counts.unsupported; break;
            case ParseStatus::comment: break;
        }
    }
    return counts;
}

// The text is taken as a single line and not split. False means no rule was reported: a comment,
// an ignored or an unsupported line.
bool FilterSet::add_filter(std::string_view line, FilterFormat format) {
    FilterSetParser parser(*data_);
    ParseStatus s = parser.add(trim(line), format);
    return s == ParseStatus::network || s == ParseStatus::cosmetic;
}

}  // namespace pellix::adblock
