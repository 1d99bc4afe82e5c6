// The settings card: its own layout of text and control, the text effect
// that follows a dynamic title, and the renderer's native calls.
#include "settings_fixture.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/settings/card_renderer.hpp"
#include "vuro/settings/card_row.hpp"
#include "vuro/toolkit/renderer_registry.hpp"

namespace vuro::settings::testing {
namespace card_test {
namespace {

// A leaf control for the accessory slot. Its measured size is what the fake holds for
// "test.control", and fills is passed on as the expands_horizontally layout parameter.
struct Sized {
    double width;
    double height;
    bool fills = false;
    NodeId build(NodeId parent) && {
        LayoutParams params;
        params.expands_horizontally = fills ? 1 : 0;
        return app_mount_leaf_node(parent, "test.control", AnyBox(LabelProps{"c", {}}), params, 0);
    }
};

class CardTest : public SettingsTest {
protected:
    // The card's text measures 200 by 20. With the 32 of vertical padding that makes 52, so a
    // height of 68 in these tests is the minimum and not the content.
    CardTest() { fake->kind_sizes[std::string(kCardKind)] = {200, 20}; }

    // The card's laid-out size inside a column of the given width.
    Size laid_out(std::optional<Sized> control, double width, double control_width = 0, double control_height = 0) {
        // Set before mounting, because the layout pass below asks the fake for this size.
        fake->kind_sizes["test.control"] = {control_width, control_height};
        CardRow row{.props = {"Title", "", 0, false, false}, .title_text = "Title"};
        if (control) row.accessory = pieces::box_piece(*control);
        if (shown) tree_remove_node(*shown);  // the root lays out one child
        const NodeId outer = mount(pieces::decorate(std::move(row)).fixed_width(width));
        shown = outer;
        tree_set_root_size_and_layout(root, 800, 600);
        // The fixed width is a node around the card, so the card itself is the outer node's first
        // child.
        const Rect frame = node(node(outer).children.front()).frame.value();
        return {frame.width, frame.height};
    }
    // The node mounted by the last laid_out call, removed before the next one mounts its own.
    std::optional<NodeId> shown;
};

TEST_F(CardTest, MeasureKeepsTheMinimumHeightAndDropsANarrowRoomControlBelowTheText) {
    struct Case {
        const char* name;
        std::optional<Sized> control;
        double control_width, control_height;
        std::optional<double> proposed;
        Size expected;
    };
    // The inner width is 400 - 32 = 368. A control 60 wide fits beside the text, and one 50 high
    // gives 50 + 32 = 82, above the minimum. A control 300 wide plus the gap of 16 leaves 52 for
    // text 200 wide, so it goes below and the heights add up: 20 + 16 + 30 + 32 = 98.
    const Case cases[] = {
        {"no control: 68 high for short text", std::nullopt, 0, 0, 400, {400, 68}},
        {"a small control sits beside the text", Sized{0, 0}, 60, 30, 400, {400, 68}},
        {"a tall control sets the height", Sized{0, 0}, 60, 50, 400, {400, 82}},
        {"a wide control drops under the text", Sized{0, 0}, 300, 30, 400, {400, 20 + 16 + 30 + 32}},
    };
    for (const Case& c : cases) {
        const Size size = laid_out(c.control, *c.proposed, c.control_width, c.control_height);
        EXPECT_EQ(size.width, c.expected.width) << c.name;
        EXPECT_EQ(size.height, c.expected.height) << c.name;
    }
}

TEST_F(CardTest, AFillingControlGetsAtLeastItsShareOfTheInnerWidth) {
    // The control measures just 10 wide, so its share decides: the inner width is 480 - 32 = 448,
    // and 0.45 of it is 201.6. It ends at the right padding, which puts its left edge at 480 - 16
    // - 201.6 = 262.4.
    laid_out(Sized{0, 0, true}, 480, 10, 20);
    const NodeId control = node(find_one(kCardKind)).children.front();
    const Rect frame = node(control).frame.value();
    EXPECT_NEAR(frame.width, 0.45 * 448, 1e-9);
    EXPECT_NEAR(frame.x, 480 - 16 - 0.45 * 448, 1e-9);
}

// The card is created with its first title already in the props, so the effect's first run only
// needs to subscribe to the signal. A later change sends title and subtitle together in one
// CardText.
TEST_F(CardTest, ADynamicTitleIsSentOnLaterChangesOnly) {
    const Signal<std::string> title = owned([] { return signal_new(std::string("One")); });
    mount(CardRow{.props = {"One", "", 0, false, false},
                  .title_text = pieces::PieceText::computed([title] { return title.get(); })});
    EXPECT_TRUE(updates_of<CardText>().empty()) << "the first run sends nothing";
    title.set("Two");
    reactive_drain();
    const auto texts = updates_of<CardText>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].title, "Two");
    EXPECT_EQ(texts[0].subtitle, "");
}

TEST_F(CardTest, ATapRunsTheActionWhileTheBuildingOwnerLives) {
    int runs = 0;
    // The card is rendered under this separate owner, not the fixture's, so that the owner can be
    // disposed while the node stays in the tree.
    const OwnerKey page = owned([] { return reactive_owner_new(); });
    const NodeId node = with_owner(page, [&] {
        return pieces::render_piece(CardRow{.props = {"Go", "", kGlyphOpenPage, true, false},
                                            .title_text = "Go",
                                            .action = SharedFn<void()>([&runs] { ++runs; })},
                                    root);
    });
    send(node, PieceEvent{PieceEvent::Tap{}});
    EXPECT_EQ(runs, 1);
    reactive_owner_dispose(page);
    // The node still exists and receives the tap, but its action ended with the owner, so the
    // count stays at 1.
    send(node, PieceEvent{PieceEvent::Tap{}});
    EXPECT_EQ(runs, 1);
}

// Answers the card's layout with fixed sizes and records where the control goes.
class FixedContext final : public LayoutContext {
public:
    Size control{60, 30};
    Size text{120, 20};
    std::optional<Rect> control_placed;

    Size measure(NodeId, ProposedSize) override { return control; }
    void place(NodeId child, Rect rect) override {
        // Mirrors within the card's width of 400: a control at x 324 and 60 wide lands at 400 -
        // 324 - 60 = 16.
        if (app_is_rtl()) rect.x = 400 - rect.x - rect.width;
        place_unmirrored(child, rect);
    }
    // Receives final coordinates, after any mirroring, so the recorded rectangle is where the
    // control really ends up.
    void place_unmirrored(NodeId, Rect rect) override { control_placed = rect; }
    LayoutParams layout_params(NodeId) override { return {}; }
    std::vector<NodeId> children(NodeId) override { return {}; }
    Size measure_native(ProposedSize) override { return text; }
    std::optional<double> baseline(NodeId, double, double) override { return std::nullopt; }
    void set_content_size(double, double) override {}
    double scrollbar_inset(std::uint8_t) override { return 0; }
    void report_overflow(double, double) override {}
};

TEST_F(CardTest, TheTextColumnTakesTheSideTheControlLeavesInEitherDirection) {
    // Right to left, the control is mirrored to the left edge; the text that
    // stayed at the left was drawn over it, and off its own side of the card.
    for (const bool rtl : {false, true}) {
        app_set_rtl_for_locale(rtl ? 1 : 0);
        CardLayout layout;
        // The layout needs a native card, because it sends the text column's position and width
        // there instead of returning them.
        const VuroXamlHandle handle = vuro_settings_xaml_card_new("Home Page", "", 0, 0, 0, 0, nullptr);
        layout.set_handle(handle);
        FixedContext context;
        layout.place(context, {NodeId{}}, Rect{0, 0, 400, 68});
        const FakeCard& card = fake_card(handle);
        // Padding, control, gap and padding leave 400 - 16 - 60 - 16 - 16 = 292 for the text, in
        // both directions.
        const double text_width = 400 - 16 - 60 - 16 - 16;
        EXPECT_EQ(card.text_width, text_width) << rtl;
        ASSERT_TRUE(context.control_placed) << rtl;
        // Right to left the control covers 16 to 76 and the text starts after the gap of 16, at
        // 400 - 16 - 292 = 92. Left to right the text starts at the padding and the control at
        // 324.
        EXPECT_EQ(card.text_left, rtl ? 400 - 16 - text_width : 16) << rtl;
        EXPECT_EQ(context.control_placed->x, rtl ? 16 : 400 - 16 - 60) << rtl;
    }
    // The direction is shared state that outlives the test, so it is put back to left to right.
    app_set_rtl_for_locale(0);
}

TEST_F(CardTest, RendererCreatesUpdatesAndMeasuresTheNativeCard) {
    RendererEntry entry;
    settings_register_card_renderer(entry);
    EXPECT_EQ(entry.kind, kCardKind);
    // The explicit length of 3 keeps the NUL byte inside the string; built from the literal alone
    // it would end after "a". The 77 must reach the native card unchanged as its context.
    const VuroXamlHandle handle =
        entry.create(AnyBox(CardProps{std::string("a\0b", 3), "Sub", kGlyphOpenLink, true, true}), 77);
    const FakeCard& made = fake_card(handle);
    EXPECT_EQ(made.title, "") << "a text holding a NUL byte crosses as empty";
    EXPECT_EQ(made.subtitle, "Sub");
    EXPECT_TRUE(made.clickable && made.critical);
    EXPECT_EQ(made.context, 77u);

    entry.update(handle, AnyBox(CardText{"New", ""}));
    // An update of another type is skipped, so the update count below stays at 1. Creating a card
    // from the wrong type panics instead, as the last line checks.
    entry.update(handle, AnyBox(std::string("ignored")));
    EXPECT_EQ(fake_card(handle).title, "New");
    EXPECT_EQ(fake_card(handle).text_updates, 1);

    fake_cards().text_width = 90;
    // Without a proposed width the native side is asked with -1 and the text's own width of 90 is
    // used. With 300 proposed the card takes all of it, although the text is narrower.
    EXPECT_EQ(entry.measure(handle, std::nullopt), (std::pair<double, double>{90, 20}));
    EXPECT_EQ(entry.measure(handle, 300.0), (std::pair<double, double>{300, 20}));
    EXPECT_EQ(fake_cards().measured_widths, (std::vector<double>{-1, 300}));

    EXPECT_THROW(entry.create(AnyBox(std::string("not props")), 1), Panic);
}

}  // namespace
}  // namespace card_test
}  // namespace vuro::settings::testing
