// Whether appearance changes run without animation: a process-wide override
// (VURO_TEST_FAST, then VURO_REDUCE_MOTION, each exactly "1"), computed once,
// else the platform's last reported setting.
#pragma once

namespace vuro {

bool app_reduce_motion();

}  // namespace vuro
