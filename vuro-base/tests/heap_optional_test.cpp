/*
 * Checks that an optional whose value lives behind its own allocation still acts like a plain
 * std::optional: copies are deep, equality looks at the contents, and values convert to and from
 * std::optional in both the empty and the filled state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "vuro/base/heap_optional.hpp"

namespace heap_optional_test {
namespace {

using Text = vuro::HeapOptional<std::string>;

TEST(HeapOptional, CopiesOwnTheirValueAndCompareByIt) {
    Text original = std::string("target");
    Text copy = original;
    *copy += "-changed";
    EXPECT_EQ(*original, "target");
    EXPECT_EQ(copy, std::string("target-changed"));
    EXPECT_FALSE(copy == original);

    copy = original;
    EXPECT_EQ(copy, original);
    // The reference makes source and target one object, so an assignment that released the old
    // value before copying would lose the text.
    const Text& same = copy;
    copy = same;  // a copy onto itself keeps the value
    EXPECT_EQ(copy, std::string("target"));

    Text moved = std::move(copy);
    EXPECT_EQ(moved, original);
}

TEST(HeapOptional, EmptyBehavesAsAnEmptyOptional) {
    const Text empty;
    EXPECT_FALSE(empty.has_value());
    EXPECT_EQ(empty, std::nullopt);
    EXPECT_EQ(empty, Text(std::optional<std::string>()));
    EXPECT_FALSE(empty == Text(std::string()));  // empty differs from an empty value
    EXPECT_EQ(empty.value_or("none"), "none");
    EXPECT_EQ(std::optional<std::string>(empty), std::nullopt);

    Text copy = empty;
    EXPECT_FALSE(copy);
    copy = std::optional<std::string>("set");
    EXPECT_EQ(std::optional<std::string>(copy), "set");
}

}  // namespace
}  // namespace heap_optional_test
