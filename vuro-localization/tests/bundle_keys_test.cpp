// Patterns by key in a bundle: "id" and "id.attribute", the first definition
// of each, plain texts beside patterns with placeables, and keys that name
// nothing; over enough messages, of every key length, that the bundle's key
// table grows several times.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "fluent_test_support.hpp"

namespace vuro::fluent {
namespace bundle_keys_test {
namespace {

using testing::bundle_of;

std::optional<std::string_view> plain_text(const FluentBundle& bundle, std::string_view key) {
    return bundle.find_pattern(MessageKey(key)).plain_text;
}

bool has_pattern(const FluentBundle& bundle, std::string_view key) {
    return bundle.find_pattern(MessageKey(key)).pattern != nullptr;
}

TEST(BundleKeys, EveryKeyFindsItsOwnPatternAmongMany) {
    // Ids from one to forty bytes long; every third message has a placeable.
    std::vector<std::string> ids = {"a", "b", "ab", "abc"};
    for (int n = 0; n < 300; ++n) ids.push_back(fmt::format("k{}", n) + std::string(n % 37, 'x'));
    std::string ftl;
    for (std::size_t n = 0; n < ids.size(); ++n) {
        const char* value = n % 3 == 0 ? "{{$v}} of {0}" : "text of {0}";
        ftl += fmt::format("{0} = {1}\n    .tip = tip of {0}\n", ids[n], fmt::format(fmt::runtime(value), ids[n]));
    }
    const FluentBundle bundle = bundle_of(ftl, "en", false);
    FluentArgs args;
    args.set("v", std::string("V"));
    for (std::size_t n = 0; n < ids.size(); ++n) {
        const std::string& id = ids[n];
        SCOPED_TRACE(id);
        const KeyedPattern value = bundle.find_pattern(MessageKey(id));
        ASSERT_NE(value.pattern, nullptr);
        std::vector<ResolverError> errors;
        if (n % 3 == 0) {
            EXPECT_EQ(value.plain_text, std::nullopt);
            EXPECT_EQ(bundle.format_pattern(*value.pattern, &args, errors), "V of " + id);
        } else {
            EXPECT_EQ(value.plain_text, "text of " + id);
            EXPECT_EQ(bundle.format_pattern(*value.pattern, &args, errors), "text of " + id);
        }
        EXPECT_EQ(plain_text(bundle, id + ".tip"), "tip of " + id);
        ASSERT_NE(bundle.get_message(id), nullptr);
        EXPECT_EQ(bundle.get_message(id)->id, id);
        EXPECT_EQ(bundle.get_message(id + ".tip"), nullptr);
        for (const std::string& miss :
             {id + "y", id + ".", id + ".ti", id + ".tip.x", id + ".tipx", "." + id, id + ":"})
            EXPECT_FALSE(has_pattern(bundle, miss)) << miss;
    }
    for (const char* miss : {"", ".", ".tip", "c", "A", "k", "k0x", "abcd", "tip"})
        EXPECT_FALSE(has_pattern(bundle, miss));
}

TEST(BundleKeys, FirstDefinitionsAndMessagesWithoutValue) {
    FluentBundle bundle = bundle_of(
        "dup = first\n"
        "dup = second\n"
        "twice = T\n    .a = one\n    .a = two\n"
        "bare =\n    .title = Title only\n");
    const auto refused = bundle.add_resource(
        std::make_shared<const Resource>(parse_resource("twice = again\n    .b = new\nfresh = Fresh\n")));
    EXPECT_EQ(refused, std::vector<std::string>{"twice"});
    EXPECT_EQ(plain_text(bundle, "dup"), "first");
    EXPECT_EQ(plain_text(bundle, "twice"), "T");
    EXPECT_EQ(plain_text(bundle, "twice.a"), "one");
    EXPECT_FALSE(has_pattern(bundle, "twice.b"));  // the refused message brings none of its attributes
    EXPECT_EQ(plain_text(bundle, "fresh"), "Fresh");
    EXPECT_FALSE(has_pattern(bundle, "bare"));
    ASSERT_NE(bundle.get_message("bare"), nullptr);
    EXPECT_EQ(plain_text(bundle, "bare.title"), "Title only");
}

}  // namespace
}  // namespace bundle_keys_test
}  // namespace vuro::fluent
