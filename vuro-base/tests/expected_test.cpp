/*
 * Checks the helper that passes an error from one std::expected to another with a different value
 * type. A small digit parser and its caller show the everyday use, and direct calls show whether
 * the error is moved or copied.
 */
#include <gtest/gtest.h>

#include <expected>
#include <memory>
#include <string>

#include "vuro/base/expected.hpp"

namespace expected_test {
namespace {

std::expected<int, std::string> parse_digit(char c) {
    if (c < '0' || c > '9') return std::unexpected(std::string("not a digit: ") + c);
    return c - '0';
}

// A caller whose result holds another value type passes the error up unchanged.
std::expected<std::string, std::string> twice(char c) {
    auto digit = parse_digit(c);
    // The int result cannot be returned as a string result, so only its error is handed on.
    if (!digit) return vuro::propagate_error(digit);
    return std::to_string(*digit * 2);
}

TEST(PropagateError, HandsTheErrorToACallerOfAnotherValueType) {
    EXPECT_EQ(twice('4'), "8");
    EXPECT_EQ(twice('x').error(), "not a digit: x");
}

TEST(PropagateError, MovesOutOfAMutableResultAndCopiesOutOfAConstOne) {
    std::expected<void, std::unique_ptr<int>> moved = std::unexpected(std::make_unique<int>(7));
    std::expected<int, std::unique_ptr<int>> taken = vuro::propagate_error(moved);
    EXPECT_EQ(*taken.error(), 7);
    // A moved-from unique_ptr is null, which proves that the error was moved out.
    EXPECT_EQ(moved.error(), nullptr);

    // Being const, the source must keep its error after the call.
    const std::expected<int, std::string> kept = std::unexpected(std::string("kept"));
    std::expected<void, std::string> copy = vuro::propagate_error(kept);
    EXPECT_EQ(copy.error(), "kept");
    EXPECT_EQ(kept.error(), "kept");
}

}  // namespace
}  // namespace expected_test
