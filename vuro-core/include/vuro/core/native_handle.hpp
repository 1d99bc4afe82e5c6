// The opaque handle of a native element as the native layer hands it out.
// The core never looks through it: it stores, compares and passes it back.
#pragma once

struct VuroXamlHandleRecord;

namespace vuro {

using VuroXamlHandle = ::VuroXamlHandleRecord*;

}  // namespace vuro
