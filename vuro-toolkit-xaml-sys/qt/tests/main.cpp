// One application per process: the layer's bootstrap makes it before any test runs.
#include <cstdlib>

#include <gtest/gtest.h>

#include "app_runtime.hpp"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (!vuro::xaml::qt::bootstrap_app_runtime()) return 1;
    return RUN_ALL_TESTS();
}
