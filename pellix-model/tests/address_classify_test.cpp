#include <gtest/gtest.h>

#include <string>

#include "pellix/model/address_classify.hpp"

namespace address_classify_test {
namespace {

using pellix::TypedAddress;
using Kind = TypedAddress::Kind;

TypedAddress url(std::string text) { return TypedAddress::url(std::move(text)); }
TypedAddress search(std::string text) { return TypedAddress::search(std::move(text)); }

TEST(AddressClassify, TypedTextClassifiesAsUrlSearchOrEmpty) {
    struct Case {
        const char* input;
        TypedAddress expected;
    };
    const Case cases[] = {
        // Blank and forced searches.
        {"", TypedAddress::empty()},
        {"   ", TypedAddress::empty()},
        {"\u3000\t\u00a0", TypedAddress::empty()},
        {"?", TypedAddress::empty()},
        {"?   ", TypedAddress::empty()},
        {"? example.com ", search("example.com")},
        {"?two words", search("two words")},
        // Single words: search, unless a path or a port follows.
        {"pellix", search("pellix")},
        {"pellix/", url("http://pellix/")},
        {"pellix:8080", url("http://pellix:8080/")},
        {"pellix:+80", search("pellix:+80")},
        {"pellix:65536", search("pellix:65536")},
        {"pellix:", search("pellix:")},
        {"-pellix/", search("-pellix/")},
        // Local names.
        {"localhost", url("http://localhost/")},
        {"LocalHost:3000/x", url("http://localhost:3000/x")},
        {"dev.localhost", url("http://dev.localhost/")},
        // IP literals.
        {"192.168.0.1", url("http://192.168.0.1/")},
        {"10.0.0.1:8080/a?b", url("http://10.0.0.1:8080/a?b")},
        {"1.2.3.4.5", search("1.2.3.4.5")},
        {"1.2.3.256", search("1.2.3.256")},
        {"[::1]", url("http://[::1]/")},
        {"[::1]:8080/x", url("http://[::1]:8080/x")},
        {"[nonsense]", search("[nonsense]")},
        {"[::1", search("[::1")},
        {"[::1]x", search("[::1]x")},
        // Dotted names and the top-level-domain tables.
        {"example.com", url("https://example.com/")},
        {"Example.COM/Path", url("https://example.com/Path")},
        {"news.md", url("https://news.md/")},
        {"notes.txt", search("notes.txt")},
        {"example.com:8443/x", url("https://example.com:8443/x")},
        {"notes.txt:8080", search("notes.txt:8080")},
        {"site.xn--p1ai", url("https://site.xn--p1ai/")},
        {"пример.рф", url("https://xn--e1afmkfd.xn--p1ai/")},
        {"foo.test", url("https://foo.test/")},
        {"a..com", search("a..com")},
        // User parts: a password makes it an address, an e-mail address searches.
        {"user:pw@example.com", url("https://user:pw@example.com/")},
        {"someone@example.com", search("someone@example.com")},
        {":pw@example.com", search(":pw@example.com")},
        {"user:pw@", search("user:pw@")},
        // White space and schemes.
        {"two words", search("two words")},
        {"https://example.com/a b", url("https://example.com/a%20b")},
        {"https://exa mple.com/a", search("https://exa mple.com/a")},
        {"http: x", search("http: x")},
        {"data:text/plain,a b", url("data:text/plain,a b")},
        {"about:blank", url("about:blank")},
        {"mailto:someone@example.com", url("mailto:someone@example.com")},
        {"view-source:https://example.com", url("view-source:https://example.com")},
        {"HTTPS://EXAMPLE.COM", url("https://example.com/")},
        {"ftp://example.com", search("ftp://example.com")},
        {"https://", search("https://")},
        {"tel:123", url("http://tel:123/")},
        {"tel:99999", search("tel:99999")},
        {"tel:+1-555", url("tel:+1-555")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pellix::addr_classify_input(c.input), c.expected) << "input: " << c.input;
    }
}

TEST(AddressClassify, UrlFromInputKeepsOnlyAddresses) {
    EXPECT_EQ(pellix::addr_url_from_input(" example.org "), "https://example.org/");
    EXPECT_EQ(pellix::addr_url_from_input("just words"), std::nullopt);
    EXPECT_EQ(pellix::addr_url_from_input(""), std::nullopt);
}

TEST(AddressClassify, TopLevelDomainTables) {
    EXPECT_EQ(pellix::addr_country_code_tlds().size(), 246u);
    EXPECT_EQ(pellix::addr_generic_tlds().size(), 196u);
    struct Case {
        const char* host;
        bool known;
    };
    const Case cases[] = {
        {"example.com", true}, {"example.com.", true}, {"md", true},        {"a.tv", true},
        {"a.zw", true},        {"a.zone", true},       {"a.example", true}, {"a.invalid", true},
        {"a.txt", false},      {"a.COM", false},       {"a.c0m", false},    {"a.xn--p1ai", true},
        {"a.xn--", true},      {"a.xn-", false},       {"a.рф", true},      {"a.", false},
    };
    for (const Case& c : cases) EXPECT_EQ(pellix::addr_tld_known(c.host), c.known) << c.host;
}

TEST(AddressClassify, HostTests) {
    EXPECT_TRUE(pellix::addr_is_ip_host("0.0.0.0"));
    EXPECT_TRUE(pellix::addr_is_ip_host("+1.02.003.255"));
    EXPECT_TRUE(pellix::addr_is_ip_host("[2001:db8::1]"));
    EXPECT_FALSE(pellix::addr_is_ip_host("1.2.3"));
    EXPECT_FALSE(pellix::addr_is_ip_host("1.2.3.+"));
    EXPECT_FALSE(pellix::addr_is_ip_host("1.2.3.4."));
    EXPECT_FALSE(pellix::addr_is_ip_host("[zz]"));

    EXPECT_TRUE(pellix::addr_is_host_label("a"));
    EXPECT_TRUE(pellix::addr_is_host_label("under_score-9"));
    EXPECT_TRUE(pellix::addr_is_host_label("bücher"));
    EXPECT_TRUE(pellix::addr_is_host_label("\u0663\u2167"));  // Nd and Nl digits
    EXPECT_TRUE(pellix::addr_is_host_label(std::string(63, 'a')));
    EXPECT_FALSE(pellix::addr_is_host_label(std::string(64, 'a')));
    EXPECT_FALSE(pellix::addr_is_host_label(""));
    EXPECT_FALSE(pellix::addr_is_host_label("-a"));
    EXPECT_FALSE(pellix::addr_is_host_label("a-"));
    EXPECT_FALSE(pellix::addr_is_host_label("a%b"));
    EXPECT_FALSE(pellix::addr_is_host_label("a\xff"));

    EXPECT_TRUE(pellix::addr_is_host_name("a.b.c."));
    EXPECT_FALSE(pellix::addr_is_host_name("a..b"));
    EXPECT_FALSE(pellix::addr_is_host_name("."));
}

}  // namespace
}  // namespace address_classify_test
