#include <dlfcn.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "vuro/base/log.hpp"
#include "vuro/base/module.hpp"

namespace module_test {
namespace {

// A module missing from both places, or one without the entry asked for, is
// answered as null with the reason, never as a crash at the first call.
TEST(Module, AMissingModuleOrEntryIsAnErrorWithItsReason) {
    std::string error;
    EXPECT_EQ(vuro::module_entry({"no/such/module.so", "/no/such/module.so"}, "entry", RTLD_LAZY, error), nullptr);
    EXPECT_NE(error.find("module.so"), std::string::npos) << error;

    error.clear();
    EXPECT_EQ(vuro::module_entry({"no/such/module.so", "libc.so.6"}, "no_such_entry", RTLD_LAZY, error), nullptr);
    EXPECT_NE(error.find("no_such_entry"), std::string::npos) << error;

    error.clear();
    EXPECT_NE(vuro::module_entry({"no/such/module.so", "libc.so.6"}, "malloc", RTLD_LAZY, error), nullptr);
    EXPECT_EQ(error, "");
}

// A module's table is what its entry returns; a module that cannot be loaded
// gives none and one warning that says what the program goes without.
TEST(Module, ATableIsTheEntrysAnswerOrNoneWithAWarning) {
    vuro::LogCapture log;
    EXPECT_EQ(vuro::module_table<int>({"no/such/module.so", "libc.so.6"}, "__errno_location", RTLD_LAZY, "test::module",
                                      "nothing is lost"),
              &errno);
    EXPECT_TRUE(log.records().empty());

    EXPECT_EQ(vuro::module_table<int>({"no/such/module.so", "/no/such/module.so"}, "entry", RTLD_LAZY, "test::module",
                                      "pictures are not drawn"),
              nullptr);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, vuro::Level::Warn);
    EXPECT_EQ(log.records()[0].target, "test::module");
    EXPECT_TRUE(log.records()[0].message.starts_with("pictures are not drawn: ")) << log.records()[0].message;
    EXPECT_NE(log.records()[0].message.find("module.so"), std::string::npos) << log.records()[0].message;
}

}  // namespace
}  // namespace module_test
