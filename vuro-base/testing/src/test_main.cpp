// The main of every test program that has none of its own.
#include <gtest/gtest.h>

#include "vuro/testing/crash_reporter.hpp"

int main(int argc, char** argv) {
    vuro::testing::report_crashes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
