// The toolkit backend: every native request of the tree host, and the posting
// and event entry points of the user-interface thread, go through this
// interface and nothing else. It is the composition of one small interface
// per role, mirroring the tree host's facets (see tree_host.hpp), so a
// backend is written, and a test fakes it, one role at a time:
//   TkEvents       posting and the native event sink
//   TkElements     elements, nesting, properties, frames, measuring, visuals
//   TkSemantics    semantics, gestures, focus, announcements
//   TkMenus        menu bar, context menus, toolbars, drag and drop
//   TkCollections  native lists and tree views
//   TkWindows      windows, monitors, the tracked element, shell window, quit
//   TkPlatform     theme, capabilities, presentations, shell, fonts, images
// The real backend sits on the native layer; the tests use a recording one.
#pragma once

#include "vuro/core/backend/collections.hpp"
#include "vuro/core/backend/elements.hpp"
#include "vuro/core/backend/events.hpp"
#include "vuro/core/backend/menus.hpp"
#include "vuro/core/backend/platform.hpp"
#include "vuro/core/backend/semantics.hpp"
#include "vuro/core/backend/windows.hpp"

namespace vuro {

class ToolkitBackend : public virtual TkEvents,
                       public virtual TkElements,
                       public virtual TkSemantics,
                       public virtual TkMenus,
                       public virtual TkCollections,
                       public virtual TkWindows,
                       public virtual TkPlatform {
public:
    virtual ~ToolkitBackend() = default;
};

}  // namespace vuro
