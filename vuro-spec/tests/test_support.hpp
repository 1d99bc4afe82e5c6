// Scoped environment variables and scratch folders for tests that read the
// environment and the file system.
#pragma once

#include "vuro/testing/support.hpp"

namespace vuro::test {

using vuro::testing::ScopedEnv;
using ScratchDir = vuro::testing::TempDir;

}  // namespace vuro::test
