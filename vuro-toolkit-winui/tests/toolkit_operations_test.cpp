/*
 * Drives the toolkit's operations against the recording native layer and judges them by the call
 * log, the fake's stored state and the events the sink received. Tests that compare log lines
 * clear the log after their setup, so that creation calls do not count. The drop tests add an
 * element of their own and send it payloads in two ways: encoded bytes straight into the drop
 * callback with the element's context, or a whole drag through the fake layer. In both, the
 * handlers in a DropTargetSpec decide, and the answer comes back as taken or refused.
 */
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "toolkit_fixture.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/spec/transfer.hpp"
#include "vuro/toolkit/drop_target.hpp"
#include "vuro/toolkit/element_factory.hpp"
#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/toolkit_operations.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/toolkit/window_registry.hpp"
#include "vuro/toolkit/window_services.hpp"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/fake_presentations.hpp"

namespace vuro::testing {
namespace toolkit_operations_test {
namespace {

using Operations = ToolkitTest;

TEST_F(Operations, PickerIsCreatedWithJoinedOptionsAndDisabledOnce) {
    xaml::fake::clear_calls();
    VuroXamlHandle picker = tk_picker_create(AnyBox(PickerProps{{"A", "B"}, 1, 0}), 7);
    // The recording layer shows the LINE FEED-separated options joined with "|".
    EXPECT_EQ(xaml::fake::control_prop(picker, "options"), "A|B");
    EXPECT_EQ(xaml::fake::control_prop(picker, "selected"), "1");
    std::size_t enabled_calls = 0;
    // starts_with gives a bool, which adds 0 or 1, so this counts log lines. A second call would
    // fail the test even if the picker ended in the same state.
    for (const auto& call : xaml::fake::calls()) enabled_calls += call.starts_with("vuro_picker_xaml_set_enabled");
    EXPECT_EQ(enabled_calls, 1u);

    // only_event accepts a single event, so this also shows that creating the picker with index 1
    // selected reported nothing.
    xaml::fake::user_index(picker, 0);
    EXPECT_EQ(only_event<PieceEvent::ItemSelected>(7).index, 0u);

    // New options replace the old ones rather than joining them: "A|B" becomes "C".
    tk_picker_update(picker, AnyBox(ChoiceUpdate{ChoiceUpdate::Options{{"C"}}}));
    EXPECT_EQ(xaml::fake::control_prop(picker, "options"), "C");
    // An update of an unexpected type has to return without stopping the program; nothing more is
    // checked about it.
    tk_picker_update(picker, AnyBox(std::string("not an update")));
    vuro_xaml_destroy(picker);
}

TEST_F(Operations, PickerWithOtherPropsIsAPlaceholder) {
    xaml::fake::clear_calls();
    VuroXamlHandle placeholder = tk_picker_create(AnyBox(std::string("x")), 7);
    // Wrong props still give a real element, which the caller owns and destroys like a picker.
    ASSERT_NE(placeholder, nullptr);
    for (const auto& call : xaml::fake::calls()) EXPECT_FALSE(call.starts_with("vuro_picker_xaml_new")) << call;
    vuro_xaml_destroy(placeholder);
}

// A scroll view is sized through its content host; an element with no
// stand-in is not touched.
TEST_F(Operations, ElementSizeReachesTheScrollContentHost) {
    VuroXamlHandle scroll = tk_create_element("vuro.scroll", AnyBox(), 10);
    VuroXamlHandle label = tk_create_element("vuro.label", AnyBox(), 11);
    const auto host = tk_scroll_host(scroll);
    ASSERT_TRUE(host);
    xaml::fake::clear_calls();
    // The width is rounded to the nearest whole number, 300.6 to 301, and the height, too large
    // for 32 bits, is held at the largest signed value, 2147483647. The log is compared whole, so
    // a line from the label would fail the test.
    tk_set_element_size(scroll, 300.6, 1e12);
    tk_set_element_size(label, 10, 10);
    EXPECT_EQ(xaml::fake::calls(), (std::vector<std::string>{fmt::format("vuro_xaml_set_size(#{}, 301, 2147483647)",
                                                                         xaml::fake::element_id(*host))}));
}

// A callback lives until its element is released, and a later one replaces it.
TEST_F(Operations, ElementCallbackIsKeptUntilRelease) {
    VuroXamlHandle label = tk_create_element("vuro.label", AnyBox(), 11);
    int runs = 0;
    tk_set_element_callback(label, [&runs] { runs += 1; });
    tk_set_element_callback(label, [&runs] { runs += 10; });
    auto callback = tk_element_callback(label);
    ASSERT_TRUE(callback);
    (*callback)();
    // 10 means that the second callback ran alone: the first would give 1 and both together 11.
    EXPECT_EQ(runs, 10);
    tk_release_element(label);
    EXPECT_FALSE(tk_element_callback(label));
}

TEST_F(Operations, MainWindowViewAndPlatformCodes) {
    // The fixture has already created a window, yet there is no view until that window is handed
    // to the toolkit.
    EXPECT_FALSE(tk_main_window_view());
    tk_main_window_set(window, nullptr);
    ASSERT_TRUE(tk_snapshot(nullptr));
    const auto view = tk_main_window_view();
    ASSERT_TRUE(view);
    EXPECT_NE(view->data, 0u);
    EXPECT_GT(view->length, 0u);
    EXPECT_EQ(tk_platform_codes(), (std::vector<std::uint8_t>{0}));
}

// The caption buttons are named in the chosen language, again when it
// changes, and stand on the layout direction's side; maximise has no text.
TEST_F(Operations, CaptionButtonsFollowTheChosenLanguageAndDirection) {
    // Direction and locale are set apart from each other and outlast this test, so both are put
    // back at the end.
    app_set_rtl_for_locale(1);
    l10n_set_locale("ar");
    xaml::fake::clear_calls();
    const OwnerKey owner = reactive_owner_new_detached();
    with_owner(owner, [] { tk_caption_buttons_follow_locale(); });
    l10n_set_locale("de");
    // Draining before the log is read lets the follower react to the change to "de".
    reactive_drain();
    std::vector<std::string> named;
    for (const std::string& call : xaml::fake::calls())
        if (call.starts_with("vuro_xaml_set_caption_buttons")) named.push_back(call);
    // front() and back() on an empty vector are undefined, so the test ends here if no call was
    // logged.
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(named.front(), "vuro_xaml_set_caption_buttons(1, \"تصغير\", \"\", \"إغلاق\")");
    // The leading 1 is still the right-to-left setting from the start: changing the locale to "de"
    // did not alter it.
    EXPECT_EQ(named.back(), "vuro_xaml_set_caption_buttons(1, \"Minimieren\", \"\", \"Schließen\")");
    // The owner goes first, so that putting the locale back no longer reaches the follower.
    reactive_owner_dispose(owner);
    l10n_set_locale("en");
    app_set_rtl_for_locale(0);
}

TEST_F(Operations, NulTexts) {
    // The length is given because a view built from the bare literal would end at the first NUL.
    // NUL separates texts rather than ending them, so the one after "b" yields a last empty text,
    // and empty input yields one empty text, not none.
    EXPECT_EQ(tk_nul_texts(std::string_view("a\0b\0", 4)), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(tk_nul_texts(""), (std::vector<std::string>{""}));
    // A byte that is not valid UTF-8 becomes the replacement character instead of failing the
    // call.
    EXPECT_EQ(tk_nul_texts("\xff"), (std::vector<std::string>{"\uFFFD"}));
}

TEST_F(Operations, EntriesAtAndValuesForKey) {
    std::vector<WordsEntry> table = {{1, 2, "a"}, {3, 4, "b"}};
    // The result follows the order of the indexes, not of the table, and index 5, past the two
    // entries, is skipped.
    EXPECT_EQ(tk_entries_at(table, {1, 5, 0}), (std::vector<WordsEntry>{{3, 4, "b"}, {1, 2, "a"}}));
    std::unordered_multimap<std::uint64_t, std::int32_t> map = {{1, 10}, {2, 20}, {1, 11}};
    auto values = tk_values_for_key(map, 1);
    // An unordered multimap promises no order between different values under one key, so they are
    // sorted before the comparison.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::int32_t>{10, 11}));
}

TEST_F(Operations, FontSourceFallsBackToTheFamily) {
    // A family that cannot be found comes back unchanged as its own source.
    EXPECT_EQ(tk_font_source("No Such Family 9f2"), "No Such Family 9f2");
    // The space is escaped in the path but kept in the family name after the "#".
    EXPECT_EQ(tk_font_url("/fonts/My Font.ttf", "My Font"), "file:///fonts/My%20Font.ttf#My Font");
}

// Gives each drop test its own element. The registration is removed before the element is
// destroyed, also where a test has already removed it or never set one.
class DropTarget : public ToolkitTest {
protected:
    DropTarget() { element = vuro_xaml_container_new(); }
    ~DropTarget() override {
        tk_drop_target_remove(element);
        vuro_xaml_destroy(element);
    }
    std::int32_t drop(const Bytes& bytes) {
        // Enters at the callback the native layer would call, with the element's own context; 1
        // means taken and 0 refused.
        return tk_drop_target_callback(tk_drop_target_context(element), 1, 2, bytes.data(), bytes.size(), 0);
    }
    VuroXamlHandle element = nullptr;
};

TEST_F(DropTarget, TakesDecodedPayloadsAndRefusesDamagedOrFailingOnes) {
    TransferPayload payload{{TransferItem{{spec_transfer_entry("text/plain", "hi")}}}};
    Bytes bytes = spec_transfer_encode(payload).value();
    EXPECT_EQ(drop(bytes), 0);  // no target yet

    int taken = 0;
    DropTargetSpec spec;
    spec.drop = [&](const TransferPayload& dropped) {
        // A panic in a handler turns into the answer 0, as the end of this test shows, so a wrong
        // payload would fail the check for 1 below.
        if (spec_entry_bytes(dropped.items.at(0).entries.at(0)).size() != 2) panic("wrong payload");
        ++taken;
        return true;
    };
    tk_drop_target_set(element, spec);
    EXPECT_EQ(drop(bytes), 1);
    EXPECT_EQ(taken, 1);

    // One byte short, the encoding no longer decodes. The handler would have answered true, so the
    // 0 comes from the decoding.
    Bytes damaged(bytes.begin(), bytes.end() - 1);
    EXPECT_EQ(drop(damaged), 0);

    // Setting a target again on the same element replaces the earlier one.
    spec.drop = [](const TransferPayload&) -> bool { panic("handler broke"); };
    tk_drop_target_set(element, spec);
    // The capture has to exist before the drop, so that it sees the message logged when the panic
    // is caught.
    LogCapture capture;
    EXPECT_EQ(drop(bytes), 0);
    EXPECT_TRUE(capture.contains("handler broke"));
}

// The desktop's side through the native layer: a drag from one element
// carries the source's payload, dropped onto another element's target.
TEST_F(DropTarget, ADragFromASourceDropsOntoATargetThroughTheNativeLayer) {
    VuroXamlHandle source = vuro_xaml_container_new();
    EXPECT_FALSE(xaml::fake::begin_drag(source, 3, 4));
    int produced = 0;
    tk_drag_source_set(source, [&](double x, double y) -> std::optional<TransferPayload> {
        // Counted ahead of the branches, so attempts that yield nothing or panic count too.
        ++produced;
        if (x < 0) return std::nullopt;  // nothing to drag here
        if (y < 0) panic("source broke");
        return TransferPayload{{TransferItem{{spec_transfer_entry("text/plain", "moved")}}}};
    });
    std::vector<std::string> offered;
    std::vector<bool> own_origin;
    std::string dropped;
    DropTargetSpec spec;
    spec.drag_over = [&](const DragOver& drag) -> std::uint32_t {
        offered = drag.types;
        own_origin.push_back(drag.own_origin);
        return 1;
    };
    spec.drop = [&](const TransferPayload& payload) {
        ByteView bytes = spec_entry_bytes(payload.items.at(0).entries.at(0));
        // The text is copied out because the payload is only lent to the handler by reference.
        dropped.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    };
    tk_drop_target_set(element, spec);

    auto transfer = xaml::fake::begin_drag(source, 3, 4);
    ASSERT_TRUE(transfer);
    EXPECT_TRUE(xaml::fake::drop_on_element(element, 5, 6, *transfer, true));
    xaml::fake::end_drag();
    EXPECT_EQ(dropped, "moved");
    ASSERT_EQ(offered.size(), 1u);
    // The target hears, at the drag-over and again at the drop, whether the drag started here.
    EXPECT_EQ(own_origin, (std::vector<bool>{true, true}));
    // The same transfer is dropped again with the last argument false, which is what own_origin
    // then reports both times.
    own_origin.clear();
    EXPECT_TRUE(xaml::fake::drop_on_element(element, 5, 6, *transfer, false));
    EXPECT_EQ(own_origin, (std::vector<bool>{false, false}));
    // Another program's text: the layer builds the transfer the framework reads.
    EXPECT_TRUE(xaml::fake::drop_text_on_element(element, 5, 6, "from elsewhere"));
    EXPECT_EQ(dropped, "from elsewhere");
    EXPECT_EQ(offered, std::vector<std::string>{"text/plain"});

    // No payload, or a failing source, drags nothing.
    EXPECT_FALSE(xaml::fake::begin_drag(source, -1, 4));
    LogCapture capture;
    EXPECT_FALSE(xaml::fake::begin_drag(source, 3, -1));
    EXPECT_TRUE(capture.contains("source broke"));
    // The three are the drag that worked, the one at x = -1 and the one at y = -1; the attempt
    // before the source was set never reached it.
    EXPECT_EQ(produced, 3);

    // A refusing drag-over refuses the drop; a removed target takes nothing.
    spec.drag_over = [](const DragOver&) -> std::uint32_t { return 0; };
    tk_drop_target_set(element, spec);
    EXPECT_FALSE(xaml::fake::drop_on_element(element, 5, 6, *transfer, true));
    tk_drop_target_remove(element);
    EXPECT_FALSE(xaml::fake::drop_on_element(element, 5, 6, *transfer, true));
    tk_drag_source_remove(source);
    EXPECT_FALSE(xaml::fake::begin_drag(source, 3, 4));
    vuro_xaml_destroy(source);
}

// Only the one offered operation (1) counts, for drag-over and drop alike;
// an oversized drop is refused before it is read.
TEST_F(DropTarget, OnlyTheOfferedOperationTakesADrop) {
    TransferPayload payload{
        {TransferItem{{spec_transfer_entry("text/plain", "hi"), spec_transfer_entry("text/uri-list", "x")}},
         TransferItem{{spec_transfer_entry("text/plain", "ho")}}}};
    Bytes bytes = spec_transfer_encode(payload).value();
    std::vector<std::string> judged;
    // The handler reads this by reference, so changing it later changes the answer without setting
    // the target again.
    std::uint32_t answer = 2;
    int taken = 0;
    DropTargetSpec spec;
    spec.drag_over = [&](const DragOver& drag) {
        judged = drag.types;
        return answer;
    };
    spec.drop = [&](const TransferPayload&) { return ++taken > 0; };
    tk_drop_target_set(element, spec);
    const VuroCtx context = tk_drop_target_context(element);

    EXPECT_EQ(tk_drag_over_callback(context, 0, 0, "a\nb\n", 1), 0);
    // The types are split at line feeds, and the trailing one leaves an empty last type.
    EXPECT_EQ(judged, (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(drop(bytes), 0);
    EXPECT_EQ(taken, 0);

    answer = 1;
    EXPECT_EQ(tk_drag_over_callback(context, 0, 0, "a", 1), 1);
    EXPECT_EQ(drop(bytes), 1);
    // A drop asks drag_over again with the types of the whole payload: "text/plain" occurs in both
    // items but is listed once, in order of first appearance.
    EXPECT_EQ(judged, (std::vector<std::string>{"text/plain", "text/uri-list"}));
    // The stated length, 64 * 1024 * 1024 + 1 bytes, is far more than the buffer holds, so the
    // size must be refused before any byte is touched.
    EXPECT_EQ(tk_drop_target_callback(context, 0, 0, bytes.data(), (64u << 20) + 1, 0), 0);
    EXPECT_EQ(taken, 1);
}

TEST_F(DropTarget, ARebuiltElementKeepsOnlyTheRegistrationsTheOldOneHad) {
    DropTargetSpec spec;
    spec.drop = [](const TransferPayload&) { return true; };
    tk_drop_target_set(element, spec);
    VuroXamlHandle rebuilt = vuro_xaml_container_new();
    xaml::fake::clear_calls();
    tk_move_transfer_handlers(element, rebuilt);
    // The old element had a drop target but no drag source, so a single registration is expected
    // on the new one.
    ASSERT_EQ(xaml::fake::calls().size(), 1u);
    EXPECT_TRUE(xaml::fake::calls()[0].starts_with("vuro_xaml_drop_target("));
    TransferPayload payload{{TransferItem{{spec_transfer_entry("text/plain", "hi")}}}};
    Bytes bytes = spec_transfer_encode(payload).value();
    EXPECT_EQ(drop(bytes), 0);
    EXPECT_EQ(tk_drop_target_callback(tk_drop_target_context(rebuilt), 0, 0, bytes.data(), bytes.size(), 0), 1);
    // The fixture cleans up its own element alone, so the rebuilt one is cleared here.
    tk_drop_target_remove(rebuilt);
    vuro_xaml_destroy(rebuilt);
}

}  // namespace
}  // namespace toolkit_operations_test
}  // namespace vuro::testing
