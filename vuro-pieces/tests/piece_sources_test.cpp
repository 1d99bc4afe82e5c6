/*
 * Checks the small value types that hand callables to structural pieces, without a tree or
 * backend. The source builders are called directly to show that items, keys, parents and fallbacks
 * come back with the types their callables return. The key lookup is checked for order and for
 * keys without a value.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/pieces/structure/key_lookup.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"

namespace vuro::pieces {
namespace piece_sources_test {
namespace {

struct Nothing {
    NodeId build(NodeId parent) && { return parent; }
};

TEST(PieceSourcesTest, ReplacingAFallbackReleasesTheOneBefore) {
    auto first = std::make_shared<int>(1);
    // The weak pointer does not keep the integer alive, so it shows when the last fallback holding
    // it is gone.
    const std::weak_ptr<int> watch = first;
    DynamicContainerPiece piece = dynamic_container([] { return true; }, [] { return Nothing{}; });
    EXPECT_FALSE(piece.fallback.has_value());
    // The only strong reference moves into the fallback, which makes the piece its sole holder.
    piece = std::move(piece).with_fallback([first = std::move(first)] { return Nothing{}; });
    EXPECT_FALSE(watch.expired());
    piece = std::move(piece).with_fallback([] { return Nothing{}; });
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(piece.condition());
    // Calling the second fallback must still yield a built piece, not a null one.
    EXPECT_NE((*piece.fallback)(), nullptr);
}

TEST(PieceSourcesTest, SourcesKeepTheirCallablesTypes) {
    const auto items = keyed_items(
        [] {
            return std::vector<std::string>{"a", "b"};
        },
        [](const std::string& item) { return std::uint64_t(item.size()); });
    EXPECT_EQ(items.key(items.items()[1]), 1u);

    const auto content = optional_content([] { return std::optional<int>(3); }, [](int) { return Nothing{}; });
    EXPECT_EQ(content.source(), 3);

    const auto tree =
        tree_row_source([] { return std::vector<std::string>{"p/c"}; }, [](const std::string& row) { return row; },
                        [](const std::string& row) { return std::optional<std::string>(row.substr(0, 1)); });
    // The parent is the row's first character, so "p/c" gives "p".
    EXPECT_EQ(tree.parent(tree.rows()[0]), "p");
}

TEST(PieceSourcesTest, KeyLookupKeepsTheKeysOrderAndMarksMissingOnes) {
    const std::unordered_map<std::uint64_t, std::string> values{{2, "b"}, {1, "a"}};
    // Key 9 has no value but keeps its place with nullopt, so results line up with the keys asked
    // for.
    const auto found = lookup_keys<std::string>({2, 9, 1}, values);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].second, "b");
    EXPECT_EQ(found[1].second, std::nullopt);
    EXPECT_EQ(found[2].second, "a");
}

}  // namespace
}  // namespace piece_sources_test
}  // namespace vuro::pieces
