// The pellix executable: runs the browser's description with its root until
// the window closes. Everything else is in the pellix-app library.
#include "root/app_description.hpp"
#include "root/browser_app_root.hpp"
#include "vuro/app/app_run.hpp"

namespace pellix {

int app_main() { return vuro::app_run(app_description_build(), &browser_app_root); }

}  // namespace pellix

int main() { return pellix::app_main(); }
