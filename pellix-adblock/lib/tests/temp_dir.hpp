// A fresh folder per test, removed with everything in it afterwards.
#pragma once

#include "vuro/testing/support.hpp"

namespace pellix::testing {

using vuro::testing::TempDir;

}  // namespace pellix::testing
