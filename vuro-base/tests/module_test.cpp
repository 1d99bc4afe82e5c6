#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace module_test
