#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pellix/model/address_forms.hpp"

namespace address_forms_test {
namespace {

TEST(AddressForms, DisplayAddress) {
    struct Case {
        const char* input;
        bool full;
        const char* expected;
    };
    const Case cases[] = {
        {"https://www.example.com/", true, "https://www.example.com"},
        {"HTTP://Example.com", true, "http://example.com"},
        {"https://example.com/?", true, "https://example.com/?"},
        {"https://example.com/#", true, "https://example.com/#"},
        {"https://example.com/a/", true, "https://example.com/a/"},
        {"https://example.com/?q=1", true, "https://example.com/?q=1"},
        {"https://www.example.com/a?b#c", false, "example.com"},
        {"https://xn--bcher-kva.de/", false, "bücher.de"},
        {"https://www.xn--wgv71a119e.xn--mnchen-3ya.jp/", false, "日本語.münchen.jp"},
        {"https://xn--hxargifdar.gr/", false, "ελληνικά.gr"},
        // Labels that pass for ASCII ones, in one script or two, stay encoded.
        {"https://xn--80ak6aa92e.com/", false, "xn--80ak6aa92e.com"},
        {"https://xn--pple-43d.com/", false, "xn--pple-43d.com"},
        {"https://xn--80aa0cbo65f.xn--bcher-kva.de/", false, "xn--80aa0cbo65f.bücher.de"},
        {"http://example.com:8080/x", false, "example.com:8080"},
        {"https://example.com:443/x", false, "example.com"},
        {"http://[::1]:81/", false, "[::1]:81"},
        {"about:blank", true, "about:blank"},
        {"file:///tmp/a%20b", false, "file:///tmp/a%20b"},
        {"not an address", false, "not an address"},
        {" https://a.com", true, "https://a.com"},
        // A password typed into an address is not shown back.
        {"http://ann:secret@example.com/p", true, "http://example.com/p"},
        {"http://ann@example.com:8080/", false, "example.com:8080"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pellix::addr_display_address(c.input, c.full), c.expected) << c.input << " full=" << c.full;
    }
}

TEST(AddressForms, EditableAddress) {
    EXPECT_EQ(pellix::addr_editable_address("about:blank"), "");
    EXPECT_EQ(pellix::addr_editable_address("https://example.com/caf%C3%A9"), "https://example.com/café");
    EXPECT_EQ(pellix::addr_editable_address("https://example.com/a%20b"), "https://example.com/a%20b");
    EXPECT_EQ(pellix::addr_editable_address("https://example.com/%C2%85"), "https://example.com/%C2%85");
    EXPECT_EQ(pellix::addr_editable_address("https://example.com/%FF"), "https://example.com/%FF");
    EXPECT_EQ(pellix::addr_editable_address("HTTPS://EXAMPLE.COM"), "https://example.com/");
    EXPECT_EQ(pellix::addr_editable_address("mailto:a%40b"), "mailto:a%40b");
    EXPECT_EQ(pellix::addr_editable_address("https://ann:s%20cret@example.com/caf%C3%A9"), "https://example.com/café");
    EXPECT_EQ(pellix::addr_editable_address("what ever"), "what ever");
}

TEST(AddressForms, PageAndSiteKeys) {
    EXPECT_EQ(pellix::addr_page_key_url("https://example.com/a#one"),
              pellix::addr_page_key_url("https://example.com/a#two"));
    EXPECT_EQ(pellix::addr_page_key_url("https://example.com/a#one"), "https://example.com/a");
    EXPECT_EQ(pellix::addr_page_key_url("file:///tmp/x#y"), "file:///tmp/x");
    EXPECT_EQ(pellix::addr_page_key_url("data:text/plain,x"), std::nullopt);
    EXPECT_EQ(pellix::addr_page_key_url("about:blank"), std::nullopt);
    EXPECT_EQ(pellix::addr_page_key_url("nonsense"), std::nullopt);

    EXPECT_EQ(pellix::addr_site_key("https://www.Example.com/x"), "example.com");
    EXPECT_EQ(pellix::addr_site_key("http://EXAMPLE.com:8080/"), "example.com");
    EXPECT_EQ(pellix::addr_site_key("http://www./"), "");
    EXPECT_EQ(pellix::addr_site_key("https://bücher.de/"), "xn--bcher-kva.de");
    EXPECT_EQ(pellix::addr_site_key("http://[::1]/"), "[::1]");
    EXPECT_EQ(pellix::addr_site_key("mailto:a@b.c"), std::nullopt);
    EXPECT_EQ(pellix::addr_site_key("file:///tmp/x"), std::nullopt);

    EXPECT_EQ(pellix::addr_strip_scheme_and_www("https://www.a.com/x"), "a.com/x");
    EXPECT_EQ(pellix::addr_strip_scheme_and_www("www.a.com"), "a.com");
    EXPECT_EQ(pellix::addr_strip_scheme_and_www("WWW.a.com"), "WWW.a.com");
    EXPECT_EQ(pellix::addr_strip_scheme_and_www("x://www."), "");
}

TEST(AddressForms, SchemeSets) {
    EXPECT_TRUE(pellix::addr_is_secure_scheme("https://a.com"));
    EXPECT_TRUE(pellix::addr_is_secure_scheme("about:blank"));
    EXPECT_TRUE(pellix::addr_is_secure_scheme("data:,x"));
    EXPECT_FALSE(pellix::addr_is_secure_scheme("http://a.com"));
    EXPECT_FALSE(pellix::addr_is_secure_scheme("file:///x"));
    EXPECT_FALSE(pellix::addr_is_secure_scheme("https://"));

    EXPECT_TRUE(pellix::addr_is_external_scheme("mailto:a@b.c"));
    EXPECT_TRUE(pellix::addr_is_external_scheme("ITMS-APPS://x"));
    EXPECT_FALSE(pellix::addr_is_external_scheme("geo:1,2"));
    EXPECT_FALSE(pellix::addr_is_external_scheme("market://x"));

    EXPECT_TRUE(pellix::addr_is_app_link_scheme("mailto:a@b.c"));
    EXPECT_TRUE(pellix::addr_is_app_link_scheme("GEO:1,2"));
    EXPECT_TRUE(pellix::addr_is_app_link_scheme("market:"));
    EXPECT_TRUE(pellix::addr_is_app_link_scheme("facetime-audio:x"));
    EXPECT_TRUE(pellix::addr_is_app_link_scheme("itms-appss:x y"));
    EXPECT_FALSE(pellix::addr_is_app_link_scheme(":x"));
    EXPECT_FALSE(pellix::addr_is_app_link_scheme("geo"));
    EXPECT_FALSE(pellix::addr_is_app_link_scheme("https://a.com"));
}

TEST(AddressForms, LocalHostsAndHttpsUpgrade) {
    for (const char* host : {"", "intranet", "LOCALHOST", "a.localhost", "printer.local", "10.0.0.1", "[::1]"}) {
        EXPECT_TRUE(pellix::addr_is_local_host(host)) << host;
    }
    for (const char* host : {"example.md", "local.com", "1.2.3.4.5"})
        EXPECT_FALSE(pellix::addr_is_local_host(host)) << host;

    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"http://example.com/a?b#c", "https://example.com/a?b#c"},
        {"http://example.com:80/", "https://example.com/"},
        {"http://example.com:8080/", "http://example.com:8080/"},
        {"http://10.0.0.1/", "http://10.0.0.1/"},
        {"http://[::1]/", "http://[::1]/"},
        {"http://intranet/", "http://intranet/"},
        {"http://printer.local/", "http://printer.local/"},
        {"https://example.com/", "https://example.com/"},
        {"ftp://example.com/", "ftp://example.com/"},
        {"HTTP://not parsed:99999", "HTTP://not parsed:99999"},
    };
    for (const Case& c : cases) EXPECT_EQ(pellix::addr_upgrade_to_https(c.input), c.expected) << c.input;
}

TEST(AddressForms, SiteHueAndInitial) {
    EXPECT_EQ(pellix::addr_site_hue("about:blank"), 61);
    EXPECT_EQ(pellix::addr_site_hue("http://www./"), 61);
    EXPECT_EQ(pellix::addr_site_hue("https://abc/"), 251);
    EXPECT_EQ(pellix::addr_site_hue("https://www.abc/x"), 251);
    for (const char* site : {"https://a.com", "https://b.org", "https://zzz.net", "https://x"}) {
        EXPECT_LT(pellix::addr_site_hue(site), 360);
    }

    EXPECT_EQ(pellix::addr_site_initial("https://9gag.com/"), "9");
    EXPECT_EQ(pellix::addr_site_initial("https://www.example.com/"), "E");
    EXPECT_EQ(pellix::addr_site_initial("https://xn--bcher-kva.de/"), "B");
    EXPECT_EQ(pellix::addr_site_initial("https://ßa.de/"), "SS");
    EXPECT_EQ(pellix::addr_site_initial("https://éa.de/"), "É");
    EXPECT_EQ(pellix::addr_site_initial("about:blank"), "•");
    EXPECT_EQ(pellix::addr_site_initial("http://www./"), "•");
}

}  // namespace
}  // namespace address_forms_test
