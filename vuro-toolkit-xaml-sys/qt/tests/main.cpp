// One application per process: the layer's bootstrap makes it before any test runs.
// Started with VURO_TEST_SECOND_INSTANCE set, the executable is instead a
// later start of that application id: it claims the id, hands its arguments
// to the running test process and answers 0 when they were taken.
#include <cstdlib>

#include <gtest/gtest.h>

#include "app_runtime.hpp"
#include "vuro/testing/crash_reporter.hpp"
#include "vuro/xaml/shell_services.h"

int main(int argc, char** argv) {
    vuro::testing::report_crashes();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (const char* app_id = std::getenv("VURO_TEST_SECOND_INSTANCE")) {
        if (!vuro::xaml::qt::bootstrap_app_runtime()) return 2;
        return vuro_xaml_claim_instance(app_id) == 0 ? 0 : 3;
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (!vuro::xaml::qt::bootstrap_app_runtime()) return 1;
    return RUN_ALL_TESTS();
}
