// The demo as a program: opens its window and runs until it is closed.
#include "demo_interface.hpp"
#include "vuro/toolkit/toolkit_run.hpp"

int main() {
    vuro::AppDescription description = vuro::spec_app_default();
    description.name = "Vuro demo";
    description.window_size = {360, 420};
    const vuro::TkRunEnd end = vuro::tk_run(
        std::move(description),
        [](VuroXamlHandle root, double width, double height) { vuro::demo::demo_build(root, width, height); });
    vuro::demo::demo_take_down();
    return end == vuro::TkRunEnd::NoWindow ? 1 : 0;
}
