/*
 * Checks that sharing returns false even for a well-formed link yet remembers it, with the link
 * standing in for an empty title, while a malformed link leaves the remembered request unchanged.
 */
#include <gtest/gtest.h>

#include "vuro/toolkit/share.hpp"

namespace vuro::testing {
namespace share_test {
namespace {

TEST(Share, KeepsTheLastValidRequestAndReportsItUnavailable) {
    EXPECT_FALSE(tk_share_link("https://a.example/", ""));
    EXPECT_EQ(tk_last_share_request()->title, "https://a.example/");
    EXPECT_FALSE(tk_share_link("https://b.example/", "B"));
    EXPECT_FALSE(tk_share_link("not a link", "C"));
    EXPECT_EQ(tk_last_share_request()->link, "https://b.example/");
    EXPECT_EQ(tk_last_share_request()->title, "B");
}

}  // namespace
}  // namespace share_test
}  // namespace vuro::testing
