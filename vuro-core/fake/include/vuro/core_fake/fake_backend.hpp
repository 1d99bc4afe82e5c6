// A recording toolkit backend for tests of the core and the pieces: one
// recording fake per backend facet, over one shared recorder (see
// recorder.hpp for how calls print). Answers the host asks for are fields a
// test sets; a test that needs only one facet can use that facet's fake.
#pragma once

#include "vuro/core/toolkit_backend.hpp"
#include "vuro/core_fake/fake_collections.hpp"
#include "vuro/core_fake/fake_elements.hpp"
#include "vuro/core_fake/fake_events.hpp"
#include "vuro/core_fake/fake_menus.hpp"
#include "vuro/core_fake/fake_platform.hpp"
#include "vuro/core_fake/fake_semantics.hpp"
#include "vuro/core_fake/fake_windows.hpp"
#include "vuro/core_fake/recorder.hpp"

namespace vuro {

class FakeBackend final : public ToolkitBackend,
                          public FakeEvents,
                          public FakeElements,
                          public FakeSemantics,
                          public FakeMenus,
                          public FakeCollections,
                          public FakeWindows,
                          public FakePlatform {};

}  // namespace vuro
