// A nav node's header and back property follow the navigation pieces' updates.
#include <string>

#include "toolkit_fixture.hpp"
#include "vuro/core/nav_records.hpp"
#include "vuro/toolkit/element_factory.hpp"
#include "vuro/toolkit/native_props.hpp"
#include "vuro/toolkit/props_updates.hpp"
#include "vuro/xaml/fake_controls.hpp"

namespace vuro::testing {
namespace {

class NavUpdates : public ToolkitTest {
protected:
    static std::string prop(VuroXamlHandle h, std::string_view key) { return xaml::fake::control_prop(h, key); }
    void send(VuroXamlHandle nav, NavNodeUpdate update) {
        tk_update_props(nav, "vuro.nav", AnyBox(std::move(update)), std::nullopt);
    }
};

TEST_F(NavUpdates, HeaderAndBackPropertyFollowTheUpdates) {
    VuroXamlHandle nav = tk_create_element("vuro.nav", AnyBox(NativeNavProps{}), 10);
    send(nav, {NavNodeUpdate::Header{"Page", false}});
    EXPECT_EQ(prop(nav, "header"), "Page");
    send(nav, {NavNodeUpdate::Title{"Renamed"}});
    EXPECT_EQ(prop(nav, "header"), "Renamed");
    send(nav, {NavNodeUpdate::GateShown{true}});
    EXPECT_EQ(prop(nav, "back_enabled"), "1");
    send(nav, {NavNodeUpdate::PagePopped{}});  // the tree's: nothing native
    EXPECT_EQ(prop(nav, "back_enabled"), "1");
    send(nav, {NavNodeUpdate::GateShown{false}});
    EXPECT_EQ(prop(nav, "back_enabled"), "0");
}

}  // namespace
}  // namespace vuro::testing
