/*
 * Pins down how memory sizes are read, from plain text through parse_memory_size and from JSON
 * through read_memory_size. Two tables list accepted texts with their byte counts and refused
 * texts; the last test checks which JSON forms are taken and which error message the others give.
 */
#include <gtest/gtest.h>

#include <string>

#include "vuro/base/json_parse.hpp"
#include "vuro/script_protocol/memory_size.hpp"

namespace memory_size_test {
namespace {

TEST(MemorySize, AcceptedTexts) {
    struct Case {
        const char* text;
        std::uint64_t bytes;
    };
    // Letter case is ignored, and spaces may stand around the number and before the unit. Units
    // without an i are decimal, those with one binary: 0.5k is 500 but 0.5KiB is 512, and 1.5GiB
    // is 1.5 times 1073741824. A fraction is fine as long as the result is whole.
    const Case cases[] = {
        {"500", 500},
        {" \t500 MB \u00a0", 500000000},
        {"1G", 1000000000},
        {"1gb", 1000000000},
        {"1 GB", 1000000000},
        {"512MiB", 536870912},
        {"1.5GiB", 1610612736},
        {"0.5k", 500},
        {"1.5KB", 1500},
        {"0.5KiB", 512},
        {"5 B", 5},
        {"2tib", 2199023255552},
        {"007", 7},
        {"18446744073709551615", 18446744073709551615u},
        {"1.00000000000000000000000000000000000000b", 1},  // 38 fraction digits are the most
    };
    for (const auto& c : cases) EXPECT_EQ(vuro::parse_memory_size(c.text), std::optional(c.bytes)) << c.text;
}

// Among these, 1.0001k would be 1000.1 bytes and so not whole, and 17179869184GiB is 2 to the
// power of 64, one more than the largest count. The last two texts mark the limit on fraction
// digits: 39 are too many, and 38 that pass with b are refused with k.
TEST(MemorySize, RefusedTexts) {
    for (const char* text : {"1.5",
                             "5.",
                             ".5G",
                             "1.2.3MB",
                             "-5",
                             "+5",
                             "1e3",
                             "5 M B",
                             "1 000",
                             "16EiB",
                             "kb",
                             "",
                             "   ",
                             "1ki",
                             "1pb",
                             "18446744073709551616",
                             "17179869184GiB",
                             "1.0001k",
                             "1.000000000000000000000000000000000000000b",
                             "1.00000000000000000000000000000000000000k"}) {
        EXPECT_EQ(vuro::parse_memory_size(text), std::nullopt) << text;
    }
}

TEST(MemorySize, JsonValueForms) {
    // Returns the byte count as digits or else the error message, so one comparison covers both
    // outcomes. The JSON itself must parse, since value is dereferenced without a check.
    auto read = [](const char* json) {
        auto value = vuro::json_parse(json);
        auto bytes = vuro::read_memory_size(*value);
        return bytes ? std::to_string(*bytes) : bytes.error().message;
    };
    EXPECT_EQ(read("500"), "500");
    EXPECT_EQ(read("18446744073709551615"), "18446744073709551615");
    EXPECT_EQ(read(R"("500MB")"), "500000000");
    const std::string bad_text =
        "memory size must be a non-negative whole byte count within u64, e.g. 500MB, 1G, or 512MiB";
    EXPECT_EQ(read(R"("1.5")"), bad_text);
    EXPECT_EQ(read(R"("many")"), bad_text);
    // Numbers that are not unsigned 64-bit integers get the general message, not the one about
    // sizes. That includes 500.0, although its value is whole, and 18446744073709551616, one above
    // the maximum.
    for (const char* other : {"1.5", "500.0", "-1", "true", "[500]", "{}", "18446744073709551616"}) {
        EXPECT_EQ(read(other), "data did not match any variant of untagged enum Input") << other;
    }
}

}  // namespace
}  // namespace memory_size_test
