/*
 * Tests the web view piece in three layers: the pure helpers for profiles and zoom, the renderer
 * that turns props into host calls, and the mounted piece that turns reactive changes into
 * commands. The renderer tests read the fake host's call list, whereas the mount tests read the
 * commands recorded by the tree of ViewTree and need no host view. In the mount tests a trigger or
 * signal change takes effect in reactive_drain, so a drain comes before the commands are counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "posted_work.hpp"
#include "view_tree.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/toolkit/renderer_registry.hpp"
#include "vuro/webview/fake_host.hpp"
#include "vuro/webview/prompts.hpp"
#include "vuro/webview/web_view_piece.hpp"

namespace web_view_piece_test {
namespace {

using namespace vuro;
using namespace vuro::webview;
using Calls = std::vector<std::string>;

TEST(WebViewProfiles, IdsAndKeepKeysFollowTheProfileOptions) {
    // The default profile's id is pinned as a literal, so a change in how ids are derived fails
    // here.
    EXPECT_EQ(webview_profile_id("", std::nullopt, false), "vuro-81c6e5760db09e9a");
    EXPECT_NE(webview_profile_id("", std::nullopt, true), webview_profile_id("", std::nullopt, false));
    // A quote and a space must not be folded into the same id, or two profiles would be taken for
    // one.
    EXPECT_NE(webview_profile_id("", std::string("a\"b"), false), webview_profile_id("", std::string("a b"), false));
    // A missing key and the key 0 both mean that nothing is kept, whatever the profile, so 0 is
    // the result for both.
    EXPECT_EQ(webview_keep_key(std::nullopt, "", std::nullopt, false), 0U);
    EXPECT_EQ(webview_keep_key(0, "work", std::nullopt, false), 0U);
    // With the default profile the key passes through unchanged; the private option has to change
    // it, so that private and ordinary views with key 42 stay apart.
    EXPECT_EQ(webview_keep_key(42, "", std::nullopt, false), 42U);
    EXPECT_NE(webview_keep_key(42, "", std::nullopt, true), webview_keep_key(42, "", std::nullopt, false));
}

TEST(WebViewZoom, NormalizesAsTheViewTakesIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Zero, negative and non-finite factors fall back to 1. Other factors are clamped to 0.25
    // through 5, so 1e-300 becomes 0.25 and 7 becomes 5.
    const std::vector<std::pair<double, double>> cases = {
        {0, 1.0}, {-2, 1.0}, {inf, 1.0}, {nan, 1.0}, {0.1, 0.25}, {1e-300, 0.25}, {7, 5.0}, {1.5, 1.5},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(webview_normalize_zoom(in), out) << in;
}

struct RendererFixture : ::testing::Test {
    RendererFixture() { vuro::webview::testing::fake_web_reset(); }
    // The start is limited to the list's size, so an index past the end gives an empty list. The
    // result is a copy and does not change with later calls.
    Calls calls_from(std::size_t first) const {
        const auto& all = vuro::webview::testing::fake_web_calls();
        return Calls(all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end());
    }
    Calls create(WebProps props) {
        // The fake's list keeps growing within a test, so the length before creation marks where
        // this view's calls begin.
        const std::size_t before = vuro::webview::testing::fake_web_calls().size();
        webview_renderer_create(AnyBox(std::move(props)), 5);
        Calls out;
        for (const std::string& call : calls_from(before)) {
            // Ordinary setters are left out, while those for content filters and new windows stay,
            // since the tests count them.
            if (!call.starts_with("set_") || call.starts_with("set_content") || call.starts_with("set_new"))
                out.push_back(call);
        }
        return out;
    }
};

TEST_F(RendererFixture, CreationCallsOnlyTheSettersItNeeds) {
    WebProps plain;
    plain.url = "https://a/";
    const Calls plain_calls = create(plain);
    ASSERT_EQ(plain_calls.size(), 2U);
    EXPECT_TRUE(plain_calls[0].starts_with("new(")) << plain_calls[0];
    EXPECT_TRUE(plain_calls[1].starts_with("apply_settings(")) << plain_calls[1];

    // Starts from the plain props, so the two further calls can come just from the filter and the
    // labels.
    WebProps filtered = plain;
    filtered.filter =
        std::make_shared<ContentFilter>(RequestFilter([](const ContentRequest&) { return false; }), nullptr, false);
    filtered.new_window_labels = std::pair<std::string, std::string>{"Open", "Open behind"};
    const Calls filtered_calls = create(filtered);
    ASSERT_EQ(filtered_calls.size(), 4U);
    EXPECT_TRUE(filtered_calls[2].starts_with("set_content_filter(") && filtered_calls[2].ends_with(",\"[]\")"))
        << filtered_calls[2];
    EXPECT_TRUE(filtered_calls[3].starts_with("set_new_window_handler(")) << filtered_calls[3];

    // Props of another type than WebProps panic instead of creating a view.
    EXPECT_THROW(webview_renderer_create(AnyBox(1), 5), Panic);

    // The toolkit finds the renderer by kind and reaches the host through it.
    const RendererRegistration registrations[] = {&webview_register_renderer};
    tk_renderers_install(tk_renderers_build(registrations));
    const std::optional<RendererEntry> entry = tk_renderer_find("vuro.piece.webview");
    ASSERT_TRUE(entry.has_value());
    const std::size_t before = vuro::webview::testing::fake_web_calls().size();
    entry->create(AnyBox(plain), 5);
    EXPECT_TRUE(calls_from(before).at(0).starts_with("new(\"https://a/\",")) << calls_from(before).at(0);
    // A dimension that is not proposed measures as 0, and a proposed width is taken whole: 300
    // without a height gives 300 by 0.
    EXPECT_EQ(webview_renderer_measure(nullptr, ProposedSize{}), (Size{0, 0}));
    EXPECT_EQ(webview_renderer_measure(nullptr, ProposedSize{300, std::nullopt}), (Size{300, 0}));
}

TEST_F(RendererFixture, AStagedSiteIsServedFromTheAssetRootThatHoldsIt) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "vuro-asset-root";
    // Just "web/home" is created, so "web/missing" has no folder under the root and its view gets
    // an empty asset folder.
    std::filesystem::create_directories(root / "web" / "home");
    ::setenv("VURO_ASSET_ROOT", root.c_str(), 1);
    WebProps staged;
    staged.site = "web/home";
    VuroXamlHandle found = webview_renderer_create(AnyBox(staged), 1);
    staged.site = "web/missing";
    VuroXamlHandle missing = webview_renderer_create(AnyBox(staged), 2);
    ::unsetenv("VURO_ASSET_ROOT");
    // The host is given the root, not the site's own folder. The expected path is canonical
    // because the temporary directory may be reached through a symbolic link.
    EXPECT_EQ(vuro::webview::testing::fake_web_view(found)->asset_folder, std::filesystem::canonical(root).string());
    EXPECT_EQ(vuro::webview::testing::fake_web_view(missing)->asset_folder, "");

    // A resource host without serving from it: its id goes, its base does not.
    WebProps hosted;
    hosted.resource_host = register_resource_handler([](ResourceRequest) { return ResourceResponse::not_found(); });
    VuroXamlHandle view = webview_renderer_create(AnyBox(hosted), 3);
    EXPECT_EQ(vuro::webview::testing::fake_web_view(view)->resource_host_id, hosted.resource_host->id());
    EXPECT_EQ(vuro::webview::testing::fake_web_view(view)->resource_base_url, "");
    std::filesystem::remove_all(root);
}

// A binding over a plain member: writing the value directly notifies nobody.
template <class T>
struct HeldBinding final : Binding<T> {
    T value{};
    T get() override { return value; }
    void set(T v) override { value = std::move(v); }
};

struct MountFixture : vuro::webview::testing::ViewTree {
    OwnerKey owner = reactive_owner_new();
    std::shared_ptr<HeldBinding<std::string>> url = std::make_shared<HeldBinding<std::string>>();

    WebViewPiece piece() {
        WebViewPiece p;
        url->value = "https://start/";
        // The cast to the base pointer makes the signal's type that of the piece's url field.
        p.url = signal_new(std::shared_ptr<Binding<std::string>>(url));
        return p;
    }
    NodeId mount(WebViewPiece p) {
        // Building under the owner ties the piece's effects and cleanups to it, so a test can end
        // the mount by disposing the owner.
        return with_owner(owner, [&] { return webview_build(std::move(p), tree_root_node()); });
    }
};

TEST_F(MountFixture, TheMountStartsTheEngineAndTriggersAndValuesSendFromTheirFirstChangeOn) {
    WebViewPiece p = piece();
    const Trigger back = with_owner(owner, [] { return reactive_trigger_new(); });
    const Signal<double> zoom = with_owner(owner, [] { return signal_new(1.0); });
    p.back = back;
    p.zoom = SharedFn<double()>([zoom] { return zoom.get(); });
    mount(std::move(p));
    reactive_drain();
    // The mount only starts the engine, once the view is wired.
    ASSERT_EQ(sent().size(), 1U);
    EXPECT_EQ(sent_of<WebCommand::Start>().size(), 1U);

    // Draining after each notification lets the piece respond to the first before the second is
    // raised, so two Back commands are expected.
    reactive_trigger_notify(back);
    reactive_drain();
    reactive_trigger_notify(back);
    reactive_drain();
    zoom.set(7);
    reactive_drain();
    // 7 was clamped and sent as 5; 9 is clamped to 5 as well, so no second zoom command follows.
    zoom.set(9);  // normalises to what was sent already
    reactive_drain();
    EXPECT_EQ(sent_of<WebCommand::Back>().size(), 2U);
    const auto zooms = sent_of<WebCommand::SetZoom>();
    ASSERT_EQ(zooms.size(), 1U);
    EXPECT_EQ(zooms[0].zoom, 5.0);

    reactive_owner_dispose(owner);
    // The owner is gone, so this notification must not add a third Back.
    reactive_trigger_notify(back);
    reactive_drain();
    EXPECT_EQ(sent_of<WebCommand::Back>().size(), 2U);
}

TEST_F(MountFixture, AHostedPrivateViewIsMountedBlankAndRefusesEvaluation) {
    WebViewPiece p = piece();
    p.hosted = true;
    p.private_mode = true;
    p.handle = with_owner(owner, [] { return webview_handle_new(); });
    const Trigger navigate = with_owner(owner, [] { return reactive_trigger_new(); });
    p.navigate = navigate;
    const NodeId node = mount(std::move(p));
    EXPECT_TRUE(webview_unavailable_contains(node));

    reactive_trigger_notify(navigate);
    reactive_drain();
    // Not even Start is sent, and the navigate trigger has no effect.
    EXPECT_TRUE(sent().empty());
    std::vector<std::string> answers;
    // The refusal arrives through the callback without a drain in between, so a caller still gets
    // its one answer.
    webview_eval_with_callback(node, "1", [&](auto result) { answers.push_back(result ? *result : result.error()); });
    EXPECT_EQ(answers, std::vector<std::string>{"javascript evaluation is unsupported here"});

    reactive_owner_dispose(owner);
    // Disposal must also take the node out of the record of unavailable views, or its id would
    // stay there after the node is gone.
    EXPECT_FALSE(webview_unavailable_contains(node));
}

// A page's dialogs are window-modal: a tab closed while one was open (menu
// keys still reach the window) left it holding the window for a page that
// was gone. They close with the page's view.
TEST_F(MountFixture, APagesOpenDialogsCloseWithItsView) {
    const NodeId node = mount(piece());
    const WebCommandTarget target{node, false};
    webview_prompt_dispatch({}, R"({"kind":"dialog","id":1,"dialog":"alert","message":"Hi"})", target);
    webview_prompt_dispatch({}, R"({"kind":"files","id":2,"accept":[],"multiple":false})", target);
    // Both dialogs have to be pending first, or the final count of 0 would prove nothing.
    ASSERT_EQ(app_present_pending_count(), 2U);
    auto& posted = vuro::webview::testing::PostedWork::installed();
    // Drops work posted while the dialogs opened, so that run_now runs what disposal posts. The
    // count is read after that, since closing may go through posted work.
    posted.clear();
    reactive_owner_dispose(owner);
    posted.run_now();
    EXPECT_EQ(app_present_pending_count(), 0U);
}

}  // namespace
}  // namespace web_view_piece_test
