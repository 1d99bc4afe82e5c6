// Sections with optional header and footer texts, the five-section page and
// the five one-shot views, on the recording backend.
#include <memory>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/pieces/basic/sections.hpp"

namespace vuro::pieces {
namespace sections_test {
namespace {

using testing::Leaf;
using testing::PiecesTest;

// Mounts sections on the recording backend and checks the nodes they make, then checks the order
// in which five sections and five one-shot views are built. The create observer notes each label's
// text under its node, which lets the tests recognise content, header and footer in the tree.
class SectionsTest : public PiecesTest {
protected:
    SectionsTest() {
        fake->create_observer = [this](std::string_view, const AnyBox& props, NodeId node) {
            if (const auto* label = props.get<LabelProps>()) texts[node] = label->text;
        };
    }
    std::map<NodeId, std::string> texts;
};

TEST_F(SectionsTest, TheTextsDecideWhetherAColumnHoldsTheContent) {
    const NodeId bare = mount(Section<Leaf>{Leaf{"content"}, std::nullopt, std::nullopt});
    // With neither text the content is mounted straight under the parent.
    EXPECT_EQ(children(root), std::vector<NodeId>{bare});
    EXPECT_EQ(texts[bare], "content");  // the content itself, no column

    const NodeId footed = mount(Section<Leaf>{Leaf{"content"}, std::nullopt, PieceText("note")});
    // A single text is enough to bring in the column, which then holds the content and the footer
    // in that order.
    ASSERT_EQ(children(footed).size(), 2u);
    EXPECT_EQ(texts[children(footed)[0]], "content");
    const NodeId padded = children(footed)[1];
    EXPECT_EQ(kind(padded), "vuro.layout");  // the padding around the footer label
    EXPECT_EQ(texts[only_child(padded)], "note");

    // What counts is whether a header is given, not whether its text has any characters.
    const NodeId headed = mount(Section<Leaf>{Leaf{"content"}, PieceText(""), std::nullopt});
    ASSERT_EQ(children(headed).size(), 2u);  // an empty header is still a header
    EXPECT_EQ(texts[children(headed)[0]], "");
    EXPECT_EQ(texts[children(headed)[1]], "content");
}

TEST_F(SectionsTest, FiveSectionsGoUnderTheParentInOrder) {
    auto section = [](std::string text) { return Section<Leaf>{Leaf{std::move(text)}, std::nullopt, std::nullopt}; };
    const NodeId last = with_owner(owner, [&] {
        return build_five_sections(
            FiveSections<Leaf, Leaf, Leaf, Leaf>{section("1"), section("2"), section("3"), section("4"), section("5")},
            root);
    });
    std::vector<std::string> order;
    for (NodeId child : children(root)) order.push_back(texts[child]);
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // The builder returns the node of the fifth section.
    EXPECT_EQ(last, children(root).back());
}

TEST_F(SectionsTest, AViewThatStopsDropsTheRestUncalled) {
    std::vector<int> called;
    auto kept = std::make_shared<int>(0);
    // Each builder keeps its own reference to kept, so the use count shows how many builders are
    // still alive.
    auto view = [&called, kept](int n) {
        return OnceFn<void(NodeId)>([&called, kept, n](NodeId) {
            called.push_back(n);
            // Throws after the number is recorded, which is why 3 is in the list of calls.
            if (n == 3) panic("third view failed");
        });
    };
    // Counts the references held by the test and by the view lambda, before any builder exists.
    const long referenced = kept.use_count();
    EXPECT_THROW(build_five_views({view(1), view(2), view(3), view(4), view(5)}, root), Panic);
    EXPECT_EQ(called, (std::vector<int>{1, 2, 3}));
    // Back at the starting count, so the builders that were never called have been destroyed along
    // with the ones that ran.
    EXPECT_EQ(kept.use_count(), referenced);  // every builder released
}

}  // namespace
}  // namespace sections_test
}  // namespace vuro::pieces
