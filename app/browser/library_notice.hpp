// What the user is told when the library did not open as it was: a damaged
// file was moved aside (and where it is now), or this session is kept in
// memory and will not be saved. Told once per run, as a dialog in the
// window, as soon as the library has opened.
#pragma once

#include "browser/dialogs.hpp"
#include "library/library_store.hpp"
#include "vuro/base/futures.hpp"

namespace pellix {

ChoiceDialog library_notice_dialog(const LibraryNotice& notice);

// Presents the dialog and waits for it to be closed. User-interface thread.
vuro::Task<void> library_notice_task(LibraryNotice notice);

// From the thread that opened the process's library: hands its notice, when
// there is one, to the user-interface thread to present.
void library_notice_post();

}  // namespace pellix
