// Memory reports, and the memory watch over a real connection.

#include <gtest/gtest.h>

#include "vuro/base/json_write.hpp"
#include "vuro/script/memory.hpp"

namespace memory_test {
namespace {

namespace script = vuro::script;

// Checks how a byte count becomes megabyte text and then a step reply. Most of it feeds fixed
// numbers to the formatting and reply functions, so the wording, the limit rule and the JSON are
// compared exactly. The last test takes a real reading of the running process, where only success
// and a value above zero can be expected.
TEST(MemoryUsage, Megabytes) {
    // A megabyte is 1,000,000 bytes here, and exact halves go to the even hundredth: 15000 is 1.5
    // hundredths and gives 0.02, 25000 is 2.5 and also gives 0.02, 5000 is 0.5 and gives 0.00.
    const std::pair<std::uint64_t, const char*> cases[] = {{1500000, "1.50"},
                                                           {999, "0.00"},
                                                           {123456789, "123.46"},
                                                           {5000, "0.00"},
                                                           {15000, "0.02"},
                                                           {25000, "0.02"},
                                                           {18446744073709551615u, "18446744073709.55"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(script::decimal_megabytes(bytes), text) << bytes;
}

// A reading equal to the limit passes; one byte over fails, even though both print as 1.50 MB, so
// bytes are compared and not the rounded text.
TEST(MemoryUsage, Replies) {
    const struct {
        std::optional<std::uint64_t> bytes, limit;
        bool ok;
        std::string error;
        std::string data;
    } cases[] = {
        {1500000, std::nullopt, true, "",
         R"j({"bytes":1500000,"limit_bytes":null,"message":"Memory usage: 1.50 MB (1500000 bytes) [working_set]","metric":"working_set"})j"},
        {1500000, 1500000, true, "",
         R"j({"bytes":1500000,"limit_bytes":1500000,"message":"Memory usage: 1.50 MB (1500000 bytes) [working_set]; limit 1.50 MB (1500000 bytes)","metric":"working_set"})j"},
        {1500000, 1499999, false,
         "Memory usage: 1.50 MB (1500000 bytes) [working_set]; limit 1.50 MB (1499999 bytes); exceeds limit", ""},
        {std::nullopt, std::nullopt, false,
         "Memory usage: unavailable [working_set]; cannot measure current app memory",
         R"j({"bytes":null,"limit_bytes":null,"message":"Memory usage: unavailable [working_set]","metric":"working_set"})j"},
    };
    for (const auto& c : cases) {
        const vuro::StepReply reply = script::memory_usage_reply_for(c.bytes, c.limit);
        EXPECT_EQ(reply.ok, c.ok);
        EXPECT_EQ(reply.error.value_or(""), c.error);
        ASSERT_TRUE(reply.data.has_value());
        // Empty text means the JSON is not compared, though data must still be present.
        if (!c.data.empty()) {
            EXPECT_EQ(vuro::json_write(*reply.data), c.data);
        }
    }
}

TEST(MemoryUsage, ThisProcessIsMeasured) {
    const auto bytes = script::current_working_set();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_GT(*bytes, 0u);
    EXPECT_TRUE(script::memory_usage_reply(std::nullopt).ok);
}

}  // namespace
}  // namespace memory_test
