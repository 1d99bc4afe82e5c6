// The pellix executable: runs the browser's description with its root until
// the window closes, then ends the process once the library's last writes
// are in. Everything else is in the pellix-app library.
#include "library/library_store.hpp"
#include "root/app_description.hpp"
#include "root/browser_app_root.hpp"
#include "vuro/app/app_run.hpp"

namespace pellix {

int app_main() { return vuro::app_run(app_description_build(), &browser_app_root); }

}  // namespace pellix

int main() {
    const int code = pellix::app_main();
    pellix::library_store_flush();
    vuro::app_end_process(code);
}
