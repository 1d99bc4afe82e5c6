// A window's safe-area insets in device-independent pixels, top first. The
// platforms of this system report only the top inset.
#pragma once

namespace vuro {

struct SafeAreaInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const SafeAreaInsets&, const SafeAreaInsets&) = default;
};

}  // namespace vuro
