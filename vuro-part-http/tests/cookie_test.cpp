/*
 * Tests cookies from the Set-Cookie value to the file on disk. The first tests pin down date
 * parsing, attribute rules, expiry, matching and selection as plain functions at a fixed time. The
 * jar tests then build on those rules: replacing, deleting, protecting Secure cookies and keeping
 * to the size limits. The last ones write cookies to a file, open a second jar on it and check
 * what comes back, including for damaged lines and unreadable files.
 */
#include "vuro/http/cookie.hpp"
#include "vuro/testing/support.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "vuro/base/file.hpp"
#include "vuro/http/cookie_jar.hpp"
#include "vuro/http/http_date.hpp"

namespace vuro::http {
namespace cookie_test {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// A fixed present, noon UTC on 1 March 2024, lets expiry times be compared exactly.
const CookieTime kNow = time_point_cast<CookieTicks>(sys_days(2024y / 3 / 1) + 12h);

CookieTime at(sys_seconds t) { return time_point_cast<CookieTicks>(t); }

// The URL result is dereferenced unchecked, so callers must pass a valid URL.
std::optional<Cookie> parse(std::string_view url, std::string_view header) {
    return cookie_parse(*url::Url::parse(url), header, kNow);
}

Cookie cookie(std::string domain, std::string path, bool host_only = true) {
    Cookie c;
    c.name = "n";
    c.value = "v";
    c.domain = std::move(domain);
    c.path = std::move(path);
    c.host_only = host_only;
    return c;
}

TEST(HttpDate, ReadsTheThreeFormsExactly) {
    const sys_seconds nov6 = sys_days(1994y / 11 / 6) + 8h + 49min + 37s;
    struct Case {
        const char* text;
        std::optional<sys_seconds> expected;
    };
    // Two-digit years are placed in a century: 94 becomes 1994 and 30 becomes 2030. The weekday
    // must be a correctly spelled name but is not compared with the date, since 1 January 2030 is
    // a Tuesday and Thursday is accepted. The day needs two digits in the first form, the zone
    // must be GMT, and a trailing space is enough to refuse the text.
    const Case cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", nov6},
        {"Sunday, 06-Nov-94 08:49:37 GMT", nov6},
        {"Sun Nov  6 08:49:37 1994", nov6},
        {"Thursday, 01-Jan-30 00:00:00 GMT", sys_days(2030y / 1 / 1)},
        {"Thu, 01 Jan 1970 00:00:00 GMT", sys_seconds{}},
        {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
        {"sun, 06 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 31 Feb 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 GMT ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_http_date(c.text), c.expected) << c.text;
}

TEST(CookieParse, AppliesHostDomainPathAndSecureRules) {
    // The URL matters as much as the header: it gives the host, the default path and whether
    // Secure may be set.
    struct Case {
        const char* url;
        std::string_view header;
        std::optional<Cookie> expected;
    };
    // Fills the fields by position: the nullopt is the expiry and the last 0 is the sequence
    // number, so these cases cover session cookies only.
    auto made = [](std::string domain, std::string path, bool host_only, bool secure = false, bool http_only = false) {
        Cookie c{"a", "b", std::move(domain), std::move(path), std::nullopt, secure, http_only, host_only, 0};
        return std::optional<Cookie>(c);
    };
    // One leading dot of Domain is dropped, two are refused, and the last of several Domain or
    // Path attributes counts. An empty or relative Path falls back to the URL's folder: /docs/page
    // gives /docs and /page gives /. A public suffix such as com is refused as Domain unless it is
    // the host itself, and then the cookie is host-only. An IP address matches only as a whole.
    // Secure needs https or wss, and secure=no still turns it on.
    const Case cases[] = {
        {"http://shop.site.test/x/y", "a=b; Domain=.site.test", made("site.test", "/x", false)},
        {"http://shop.site.test/x/y", "a=b; domain=SITE.test; path=/p", made("site.test", "/p", false)},
        {"http://shop.site.test/x/y", "a=b; domain=..SITE.test; path=/p", std::nullopt},
        {"http://shop.site.test/x/y", "a=b; domain=...site.test", std::nullopt},
        {"http://shop.site.test/x/y", "a=b; domain=..site.test; domain=site.test", made("site.test", "/x", false)},
        {"http://h.test/docs/page", "a=b; Path=/p; Path=/q", made("h.test", "/q", true)},
        {"http://h.test/docs/page", "a=b; Path=/p; Path=", made("h.test", "/docs", true)},
        {"http://h.test/docs/page", "a=b; Path=/p; Path=rel", made("h.test", "/docs", true)},
        {"http://h.test/", "a=b", made("h.test", "/", true)},
        {"http://h.test/docs/page", "a=b", made("h.test", "/docs", true)},
        {"http://h.test/docs/", "a=b", made("h.test", "/docs", true)},
        {"http://h.test/page", " a = b ; Path=docs", made("h.test", "/", true)},
        {"http://example.com/", "a=b; Domain=com", std::nullopt},
        {"http://example.com/", "a=b; Domain=com.", std::nullopt},
        {"http://example.com/", "a=b; Domain=example.com", made("example.com", "/", false)},
        {"http://co.uk/", "a=b; Domain=co.uk", made("co.uk", "/", true)},  // a suffix's host sets only its own
        {"http://co.uk./", "a=b; Domain=co.uk.", made("co.uk.", "/", true)},
        {"http://a.site.test/", "a=b; Domain=test", std::nullopt},
        {"http://notshop.test/", "a=b; Domain=shop.test", std::nullopt},
        {"http://127.0.0.1/", "a=b; Domain=0.0.1", std::nullopt},
        {"http://127.0.0.1/", "a=b; Domain=127.0.0.1", made("127.0.0.1", "/", false)},
        {"http://h.test/", "a=b; Secure", std::nullopt},
        {"wss://h.test/", "a=b; Secure", made("h.test", "/", true, true)},
        {"https://h.test/", "a=b; secure=no; HttpOnly; SameSite=Strict; Priority=High",
         made("h.test", "/", true, true, true)},
        {"http://h.test/", "=b", std::nullopt},
        {"http://h.test/", "a", std::nullopt},
        {"http://h.test/", " =b", std::nullopt},
        {"http://h.test/", "a=b\r\nX: y", std::nullopt},
        {"http://h.test/", std::string_view("a=b\0c", 5), std::nullopt},
        {"http://h.test/", "a=b\x01c", std::nullopt},
        {"http://h.test/", "a=b\x7f", std::nullopt},
        {"http://h.test/", "a\tx=b", std::nullopt},
        // A control character voids the whole value, in an attribute too.
        {"http://h.test/docs/page", "a=b; Path=/p\x01q", std::nullopt},
        {"http://h.test/", "a=b; Domain=h.test\x7f", std::nullopt},
        {"http://h.test/docs/page", "a=b;\tPath=/p", made("h.test", "/p", true)},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.url, c.header), c.expected) << c.url << " " << c.header;
}

TEST(CookieParse, ReadsExpiryFromMaxAgeOrExpires) {
    const CookieTime oct21 = at(sys_days(2015y / 10 / 21) + 7h + 28min);
    struct Case {
        const char* header;
        std::optional<CookieTime> expires;
    };
    // A valid Max-Age beats Expires in either order, while 1e3 is not a number here and leaves the
    // decision to Expires. Zero or less becomes the epoch, which is long past. A count too large
    // to represent gives no expiry, and a bad later Expires cancels a good earlier one.
    const Case cases[] = {
        {"a=b; Max-Age=+10", kNow + 10s},
        {"a=b; Max-Age=0", CookieTime{}},
        {"a=b; Max-Age=-5", CookieTime{}},
        {"a=b; Max-Age=1e3; Expires=Wed, 21 Oct 2015 07:28:00 GMT", oct21},
        {"a=b; Max-Age=60; Expires=Wed, 21 Oct 2015 07:28:00 GMT", kNow + 60s},
        {"a=b; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Max-Age=60", kNow + 60s},
        {"a=b; Expires=Wed, 21-Oct-2015 07:28:00 GMT", oct21},
        {"a=b; Expires=tomorrow", std::nullopt},
        {"a=b; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Expires=later", std::nullopt},
        {"a=b; Max-Age=9223372036854775807", std::nullopt},
        {"a=b; Max-Age=99999999999999999999", std::nullopt},
        {"a=b; Max-Age=", std::nullopt},
        {"a=b; Max-Age=-", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<Cookie> parsed = parse("http://h.test/", c.header);
        // A bad expiry does not cost the cookie itself; it is stored as a session cookie.
        ASSERT_TRUE(parsed) << c.header;
        EXPECT_EQ(parsed->expires, c.expires) << c.header;
    }
}

TEST(CookieRules, MatchDomainsAndPaths) {
    EXPECT_TRUE(cookie_domain_matches("site.test", "site.test", false));
    EXPECT_TRUE(cookie_domain_matches("a.site.test", "site.test", false));
    // A suffix match must begin at a dot, or badsite.test would receive the cookies of site.test.
    EXPECT_FALSE(cookie_domain_matches("badsite.test", "site.test", false));
    // The third argument is host-only, which rules out subdomains.
    EXPECT_FALSE(cookie_domain_matches("a.site.test", "site.test", true));
    EXPECT_FALSE(cookie_domain_matches("127.0.0.1", "0.0.1", false));

    for (const char* path : {"/docs", "/docs/", "/docs/web"}) EXPECT_TRUE(cookie_path_matches(path, "/docs")) << path;
    // A prefix counts only up to a slash, so /docs does not cover /docsearch.
    EXPECT_FALSE(cookie_path_matches("/docsearch", "/docs"));
    EXPECT_TRUE(cookie_path_matches("/docs/web", "/docs/"));
    EXPECT_FALSE(cookie_path_matches("/docs", "/docs/"));
}

TEST(CookieRules, SelectByDomainPathSecureAndExpiryInPathThenAgeOrder) {
    std::vector<Cookie> stored = {cookie("site.test", "/"), cookie("site.test", "/a"), cookie("site.test", "/a/b"),
                                  cookie("site.test", "/a"), cookie("site.test", "/a/b/c")};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        stored[i].name = fmt::format("c{}", i);
        // Gives c0 the number 10 down to c4 with 6, so a later position in the vector means an
        // earlier creation.
        stored[i].seq = 10 - i;  // creation order differs from store order
    }
    stored[4].secure = true;
    stored.push_back(cookie("site.test", "/"));
    stored.back().name = "old";
    // An expiry equal to the present already counts as expired.
    stored.back().expires = kNow;

    CookieRequestContext request{kNow, false, "site.test", "/a/b/c"};
    std::vector<std::string> names;
    for (const Cookie* c : http_cookies_for_request(stored, request)) names.push_back(http_cookie_pair(*c));
    // The longest path comes first: c2 with /a/b, then the two with /a, then c0 with /. Between
    // those two, c3 has sequence 7 and c1 has 9, so c3 goes first. c4 is held back because the
    // request is not secure.
    EXPECT_EQ(names, (std::vector<std::string>{"c2=v", "c3=v", "c1=v", "c0=v"}));

    request.secure = true;
    // Once the request is secure, c4 qualifies and leads with the longest path, /a/b/c.
    EXPECT_EQ(http_cookies_for_request(stored, request).front()->name, "c4");

    http_cookies_purge_expired(stored, kNow);
    // Only the expired cookie goes; the five without an expiry stay.
    EXPECT_EQ(stored.size(), 5u);
}

// Lists cookies in the jar's stored order, which can differ from the order in a request header.
std::vector<std::string> names_in(const CookieJar& jar) {
    std::vector<std::string> names;
    for (const Cookie& c : jar.cookies()) names.push_back(c.name + "=" + c.value);
    return names;
}

void set(CookieJar& jar, std::string_view url, std::vector<std::string_view> headers, CookieTime now = kNow) {
    jar.store_response_cookies(*url::Url::parse(url), headers, now);
}

TEST(CookieJar, ReplacesKeepingCreationOrderDeletesAndPurges) {
    CookieJar jar;
    set(jar, "http://h.test/", {"a=1", "b=1", "gone=1; Max-Age=5"});
    set(jar, "http://h.test/", {"a=2"});
    // A replaced cookie moves to the end of the store.
    EXPECT_EQ(names_in(jar), (std::vector<std::string>{"b=1", "gone=1", "a=2"}));
    // The request still sends a first, because the replacement kept its original creation order.
    EXPECT_EQ(*jar.cookie_header(*url::Url::parse("http://h.test/"), kNow), "a=2; b=1; gone=1");

    set(jar, "http://h.test/", {"b=x; Max-Age=0"});
    // An expiry in the past deletes the stored cookie of the same name, domain and path.
    EXPECT_EQ(names_in(jar), (std::vector<std::string>{"gone=1", "a=2"}));

    set(jar, "http://h.test/", {"unrelated=1; Domain=other.test"}, kNow + 10s);  // refused, but purges
    // After 10 seconds gone, which was given 5, has expired; a has no expiry and stays.
    EXPECT_EQ(names_in(jar), (std::vector<std::string>{"a=2"}));
}

TEST(CookieJar, PlainHttpCannotShadowASecureCookie) {
    CookieJar jar;
    set(jar, "https://site.test/", {"s=1; Secure; Domain=site.test"});
    set(jar, "http://site.test/", {"s=2", "s=3; Path=/other", "s=4; Max-Age=0; Domain=site.test"});
    set(jar, "http://a.site.test/", {"s=5", "t=1"});
    // The plain HTTP attempts at s all fail: the host-only one, the one with another path, the
    // deletion and the one from a subdomain. t has a name no Secure cookie uses, so it is stored.
    EXPECT_EQ(names_in(jar), (std::vector<std::string>{"s=1", "t=1"}));

    set(jar, "https://site.test/", {"s=6; Domain=site.test"});
    // Over https the same name, domain and path may be replaced, even by a cookie without Secure.
    EXPECT_EQ(names_in(jar), (std::vector<std::string>{"t=1", "s=6"}));
}

TEST(CookieJar, BoundsNameAndValueTogetherAndEachAttribute) {
    // The bound counts name and value without the equals sign: 1 byte of name plus the bound minus
    // 1 of value is exactly the limit.
    const std::string at_bound = "a=" + std::string(kMaxCookiePairBytes - 1, 'v');
    // As a value by itself this is at the bound. With a slash in front it is one byte over, which
    // is why the fitting Path case drops one x.
    const std::string attribute(kMaxCookieAttributeBytes, 'x');
    struct Case {
        std::string url;
        std::string header;
        std::optional<std::pair<std::string, std::string>> stored;  // domain and path
    };
    // Too long a pair loses the cookie, but too long an attribute loses only itself: an oversized
    // Path leaves the default /app, and an oversized Domain leaves a host-only cookie.
    const std::vector<Case> cases = {
        // The same largest cookie from a short and a long host, with attributes after it.
        {"http://h.test/", at_bound, std::pair{"h.test", "/"}},
        {"http://" + std::string(60, 'h') + ".example.test/", at_bound + "; Path=/; HttpOnly; Max-Age=60",
         std::pair{std::string(60, 'h') + ".example.test", "/"}},
        {"http://h.test/", at_bound + "v", std::nullopt},
        {"http://h.test/", "big=" + std::string(kMaxCookiePairBytes, 'x'), std::nullopt},
        // An attribute over the bound is ignored; one at the bound counts.
        {"http://h.test/app/page", "p=1; Path=/" + attribute, std::pair{"h.test", "/app"}},
        {"http://h.test/app/page", "p=1; Path=/" + attribute.substr(1), std::pair{"h.test", "/" + attribute.substr(1)}},
        {"http://a.h.test/", "d=1; Domain=" + attribute + ".h.test", std::pair{"a.h.test", "/"}},
        {"http://h.test/", "c=1; Comment=" + attribute, std::pair{"h.test", "/"}},
        // A default path longer than the bound is never stored.
        {"http://h.test/" + std::string(kMaxCookieAttributeBytes, 'x') + "/page", "default-path=1", std::nullopt},
    };
    for (const Case& c : cases) {
        CookieJar jar;
        set(jar, c.url, {c.header});
        const std::vector<Cookie> cookies = jar.cookies();
        // Must stop the test on a mismatch, since cookies[0] is read below. The texts are cut to
        // 40 characters to keep a failure message readable.
        ASSERT_EQ(cookies.size(), c.stored ? 1u : 0u) << c.header.substr(0, 40) << " from " << c.url.substr(0, 40);
        if (!c.stored) continue;
        EXPECT_EQ(cookies[0].domain, c.stored->first) << c.header.substr(0, 40);
        EXPECT_EQ(cookies[0].path, c.stored->second) << c.header.substr(0, 40);
    }
}

TEST(CookieJar, IsBounded) {
    CookieJar jar;

    // The <= stores one cookie more than a site may hold.
    for (std::size_t i = 0; i <= CookieJar::kMaxCookiesPerSite; ++i) {
        // Odd numbers come from a.site.test and even ones from b.site.test, and both hosts count
        // towards the one limit of site.test.
        std::string header = fmt::format("c{}=1", i);
        set(jar, i % 2 ? "http://a.site.test/" : "http://b.site.test/", {header});
    }
    set(jar, "http://other.test/", {"keep=1"});
    std::vector<Cookie> all = jar.cookies();
    // The full quota of site.test plus the one cookie of other.test, which has a quota of its own.
    EXPECT_EQ(all.size(), CookieJar::kMaxCookiesPerSite + 1);
    EXPECT_EQ(all.front().name, "c1");  // c0 was the least recently set of its site
    EXPECT_EQ(all.back().name, "keep");
}

TEST(CookieJar, PersistsToItsFileAndReadsItBack) {
    vuro::testing::TempDir temp;
    const std::filesystem::path& root = temp.path();
    // The profile folder does not exist yet; it has to be created along with the file.
    std::filesystem::path file = root / "profile" / "cookies.txt";

    // Uses the real clock instead of kNow, because open takes no time and cookies from 2024 would
    // be expired when read back.
    const CookieTime now = cookie_now();
    {
        std::shared_ptr<CookieJar> jar = CookieJar::open(file);
        set(*jar, "https://h.test/app/page",
            {"p=1; Max-Age=3600; Secure; HttpOnly", "session=1", "tab=a\tb; Max-Age=60",
             "d=2; Domain=h.test; Max-Age=60"},
            now);
    }
    std::string text = *read_file(file);
    std::int64_t expiry = duration_cast<seconds>((now + 3600s).time_since_epoch()).count();
    // One line per cookie, split by tabs: name, value, domain, path, expiry in whole seconds,
    // flags. The flags are sho because this cookie is Secure, HttpOnly and host-only.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "p\t1\th.test\t/app\t" + std::to_string(expiry) + "\tsho\n");
    // A cookie without an expiry lives only in memory.
    EXPECT_EQ(text.find("session"), std::string::npos);
    // Its value contains a tab, which is also the field separator of the file.
    EXPECT_EQ(text.find("tab"), std::string::npos);
    EXPECT_NE(text.find("d\t2\th.test\t/app\t"), std::string::npos);

    struct stat info {};
    ASSERT_EQ(::stat((root / "profile").c_str(), &info), 0);
    // Only the owner may enter the folder. The mask cuts off the file type bits that stat also
    // reports.
    EXPECT_EQ(info.st_mode & 0777, 0700);

    { std::ofstream(file, std::ios::app) << "broken line\nx\t1\th.test\t/\tNaN\t\nold\t1\th.test\t/\t5\t\n"; }
    // The three appended lines have too few fields, an expiry that is no number, and an expiry 5
    // seconds after the epoch. Each is skipped, and the good lines before them still load.
    std::shared_ptr<CookieJar> reopened = CookieJar::open(file);
    EXPECT_EQ(names_in(*reopened), (std::vector<std::string>{"p=1", "d=2"}));
    EXPECT_TRUE(reopened->cookies()[0].secure);
    // d was set with a Domain attribute, so the missing o flag must come back as not host-only.
    EXPECT_FALSE(reopened->cookies()[1].host_only);
}

// Whatever address set a persistent cookie, the file gives it back whole.
TEST(CookieJar, ReadsBackEveryCookieItWrote) {
    vuro::testing::TempDir temp;
    const std::filesystem::path file = temp.path() / "cookies.txt";
    struct Case {
        const char* url;
        const char* header;
    };
    // Two default paths contain a semicolon, which a Path attribute could not carry, so the reader
    // must accept more than that attribute can express. The others cover a public suffix as host
    // and a space in the path.
    const Case cases[] = {
        {"https://h.test/app;jsessionid=1/page", "a=1; Max-Age=3600"},
        {"https://h.test/app;v=1/page", "a=1; Max-Age=3600; Domain=h.test; Secure"},
        {"https://co.uk/", "a=1; Max-Age=3600; Domain=co.uk"},
        {"https://h.test/docs/page", "a=1; Max-Age=3600; Path=/x y"},
    };
    const CookieTime now = cookie_now();
    for (const Case& c : cases) {
        // Starts each case without the cookie of the one before.
        std::filesystem::remove(file);
        std::shared_ptr<CookieJar> jar = CookieJar::open(file);
        set(*jar, c.url, {c.header}, now);
        ASSERT_EQ(jar->cookies().size(), 1u) << c.url << " " << c.header;
        Cookie written = jar->cookies()[0];
        // The file keeps whole seconds, so the fraction is dropped from the original before
        // comparing. Each case sets Max-Age, so there is an expiry to read.
        written.expires = time_point_cast<CookieTicks>(floor<seconds>(*written.expires));
        // The first jar is still open here, so the cookie must have reached the file without
        // waiting for the jar to be destroyed.
        const std::vector<Cookie> reread = CookieJar::open(file)->cookies();
        EXPECT_EQ(reread, std::vector<Cookie>{written}) << c.url << " " << c.header;
    }
}

// A line read back must pass the checks its Set-Cookie value would have met;
// a bad line costs only itself.
TEST(CookieJar, LoadedLinesPassTheSetCookieChecks) {
    using namespace std::string_literals;
    vuro::testing::TempDir temp;
    const std::filesystem::path file = temp.path() / "cookies.txt";
    // An hour ahead, so that no line is refused merely for having expired.
    const std::string later = std::to_string(duration_cast<seconds>((cookie_now() + 3600s).time_since_epoch()).count());
    struct Case {
        std::string line;
        bool kept;
    };
    // The fields are name, value, domain, path, expiry and flags, and o marks a host-only cookie.
    // That flag decides the com cases: with it the cookie belongs to the host com alone, without
    // it to every site below. The s suffix on the NUL case keeps the text after the zero byte.
    const Case cases[] = {
        {"a\t1\th.test\t/\t" + later + "\to", true},
        {"a\t1\th.test\t/docs\t" + later + "\tsh", true},
        {"a\t1\tshop.site.test\t/\t" + later + "\t", true},
        {"a\t1\tcom\t/\t" + later + "\to", true},  // the host com itself only
        {"a\t1\tcom\t/\t" + later + "\t", false},  // every site under com
        {"a\t1\tco.uk\t/\t" + later + "\t", false},
        {"a\tx\ry\th.test\t/\t" + later + "\to", false},    // CR in the value
        {"a\tx\0y\th.test\t/\t"s + later + "\to", false},   // NUL in the value
        {"a\x01\t1\th.test\t/\t" + later + "\to", false},   // control in the name
        {"a\tx; b=2\th.test\t/\t" + later + "\to", false},  // a second pair
        {"a=b\t1\th.test\t/\t" + later + "\to", false},
        {" a\t1\th.test\t/\t" + later + "\to", false},       // not trimmed
        {"a\t1\tH.test\t/\t" + later + "\to", false},        // not lower case
        {"a\t1\tother.test/x\t/\t" + later + "\to", false},  // no host
        {"a\t1\t.h.test\t/\t" + later + "\t", false},
        {"a\t1\th.test\t/x;y\t" + later + "\to", true},  // the default path of /x;y/page
        {"a\t1\th.test\t/x;y/../z\t" + later + "\to", false},
        {"a\t1\th.test\t/\t" + later + "\ts", true},
        {"a\t1\th.test\t/p\rq\t" + later + "\to", false},  // CR in the path: never written back
        {"a\t1\th.test\t/\t" + later + "\to\r", true},     // a line ended by CR LF, as an editor may leave it
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file);
        { std::ofstream(file, std::ios::binary) << c.line << "\nkeep\t1\tk.test\t/\t" << later << "\to\n"; }
        std::shared_ptr<CookieJar> jar = CookieJar::open(file);
        // A good line follows the tested one each time, so a refused line that also stopped the
        // reading would show up as a missing keep.
        const std::vector<std::string> expected =
            c.kept ? std::vector<std::string>{"a=1", "keep=1"} : std::vector<std::string>{"keep=1"};
        // PrintToString makes control characters visible in a failure message.
        EXPECT_EQ(names_in(*jar), expected) << ::testing::PrintToString(c.line);
    }

    // What the checks refuse never reaches a request.
    std::filesystem::remove(file);
    { std::ofstream(file) << "a\t1\tcom\t/\t" << later << "\t\nb\tx\ry\tother.com\t/\t" << later << "\to\n"; }
    std::shared_ptr<CookieJar> jar = CookieJar::open(file);
    // The first line would cover other.com through the suffix com, and the second names that host
    // but has a CR in its value. With neither loaded there is no header at all, not an empty one.
    EXPECT_EQ(jar->cookie_header(*url::Url::parse("https://other.com/"), cookie_now()), std::nullopt);
}

TEST(CookieJar, EachUnreadableFileIsMovedAsideUnderItsOwnName) {
    vuro::testing::TempDir temp;
    std::filesystem::path file = temp.path() / "cookies.txt";
    // The second round meets the name already used by the first and has to find another.
    for (int round = 0; round < 2; ++round) {
        std::filesystem::create_directory(file);  // a folder cannot be read as a file
        { std::ofstream(file / fmt::format("marker{}", round)) << "kept"; }
        std::shared_ptr<CookieJar> jar = CookieJar::open(file);
        EXPECT_TRUE(jar->cookies().empty());
        // The path is free again, so the next round can create its folder there.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path())) kept.push_back(entry.path().filename());
    // Two entries show that the second move did not overwrite the first.
    ASSERT_EQ(kept.size(), 2u);
    for (const std::string& name : kept) EXPECT_TRUE(name.starts_with("cookies.txt.unreadable-")) << name;
}

}  // namespace
}  // namespace cookie_test
}  // namespace vuro::http
