// A filter set: the parsed rules of one or more list texts, the input from
// which an Engine is built or content rules are converted.
//
// Lines are read in the Adblock Plus / uBlock Origin filter syntax or as a
// hosts file. A rule with an option the engine does not know is dropped;
// rules that only rewrite requests, inject styles or scripts, or filter HTML
// are recognised and ignored. A set made with `keep_texts` also keeps each
// kept rule's text, which the content-rule conversion needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace pellix::adblock {

enum class FilterFormat : std::uint8_t { standard, hosts };

// What one `add_filter_list` call did with the lines of its text.
struct ParseCounts {
    std::uint32_t network = 0;      // network rules kept
    std::uint32_t cosmetic = 0;     // element-hiding and procedural rules kept
    std::uint32_t ignored = 0;      // recognised rules with no effect here
    std::uint32_t unsupported = 0;  // rules dropped: unknown option or bad syntax
};

struct FilterSetData;

class FilterSet {
public:
    explicit FilterSet(bool keep_texts = false);
    ~FilterSet();
    FilterSet(FilterSet&&) noexcept;
    FilterSet& operator=(FilterSet&&) noexcept;

    // Adds every line of `text` (lines end at "\n"; a "\r" before it is
    // dropped; surrounding blanks are trimmed).
    ParseCounts add_filter_list(std::string_view text, FilterFormat format);
    // Adds one rule line; false when it was not kept.
    bool add_filter(std::string_view line, FilterFormat format = FilterFormat::standard);

    bool keeps_texts() const;

    const FilterSetData& data() const { return *data_; }
    FilterSetData& data() { return *data_; }

private:
    std::unique_ptr<FilterSetData> data_;
};

}  // namespace pellix::adblock
