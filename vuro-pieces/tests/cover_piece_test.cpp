// Covers: presentation follows the signal, the content lives until the
// native dismissal ends, back and deep links, stamps, shields and layout.
#include "vuro/pieces/navigation/cover_piece.hpp"
#include "nav_fixture.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/window_records.hpp"

namespace vuro::pieces {
namespace cover_piece_test {
namespace {

using Section = std::optional<std::uint8_t>;

// Content that remembers the group it was built in.
struct GroupProbe {
    std::string text;
    // Not owned. The probe is consumed by its build, so the list it writes to must outlive it;
    // here it is the fixture's `groups`.
    std::vector<NavGroupContext>* groups;
    NodeId build(NodeId parent) && {
        // The lookup runs during the build, so it records the group in force at that moment. A
        // lookup made after the mount could see a different one.
        groups->push_back(nav_group_lookup());
        return testing::Leaf{text}.build(parent);
    }
};

// The fixture counts content builds and collects the group each build saw, so a test can tell kept
// content from rebuilt content without looking inside the cover.
class CoverPieceTest : public testing::NavTest {
protected:
    // A routable cover with the single segment "tabs". Its label carries the build number: "tabs
    // 2" where "tabs 1" stood proves that the content was built again. The content function
    // captures the fixture, so the mounted cover must not outlive it.
    CoverPiece<bool> plain(Signal<bool> presented) {
        CoverPiece<bool> cover;
        cover.presented = presented;
        cover.content = [this](const bool&) {
            ++builds;
            return box_piece(GroupProbe{"tabs " + std::to_string(builds), &groups});
        };
        cover.routable = true;
        cover.segments = {{"tabs", true}};
        return cover;
    }
    // Reduces each recorded cover update to its variant index: 0 is a show over the page
    // background, 1 a show with a colour, 2 the shield report and 3 the dismissal. It then clears
    // every recorded update, whatever its type, so the next call sees just what happened since.
    std::vector<std::size_t> cover_kinds() {
        std::vector<std::size_t> kinds;
        for (const auto& u : updates_of<CoverUpdate>()) kinds.push_back(u.value.index());
        fake->updates.clear();
        return kinds;
    }
    // Plays the native side telling the cover that its dismissal has ended; until this arrives the
    // content has to stay mounted.
    void closed(NodeId cover) { post(cover, PieceEvent::CoverClosed{}); }

    int builds = 0;
    std::vector<NavGroupContext> groups;
};

TEST_F(CoverPieceTest, ContentStaysUntilTheNativeDismissalEnds) {
    const auto presented = signal(true);
    const NodeId cover = mount(plain(presented));
    EXPECT_EQ(labels(cover), std::vector<std::string>{"tabs 1"});
    // Shown over the page background; the shield effect's first run reports the shield too.
    EXPECT_EQ(cover_kinds(), (std::vector<std::size_t>{0, 2}));

    set(presented, false);
    set(presented, false);
    // Two writes of false give one dismissal, so a repeated value does not reach the native cover
    // twice.
    EXPECT_EQ(cover_kinds(), std::vector<std::size_t>{3});
    EXPECT_EQ(labels(cover), std::vector<std::string>{"tabs 1"});

    // Presented again before the dismissal ended: fresh content at once.
    set(presented, true);
    EXPECT_EQ(labels(cover), std::vector<std::string>{"tabs 2"});
    // This end belongs to the earlier dismissal. The signal is true again by now, so the late
    // event must leave the fresh content alone.
    closed(cover);
    EXPECT_EQ(labels(cover), std::vector<std::string>{"tabs 2"});

    set(presented, false);
    closed(cover);
    // A second end finds no content left and must do nothing.
    closed(cover);
    EXPECT_TRUE(children(cover).empty());
}

TEST_F(CoverPieceTest, AValuedCoverRebuildsForANewValueWithoutDismissing) {
    const auto section = signal(Section(1));
    CoverPiece<Section> cover;
    cover.presented = section;
    cover.content = [](const std::uint8_t& value) {
        return box_piece(testing::Leaf{"section " + std::to_string(value)});
    };
    cover.background = SharedFn<Color(const std::uint8_t&)>([](const std::uint8_t&) { return Color{1, 0, 0, 1}; });
    const NodeId node = mount(std::move(cover));
    set(section, Section(2));
    EXPECT_EQ(labels(node), std::vector<std::string>{"section 2"});
    // The show for section 1, the shield effect's first report, then the show for section 2. No 3
    // stands between the shows, so the native cover stayed up while its content changed.
    EXPECT_EQ(cover_kinds(), (std::vector<std::size_t>{1, 2, 1}));
}

TEST_F(CoverPieceTest, BackDismissesUnlessAShieldIsUp) {
    const auto presented = signal(true);
    const NodeId cover = mount(plain(presented));
    // The shield list is shared tree state and pushing to it tells nobody. The notify and the
    // drain are what make the cover's effect run and report the shield.
    tree_core_state().shields.borrow_mut()->push_back(cover);
    app_shield_notify();
    reactive_drain();
    EXPECT_EQ(cover_kinds().back(), 2u);  // the shield reaches the native cover
    post(cover, PieceEvent::DismissRequest{0});
    EXPECT_TRUE(presented.get_untracked());
    // No notify follows this clear, yet the next request is granted: the list is consulted when
    // the request arrives, not taken from the last report.
    tree_core_state().shields.borrow_mut()->clear();
    post(cover, PieceEvent::DismissRequest{0});
    EXPECT_FALSE(presented.get_untracked());
}

TEST_F(CoverPieceTest, PresentationsAreStampedAndNestOneLevelDeeper) {
    const auto first = signal(false);
    const auto second = signal(false);
    mount(plain(first));
    mount(plain(second));
    set(first, true);
    set(second, true);
    // Both covers were mounted while their signals were false and built nothing then, so each
    // presentation contributes exactly one entry.
    ASSERT_EQ(groups.size(), 2u);
    // The cover presented later holds the larger stamp, which is what orders open covers.
    EXPECT_LT(*groups[0].value->borrow(), *groups[1].value->borrow());
    EXPECT_EQ(groups[0].depth, 1u);
    set(first, false);
    // The recorded context shares its stamp cell with the cover, so dismissal shows up here as 0.
    // No native end was posted, so the stamp is reset before the content goes.
    EXPECT_EQ(*groups[0].value->borrow(), 0u);
}

TEST_F(CoverPieceTest, ARoutableCoverAnswersItsSegmentsAndTheBackStep) {
    const auto presented = signal(false);
    mount(plain(presented));
    // The cover is mounted but not presented, so it has no back step to offer.
    EXPECT_FALSE(app_nav_back());
    // The path must match the declared segment "tabs"; another path is refused and leaves the
    // signal false.
    EXPECT_FALSE(app_nav_open_path("history"));
    EXPECT_TRUE(app_nav_open_path("tabs"));
    EXPECT_TRUE(presented.get_untracked());
    EXPECT_EQ(app_nav_current_path(), "tabs");
    EXPECT_TRUE(app_nav_back());
    EXPECT_FALSE(presented.get_untracked());
}

TEST_F(CoverPieceTest, ATextCoverOpensForAnyTextAtItsAnchor) {
    std::optional<CoverProps> created;
    // Copies the props at the moment the cover's node is created, because the animation is checked
    // there rather than in a later update.
    fake->create_observer = [&](std::string_view, const AnyBox& props, NodeId) {
        if (const auto* cover = props.get<CoverProps>()) created = *cover;
    };
    const auto route = signal(std::optional<std::string>());
    CoverPiece<std::optional<std::string>> cover;
    cover.presented = route;
    cover.content = [](const std::string& text) { return box_piece(testing::Leaf{text}); };
    cover.anchor = SharedFn<Rect(const std::string&)>([](const std::string& text) {
        // The width is the length of the text, so the 5 checked below proves that the anchor was
        // asked with "popup" itself.
        return Rect{1, 2, static_cast<double>(text.size()), 4};
    });
    cover.animation = 3;
    cover.routable = true;
    const NodeId node = mount(std::move(cover));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->animation, 3);

    // This cover declares no segments, so the path text is accepted as it is and becomes the
    // signal's value.
    EXPECT_TRUE(app_nav_open_path("popup"));
    reactive_drain();
    EXPECT_EQ(route.get_untracked(), std::optional<std::string>("popup"));
    EXPECT_EQ(app_nav_current_path(), "popup");
    EXPECT_EQ(labels(node), std::vector<std::string>{"popup"});
    const auto shows = updates_of<CoverUpdate>();
    ASSERT_FALSE(shows.empty());
    EXPECT_EQ(std::get<CoverUpdate::ShowPage>(shows.front().value).anchor, (Rect{1, 2, 5, 4}));
}

// A sheet the platform cannot show fills the window where it is wide (or its
// width is not known yet): its anchor is then never asked for.
TEST_F(CoverPieceTest, OnlyACoverThatDoesNotFillTheWindowAsksForItsAnchor) {
    fake->capability_levels[47] = 2;
    const auto presented = signal(false);
    int asked = 0;
    CoverPiece<bool> sheet = plain(presented);
    sheet.sheet = true;
    sheet.anchor = SharedFn<Rect(const bool&)>([&asked](const bool&) {
        ++asked;
        return Rect{1, 2, 3, 4};
    });
    const NodeId cover = mount(std::move(sheet));
    fake->updates.clear();
    set(presented, true);
    // The window's width class has not been measured yet, so the sheet fills the window and the
    // anchor function does not run.
    EXPECT_EQ(asked, 0);
    std::vector<CoverUpdate> shows = updates_of<CoverUpdate>();
    ASSERT_FALSE(shows.empty());
    EXPECT_EQ(std::get<CoverUpdate::ShowColor>(shows.front().value).anchor, (Rect{0, 0, 0, 0}));

    set(presented, false);
    // Ends the first presentation completely, so that the next one starts from an empty cover.
    closed(cover);
    // With a compact width the sheet no longer fills the window: the next show asks for the anchor
    // once and passes the rectangle on.
    app_ambient_set_measured_size_class(tree_root_node(), SizeClass{WidthClass::Compact, HeightClass::Compact});
    // Drops the updates of the first round, so that the front of the next list is the new show.
    fake->updates.clear();
    set(presented, true);
    EXPECT_EQ(asked, 1);
    shows = updates_of<CoverUpdate>();
    ASSERT_FALSE(shows.empty());
    EXPECT_EQ(std::get<CoverUpdate::ShowPage>(shows.front().value).anchor, (Rect{1, 2, 3, 4}));
    app_ambient_forget(tree_root_node());  // the next tree's root may reuse the node
}

TEST_F(CoverPieceTest, ItTakesNoRoomAndLaysOutItsContentAtTheReportedSize) {
    const auto presented = signal(true);
    const NodeId cover = mount(plain(presented));
    lay_out(800, 600);
    // The cover's content is drawn natively elsewhere, so its node must not push its siblings
    // aside.
    EXPECT_EQ(frame(cover).width, 0);
    const NodeId content = only_child(cover);
    EXPECT_EQ(frame(content).width, -1);  // not placed before a size report
    post(cover, PieceEvent::Resized{800, 300});
    lay_out(800, 600);
    // The height is the reported 300 and not the window's 600: the native report decides the
    // content's size.
    EXPECT_EQ(frame(content), (Rect{0, 0, 800, 300}));
}

}  // namespace
}  // namespace cover_piece_test
}  // namespace vuro::pieces
