// The library's functions beyond the Standard's own test data: record
// fields, scheme refusal, origins, IDNA to Unicode, form encoding, percent
// coding, file paths and public suffixes.
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "url_internal.hpp"
#include "vuro/url/file_path.hpp"
#include "vuro/url/form_urlencoded.hpp"
#include "vuro/url/idna.hpp"
#include "vuro/url/percent_encoding.hpp"
#include "vuro/url/public_suffix.hpp"
#include "vuro/url/url.hpp"

namespace vuro::url {
namespace api_test {
namespace {

// Checks the library's calls against literal results, except for one test that compares
// `Url::parse` with `detail::parse_full`. Most tests obtain their URLs from `must_parse`, which
// records a non-fatal failure for text that does not parse and returns about:blank, so the test
// can carry on without an empty optional. No state passes between tests. The table tests stream
// the case's input into most failure messages, so one bad row is named and the rows after it still
// run.
Url must_parse(std::string_view text) {
    auto url = Url::parse(text);
    EXPECT_TRUE(url.has_value()) << text;
    return url ? *url : *Url::parse("about:blank");
}

TEST(UrlRecord, NullAndEmptyComponentsAreDistinct) {
    const Url bare = must_parse("https://example.com/a");
    EXPECT_FALSE(bare.query().has_value());
    EXPECT_FALSE(bare.fragment().has_value());
    // "?#" makes both components present but empty. `search()` and `hash()` still give "", so the
    // optionals are what show that the delimiters were there.
    const Url empty = must_parse("https://example.com/a?#");
    EXPECT_EQ(empty.query(), std::optional<std::string_view>(""));
    EXPECT_EQ(empty.fragment(), std::optional<std::string_view>(""));
    EXPECT_EQ(empty.search(), "");
    EXPECT_EQ(empty.hash(), "");
    EXPECT_EQ(empty.href_without_fragment(), "https://example.com/a?");
}

TEST(UrlRecord, HostKindsPortsAndPaths) {
    struct Case {
        const char* input;
        HostKind kind;
        std::optional<std::uint16_t> port;
        bool opaque_path;
    };
    const Case cases[] = {
        {"http://example.com:8080/", HostKind::domain, 8080, false},
        {"http://0x7f.1/", HostKind::ipv4, std::nullopt, false},
        {"http://[::1]:443/", HostKind::ipv6, 443, false},
        {"https://[::1]:443/", HostKind::ipv6, std::nullopt, false},
        {"sc://opaque%20host/", HostKind::opaque, std::nullopt, false},
        {"file:///etc/hosts", HostKind::empty, std::nullopt, false},
        {"sc:/a/b", HostKind::none, std::nullopt, false},
        {"mailto:someone@example.com", HostKind::none, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const Url url = must_parse(c.input);
        EXPECT_EQ(url.host_kind(), c.kind) << c.input;
        EXPECT_EQ(url.port_number(), c.port) << c.input;
        EXPECT_EQ(url.has_opaque_path(), c.opaque_path) << c.input;
    }
    // 0x7f is 127, and the last part of a short IPv4 address fills all the remaining bytes, so 1
    // becomes 0.0.1.
    EXPECT_EQ(must_parse("http://0x7f.1/").hostname(), "127.0.0.1");
}

TEST(UrlRecord, InvalidUtf8ReadsAsReplacementCharacter) {
    // The lone 0xFF and the 0xC3 cut off by the end of input each become U+FFFD, encoded as
    // %EF%BF%BD. A host may not contain that character, so the same byte there makes the parse
    // fail.
    EXPECT_EQ(must_parse("http://x/\xFF?\xC3").href(), "http://x/%EF%BF%BD?%EF%BF%BD");
    EXPECT_FALSE(Url::parse("http://\xFF/").has_value());
}

TEST(UrlRecord, StringBaseMustParse) {
    EXPECT_FALSE(Url::parse("a", std::string_view("not a base")).has_value());
    // The empty segment after "/a/b/" is dropped first, then ".." removes "b", which leaves "/a"
    // for "c" to follow.
    EXPECT_EQ(Url::parse("../c", std::string_view("http://h/a/b/"))->href(), "http://h/a/c");
}

// The parser reads sixteen bytes at a time with a short last block: every
// offset of a byte that matters, on either side of a block's edge, must give
// what the byte gives anywhere else.
TEST(UrlRecord, SpecialBytesCountAtEveryOffset) {
    // Offsets up to 40 cover two whole blocks and half of a third; `m` then shifts the bytes after
    // the tested one across a further edge.
    for (std::size_t k = 0; k <= 40; ++k) {
        const std::string a(k, 'a');
        for (std::size_t m = 0; m <= 20; ++m) {
            const std::string b(m, 'b');
            // With both lengths 0 the path is "///../c": ".." removes only the second empty
            // segment, which gives "//c".
            EXPECT_EQ(must_parse("http://h/" + a + "/" + b + "/../c").pathname(), "/" + a + "/c") << k << ' ' << m;
            EXPECT_EQ(must_parse("http://h/" + a + "\"" + b).pathname(), "/" + a + "%22" + b) << k << ' ' << m;
            // A dot inside a segment, or at its start as in ".x", must not be taken for a dot
            // segment.
            EXPECT_EQ(must_parse("http://h/" + a + "/" + b + ".x").pathname(), "/" + a + "/" + b + ".x");
        }
        // The "h" keeps the host from being empty at `k` = 0, while `k` moves the ":" and the "/"
        // that end the host and the port.
        const Url credentials = must_parse("http://u@" + a + "h.com:81/p");
        EXPECT_EQ(credentials.hostname(), a + "h.com") << k;
        EXPECT_EQ(credentials.port(), "81") << k;
        EXPECT_EQ(must_parse("http://h/?" + a + "\"#f").query(), a + "%22") << k;
    }
}

// Plain http(s) addresses are copied whole instead of parsed part by part:
// every component must come out as the full parser gives it, for addresses
// near the plain shape (capitals, numbers, dot segments, bytes to encode,
// ports, credentials) at every length around the sixteen-byte blocks.
TEST(UrlRecord, PlainAddressesParseAsInFull) {
    auto same = [](const std::string& input) {
        const auto quick = Url::parse(input);
        const auto full = detail::parse_full(input, nullptr);
        // A fatal assertion leaves only this lambda, so the loops below go on with their next
        // input. It also guards the dereferences: past it either both results hold a URL or both
        // are empty, and two failures count as agreement.
        ASSERT_EQ(quick.has_value(), full.has_value()) << input;
        if (!quick) return;
        EXPECT_EQ(quick->href(), full->href()) << input;
        EXPECT_EQ(quick->protocol(), full->protocol()) << input;
        EXPECT_EQ(quick->username(), full->username()) << input;
        EXPECT_EQ(quick->password(), full->password()) << input;
        EXPECT_EQ(quick->host(), full->host()) << input;
        EXPECT_EQ(quick->hostname(), full->hostname()) << input;
        EXPECT_EQ(quick->host_kind(), full->host_kind()) << input;
        EXPECT_EQ(quick->port_number(), full->port_number()) << input;
        EXPECT_EQ(quick->pathname(), full->pathname()) << input;
        EXPECT_EQ(quick->query(), full->query()) << input;
        EXPECT_EQ(quick->fragment(), full->fragment()) << input;
        EXPECT_EQ(quick->is_special(), full->is_special()) << input;
    };
    // Some rows need more than a copy: a last label such as "0x1f" makes the host an IPv4
    // candidate, "%2e" counts as a dot, a backslash counts as a slash, port 80 is dropped for
    // http, and the slashes after "https:" may be missing or too many.
    for (const char* input :
         {"https://a.com",      "http://a.com?x",         "https://a.com#f",        "https://Ex.COM/P?Q#R",
          "https://1.2.3.4/",   "https://a.0x1f/",        "https://a.b./x",         "https://a..b/",
          "https://./",         "https://a.com/./x",      "https://a.com/x/%2e/y",  "https://a.com/x/%2E%2e",
          "https://a.com/.x",   "https://a.com/x.y/z%41", "https://a.com/?a#b?c#d", "https://a.com/p?q'",
          "http://a.com:80/",   "https://u:p@a.com/",     "https://a.com\\x",       "https:///a.com/",
          "https://xn--a.com/", "https://a!b$c.com/",     "HTTPS://a.com/",         "https:a.com/"}) {
        same(input);
    }
    for (std::size_t k = 0; k <= 40; ++k) {
        const std::string a(k, 'a');
        // Each tail is tried at the end of the path, then with more text after it, then straight
        // after a host of growing length. In the last form a tail such as "\"" falls inside the
        // host.
        for (const char* tail : {"/./x", "/../x", "/%2e/x", "/.", "/%2E", "\"", "?'", "#`", "/x.y"}) {
            same("https://h.com/" + a + tail);
            same("https://h.com/" + a + tail + "/" + std::string(20, 'b'));
            same("http://" + a + "h.com" + tail);
        }
    }
    // Order matters: host characters are drawn from the first seven entries only. "2e" is one
    // entry so that "%" followed by it often forms an encoded dot.
    const std::string alphabet[] = {"a", "z",  "Q", "0", "9",  "-", ".",  "/",        "?",  "#",
                                    "%", "2e", ":", "@", "\\", " ", "\"", "'",        "^",  "`",
                                    "{", "|",  "<", "~", "=",  "&", "\t", "\xC3\xA9", "[1]"};
    // The fixed seed yields the same 20000 inputs on each run, so a failure can be reproduced.
    std::mt19937 random(53);
    for (int round = 0; round < 20000; ++round) {
        std::string input = random() % 4 == 0 ? "http://" : "https://";
        const std::size_t host = random() % 12, rest = random() % 40;
        for (std::size_t i = 0; i < host; ++i) input += random() % 3 != 0 ? "a" : alphabet[random() % 7];
        // One input in eight gets no slash here, so the random rest runs straight on from the
        // host.
        if (random() % 8 != 0) input += "/";
        for (std::size_t i = 0; i < rest; ++i)
            input += random() % 2 != 0 ? "b" : alphabet[random() % std::size(alphabet)];
        // The cast matters where `char` is signed: 0xA9, the end of "\xC3\xA9", would be negative
        // and be cut off. The scheme prefix stops the loop before the string can become empty.
        while (static_cast<unsigned char>(input.back()) <= 0x20)
            input.pop_back();  // the full parser's input is trimmed
        same(input);
    }
}

TEST(UrlScheme, ChangesOnlyWithinTheSameKind) {
    struct Case {
        const char* from;
        const char* scheme;
        bool accepted;
        const char* href;
    };
    // Port 443 is kept under http and disappears once the scheme is https, whose default it is. A
    // refused change must leave the URL as it was, so those rows repeat `from` as `href`.
    const Case cases[] = {
        {"http://example.com:443/", "https", true, "https://example.com/"},
        {"http://example.com/", "HTTPS:", true, "https://example.com/"},
        {"http://example.com/", "mailto", false, "http://example.com/"},
        {"mailto:a@b", "http", false, "mailto:a@b"},
        {"http://u@example.com/", "file", false, "http://u@example.com/"},
        {"file:///x", "http", false, "file:///x"},
        {"http://example.com/", "1http", false, "http://example.com/"},
        {"sc:x", "other", true, "other:x"},
    };
    for (const auto& c : cases) {
        Url url = must_parse(c.from);
        EXPECT_EQ(url.set_scheme(c.scheme), c.accepted) << c.from << " -> " << c.scheme;
        EXPECT_EQ(url.href(), c.href);
    }
}

TEST(UrlOrigin, TuplesCompareByValueOpaqueOnlyWithThemselves) {
    EXPECT_EQ(must_parse("https://a.example:443/x").origin(), must_parse("https://a.example/y").origin());
    EXPECT_FALSE(must_parse("https://a.example/").origin() == must_parse("http://a.example/").origin());
    // Two opaque origins are unequal even when parsed from the same text; only the same origin
    // compares equal to itself.
    const Origin opaque = must_parse("data:text/plain,x").origin();
    EXPECT_TRUE(opaque.is_opaque());
    EXPECT_EQ(opaque.ascii_serialization(), "null");
    EXPECT_EQ(opaque, opaque);
    EXPECT_FALSE(opaque == must_parse("data:text/plain,x").origin());
    // A blob URL takes its origin from the URL in its path, and an inner data URL gives an opaque
    // one.
    EXPECT_EQ(must_parse("blob:https://a.example:8443/uuid").origin().ascii_serialization(), "https://a.example:8443");
    EXPECT_TRUE(must_parse("blob:data:x").origin().is_opaque());
}

TEST(Idna, ToUnicodeToleratesErrors) {
    // The literal is split because "c" is a hex digit and would otherwise be read as part of the
    // "\xBC" escape.
    EXPECT_EQ(domain_to_unicode("xn--bcher-kva.de"),
              "b\xC3\xBC"
              "cher.de");
    EXPECT_EQ(domain_to_unicode("www.example.com"), "www.example.com");
    EXPECT_FALSE(domain_to_unicode("xn--a.example").empty());
    EXPECT_EQ(domain_to_ascii("B\xC3\xBC"
                              "cher.DE"),
              "xn--bcher-kva.de");
    EXPECT_FALSE(domain_to_ascii("a b.example").has_value());
}

TEST(Idna, StrictModeChecksHyphensAndLengths) {
    EXPECT_EQ(domain_to_ascii("-x.example"), "-x.example");
    EXPECT_FALSE(domain_to_ascii("-x.example", true).has_value());
    // A label may have at most 63 characters, so 64 is the shortest that must be refused.
    EXPECT_FALSE(domain_to_ascii(std::string(64, 'a') + ".example", true).has_value());
    EXPECT_EQ(domain_to_ascii("Example.COM", true), "example.com");
}

TEST(FormUrlencoded, ParsesPairsTheStandardWay) {
    // Empty pieces between "&" are skipped, the first "=" splits name from value, "+" becomes a
    // space, "%zz" stays as written and the invalid byte 0xFF becomes U+FFFD.
    const std::vector<FormPair> want = {
        {"a", "b"}, {"c", "d=e"}, {"f", ""}, {"g h", "A%zz"}, {"\xEF\xBF\xBD", "1"}, {"", "x"},
    };
    EXPECT_EQ(form_urlencoded_parse("a=b&&c=d=e&f&g+h=%41%zz&%FF=1&=x&"), want);
}

TEST(FormUrlencoded, SerializesBytesAndPairs) {
    EXPECT_EQ(form_urlencoded_serialize_bytes(" *-._~!\xC3\xA9&="), "+*-._%7E%21%C3%A9%26%3D");
    const std::vector<FormPair> pairs = {{"q", "a b"}, {"x&y", "1=2"}};
    EXPECT_EQ(form_urlencoded_serialize(pairs), "q=a+b&x%26y=1%3D2");
    EXPECT_EQ(form_urlencoded_parse(form_urlencoded_serialize(pairs)), pairs);
}

TEST(PercentCoding, DecodesOnlyCompleteEscapes) {
    // "%4a" shows that lowercase hex digits count; in "%4%" the second digit is missing, so those
    // bytes stay.
    EXPECT_EQ(percent_decode("%41%4a%zz%4%"), "AJ%zz%4%");
    EXPECT_EQ(percent_decode("%00"), std::string(1, '\0'));
    EXPECT_EQ(percent_encode("a b/c?d", EncodeSet::component), "a%20b%2Fc%3Fd");
    EXPECT_EQ(percent_encode("a b/c?d", EncodeSet::path), "a%20b/c%3Fd");
}

TEST(FilePath, RoundTripsAbsolutePaths) {
    // Left unencoded, "%", "#" and "?" would change meaning in the URL, "|" could form a drive
    // letter and the backslash would become a slash.
    const char* paths[] = {"/", "/tmp/a b/c%d#e?f", "/C|/x", "/a\\b", "/\xC3\xA9t\xC3\xA9"};
    for (const char* path : paths) {
        const auto url = file_url_from_path(path);
        ASSERT_TRUE(url.has_value()) << path;
        EXPECT_EQ(path_from_file_url(*url), std::optional<std::string>(path)) << url->href();
    }
    EXPECT_EQ(file_url_from_path("/tmp/a b")->href(), "file:///tmp/a%20b");
}

TEST(FilePath, RefusesWhatIsNotALocalAbsolutePath) {
    EXPECT_FALSE(file_url_from_path("relative/x").has_value());
    EXPECT_FALSE(file_url_from_path("").has_value());
    // The explicit length keeps the NUL and the "b" in the string; without it the path would be
    // just "/a".
    EXPECT_FALSE(file_url_from_path(std::string("/a\0b", 4)).has_value());
    EXPECT_FALSE(path_from_file_url(must_parse("http://h/x")).has_value());
    EXPECT_FALSE(path_from_file_url(must_parse("file://server/share/x")).has_value());
    // Decoding "%2F" would add a separator that the URL's segments do not have.
    EXPECT_FALSE(path_from_file_url(must_parse("file:///a%2Fb")).has_value());
    EXPECT_FALSE(path_from_file_url(must_parse("file:///a%00b")).has_value());
    EXPECT_EQ(path_from_file_url(must_parse("file://localhost/etc/hosts")), "/etc/hosts");
}

TEST(PublicSuffix, RegistrableDomainsAndSuffixes) {
    struct Case {
        const char* host;
        std::optional<std::string> suffix;
        bool is_suffix;
        std::optional<std::string> registrable;
    };
    // The registrable domain is the suffix plus one label, so a host that is itself a suffix has
    // none. An unlisted last label serves as the suffix, and a trailing dot is kept in both
    // answers.
    const Case cases[] = {
        {"www.example.co.uk", "co.uk", false, "example.co.uk"},
        {"co.uk", "co.uk", true, std::nullopt},
        {"com", "com", true, std::nullopt},
        {"a.b.github.io", "github.io", false, "b.github.io"},
        {"foo.unknowntld", "unknowntld", false, "foo.unknowntld"},
        {"example.com.", "com.", false, "example.com."},
        {"xn--85x722f.xn--55qx5d.cn", "xn--55qx5d.cn", false, "xn--85x722f.xn--55qx5d.cn"},
        {"127.0.0.1", std::nullopt, false, std::nullopt},
        {"[::1]", std::nullopt, false, std::nullopt},
        {"", std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(public_suffix(c.host), c.suffix) << c.host;
        EXPECT_EQ(is_public_suffix(c.host), c.is_suffix) << c.host;
        EXPECT_EQ(registrable_domain(c.host), c.registrable) << c.host;
    }
}

}  // namespace
}  // namespace api_test
}  // namespace vuro::url
