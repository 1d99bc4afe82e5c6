// Image and symbol image pieces on the recording backend: the props of the
// one "vuro.image" node they make, and the in-place updates that follow a
// computed source, name or tint.
#include <memory>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/image_props.hpp"
#include "vuro/pieces/basic/image.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"

namespace vuro::pieces {
namespace image_pieces_test {
namespace {

using testing::PiecesTest;

class ImagePiecesTest : public PiecesTest {
protected:
    ImagePiecesTest() {
        // The observer is handed nodes of other kinds too, so the kind is checked first. The copy
        // it keeps is of the props at creation.
        fake->create_observer = [this](std::string_view kind, const AnyBox& props, NodeId node) {
            if (kind != "vuro.image") return;
            if (const auto* image = props.get<ImageProps>()) images[node] = *image;
        };
    }
    // Subscripting adds default props for a node that was never seen, so this method cannot be
    // const. A source of another kind gives a marker text, which makes a comparison fail with a
    // readable message instead of throwing.
    std::string name_of(NodeId node) {
        const auto* named = std::get_if<ImageSource::Named>(&images[node].source.value);
        return named != nullptr ? named->name : "<not a name>";
    }
    std::vector<ImageUpdate> image_updates() const { return updates_of<ImageUpdate>(); }

    // Holds what each node was created with. Later updates do not change it, so tests read those
    // through image_updates().
    std::map<NodeId, ImageProps> images;
};

TEST_F(ImagePiecesTest, ASymbolAsksForItsNameWithTheWeightSuffix) {
    struct Case {
        SymbolWeight weight;
        std::string expected;
    };
    // Regular adds no suffix, so "lock" stays "lock", while Bold gives "lock__bold".
    for (const Case& c : {Case{SymbolWeight::Light, "lock__light"}, Case{SymbolWeight::Regular, "lock"},
                          Case{SymbolWeight::Bold, "lock__bold"}}) {
        SymbolImagePiece piece = symbol_image("lock", Color{0.5, 0.5, 0.5, 1});
        piece.weight = c.weight;
        const NodeId node = mount(std::move(piece));
        EXPECT_EQ(kind(node), "vuro.image");
        EXPECT_EQ(name_of(node), c.expected);
        EXPECT_EQ(images[node].symbol, 1);
        EXPECT_EQ(images[node].tint, (Color{0.5, 0.5, 0.5, 1}));
        EXPECT_FALSE(images[node].aspect_ratio);
    }
    EXPECT_TRUE(image_updates().empty());  // fixed names and tints need no binding
}

TEST_F(ImagePiecesTest, AComputedSourceChangesTheNodeInPlace) {
    const auto use_bytes = signal(false);
    // The hex escape stops before the P, which is no hex digit. The test keeps its own pointer to
    // the block so that it can compare identities later.
    auto bytes = std::make_shared<const std::string>("\x89PNG");
    ImagePiece piece;
    // The signal is read inside the function, which is what lets the piece follow it; a source
    // picked before the mount would stay fixed.
    piece.source = {ImageSource::Dynamic{[use_bytes, bytes]() -> ImageSource {
        if (use_bytes.get()) return {ImageSource::Shared{bytes}};
        return {ImageSource::Named{"star"}};
    }}};
    const NodeId node = mount(std::move(piece));
    EXPECT_EQ(name_of(node), "star");
    EXPECT_TRUE(image_updates().empty());  // the build's read is what the node was made with

    set(use_bytes, true);
    const auto updates = image_updates();
    ASSERT_EQ(updates.size(), 1u);
    const auto& source = std::get<ImageUpdate::Source>(updates[0].value).source;
    // This compares pointers, not bytes: the update has to carry the very same block.
    EXPECT_EQ(std::get<ImageSource::Shared>(source.value).data, bytes);
    EXPECT_EQ(children(root), std::vector<NodeId>{node});  // no new node

    set(use_bytes, true);  // the same block again
    EXPECT_EQ(image_updates().size(), 1u);
}

TEST_F(ImagePiecesTest, AComputedNameAndTintSendOnlyChanges) {
    const auto name = signal(std::string("star"));
    const auto tint = signal(Color{1, 0, 0, 1});
    SymbolImagePiece piece;
    piece.name = TextFn([name] { return name.get(); });
    piece.tint = ColorFn([tint] { return tint.get(); });
    piece.weight = SymbolWeight::Bold;
    const NodeId node = mount(std::move(piece));
    EXPECT_EQ(name_of(node), "star__bold");
    EXPECT_EQ(images[node].tint, (Color{1, 0, 0, 1}));
    // How many updates the build itself sends is left open here, so the checks below count from
    // this mark.
    const std::size_t at_build = image_updates().size();

    set(tint, Color{1, 0, 0, 1});
    set(name, std::string("star"));
    // Both writes repeat values the node already has, so neither may add an update.
    EXPECT_EQ(image_updates().size(), at_build);

    set(name, std::string("star_fill"));
    set(tint, Color{0, 0, 1, 1});
    const auto updates = image_updates();
    // The name was set first, so its update sits at at_build and the tint's at the position after
    // it.
    ASSERT_EQ(updates.size(), at_build + 2);
    const auto& source = std::get<ImageUpdate::Source>(updates[at_build].value).source;
    // The weight is fixed, yet its suffix is put on each computed name: "star_fill" becomes
    // "star_fill__bold".
    EXPECT_EQ(std::get<ImageSource::Named>(source.value).name, "star_fill__bold");
    EXPECT_EQ(std::get<ImageUpdate::Tint>(updates[at_build + 1].value).color, (Color{0, 0, 1, 1}));
}

TEST_F(ImagePiecesTest, AnAspectRatioHoldsInTheSpaceOffered) {
    ImagePiece piece;
    piece.aspect_ratio = 2;
    piece.source = {ImageSource::Named{"photo"}};
    const NodeId framed = mount(decorate(hstack(0, StackAlignment::Start, std::move(piece))).fixed_size(400, 100));
    lay_out(800, 600);
    // The image is two levels down, inside the stack inside the fixed frame. With a ratio of 2 and
    // a height of 100 its width is 200; filling the 400 offered would need a height of 200.
    const NodeId node = only_child(only_child(framed));
    EXPECT_EQ(kind(node), "vuro.image");
    EXPECT_EQ(frame(node).width, 200);
    EXPECT_EQ(frame(node).height, 100);
    EXPECT_EQ(images[node].aspect_ratio, 2);
}

TEST(ImageSourceTest, SourcesAreTheSamePictureByNameOrByIdentity) {
    auto bytes = std::make_shared<const std::string>("x");
    const ImageSource named{ImageSource::Named{"a"}};
    const ImageSource shared{ImageSource::Shared{bytes}};
    EXPECT_TRUE(image_source_same(named, ImageSource{ImageSource::Named{"a"}}));
    EXPECT_FALSE(image_source_same(named, ImageSource{ImageSource::Named{"b"}}));
    EXPECT_TRUE(image_source_same(shared, ImageSource{ImageSource::Shared{bytes}}));
    // Equal bytes in another block are another picture: the block is the identity.
    EXPECT_FALSE(image_source_same(shared, ImageSource{ImageSource::Shared{std::make_shared<const std::string>("x")}}));
    EXPECT_FALSE(image_source_same(named, shared));
}

}  // namespace
}  // namespace image_pieces_test
}  // namespace vuro::pieces
