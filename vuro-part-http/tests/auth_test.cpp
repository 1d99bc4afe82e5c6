/*
 * Tests HTTP authentication from the challenge header to the answer. Header text is parsed into
 * challenges, one is chosen, and a prompt answer turns it into an Authorization value or into an
 * outcome without one. Digest values are checked against published examples with a fixed client
 * nonce, and by pattern where the nonce is random. The last tests cover placing the header,
 * describing a challenge to the user and remembering answers per origin and realm.
 */
#include "vuro/http/auth.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace vuro::http {
namespace auth_test {
namespace {

using Kind = AuthScheme::Kind;
using Params = std::vector<std::pair<std::string, std::string>>;

// All headers append to one vector, so parameters that open the second header can still belong to
// the last challenge of the first.
std::vector<Challenge> parse(std::initializer_list<std::string_view> headers) {
    std::vector<Challenge> challenges;
    for (std::string_view h : headers) auth_parse_challenges(h, challenges);
    return challenges;
}

// The third argument matters only for Kind::Other, where it keeps the scheme name as the server
// spelled it.
Challenge challenge(Kind kind, Params params, std::string other = {}) {
    return Challenge{std::move(params), AuthScheme{kind, std::move(other)}};
}

TEST(AuthChallenges, ParseIntoSchemesAndUnquotedParameters) {
    struct Case {
        std::vector<std::string_view> headers;
        std::vector<Challenge> expected;
    };
    // A comma inside quotes does not split a challenge, and a backslash escape is undone.
    // Parameter names become lower case, so Key=v is stored under key, while a bare word or a
    // value starting with = becomes token68. A parameter before any scheme is dropped. The nonce
    // in the second Digest header joins the challenge begun in the first, and U+3000 separates
    // like a space.
    const Case cases[] = {
        {{"Basic realm=\"a, b c\", Bearer"},
         {challenge(Kind::Basic, {{"realm", "a, b c"}}), challenge(Kind::Bearer, {})}},
        {{"Newauth realm=\"apps\", type=1, title=\"Login to \\\"apps\\\"\", Basic realm=\"simple\""},
         {challenge(Kind::Other, {{"realm", "apps"}, {"type", "1"}, {"title", "Login to \"apps\""}}, "Newauth"),
          challenge(Kind::Basic, {{"realm", "simple"}})}},
        {{"Negotiate abc"}, {challenge(Kind::Negotiate, {{"token68", "abc"}})}},
        {{"negotiate Key=v"}, {challenge(Kind::Negotiate, {{"key", "v"}})}},
        {{"NEGOTIATE =abc"}, {challenge(Kind::Negotiate, {{"token68", "=abc"}})}},
        {{"realm=\"orphan\"", "NTLM"}, {challenge(Kind::Ntlm, {})}},
        {{"Digest realm=\"r\"", "nonce=\"n\", Basic"},
         {challenge(Kind::Digest, {{"realm", "r"}, {"nonce", "n"}}), challenge(Kind::Basic, {})}},
        {{" ,  , Bearer\u3000error=\"x\""}, {challenge(Kind::Bearer, {{"error", "x"}})}},
    };
    for (const Case& c : cases) {
        std::vector<Challenge> challenges;
        for (std::string_view h : c.headers) auth_parse_challenges(h, challenges);
        EXPECT_EQ(challenges, c.expected) << c.headers.front();
    }
}

// With false, Digest ranks above Basic, and Basic above Bearer and unknown schemes. With true,
// Basic, Digest and NTLM are not eligible, so a list of just those gives no choice.
TEST(AuthChallenges, ChoosesTheLastOfTheHighestRank) {
    EXPECT_EQ(auth_choose(parse({"Basic realm=\"a, b c\", Bearer"}), false)->scheme.kind, Kind::Basic);
    EXPECT_EQ(auth_choose(parse({"Newauth realm=\"x\", n=1, Basic realm=\"y\""}), false)->scheme.kind, Kind::Basic);
    // Both have the same rank, so the later one is taken.
    EXPECT_EQ(*auth_choose(parse({"Basic realm=\"one\", Basic realm=\"two\""}), false)->param("realm"), "two");
    EXPECT_EQ(auth_choose(parse({"Basic, Digest realm=r, Bearer"}), false)->scheme.kind, Kind::Digest);
    EXPECT_EQ(auth_choose(parse({"Basic, Bearer, Custom"}), true)->scheme.kind, Kind::Bearer);
    EXPECT_EQ(auth_choose(parse({"Basic, Custom"}), true)->scheme.other, "Custom");
    EXPECT_EQ(auth_choose(parse({"Digest realm=r, Bearer"}), true)->scheme.kind, Kind::Bearer);
    EXPECT_FALSE(auth_choose(parse({"Basic, Digest realm=r, NTLM"}), true));
    EXPECT_FALSE(auth_choose({}, false));
}

// RFC 7616 section 3.9.1 and RFC 2617 section 3.5.
TEST(AuthDigest, MatchesThePublishedExamples) {
    const std::string nonce = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
    const std::string opaque = "FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS";
    const std::string cnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
    // The client nonce is an input here, which makes the expected hash repeatable.
    DigestInput input{"Mufasa", "Circle of Life", "GET", "/dir/index.html", cnonce};
    struct Case {
        std::string algorithm;
        std::string response;
    };
    // Only the algorithm differs between the two runs, and the whole value is compared, so the
    // order and quoting of the fields are fixed too. Of the offered auth and auth-int, auth is
    // used.
    for (const Case& c : {Case{"MD5", "8ca523f5e9506fed4657c9700eebdbec"},
                          Case{"SHA-256", "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"}}) {
        std::vector<Challenge> parsed =
            parse({"Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", algorithm=" + c.algorithm +
                   ", nonce=\"" + nonce + "\", opaque=\"" + opaque + "\""});
        ASSERT_EQ(parsed.size(), 1u);
        EXPECT_EQ(auth_digest_value(parsed[0], input),
                  "Digest username=\"Mufasa\", realm=\"http-auth@example.org\", nonce=\"" + nonce +
                      "\", uri=\"/dir/index.html\", algorithm=" + c.algorithm + ", response=\"" + c.response +
                      "\", qop=auth, nc=00000001, cnonce=\"" + cnonce + "\", opaque=\"" + opaque + "\"");
    }

    // This challenge names no algorithm; MD5 is used and also written out in the answer.
    std::vector<Challenge> rfc2617 =
        parse({"Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
               "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
               "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""});
    std::optional<std::string> value =
        auth_digest_value(rfc2617[0], DigestInput{"Mufasa", "Circle Of Life", "GET", "/dir/index.html", "0a4f113b"});
    ASSERT_TRUE(value);
    EXPECT_NE(value->find("algorithm=MD5, response=\"6629fae49393a05397450978507c4ef1\""), std::string::npos);
}

TEST(AuthDigest, QopAlgorithmAndMissingParameters) {
    DigestInput input{"u", "p", "GET", "/", "0123456789abcdef"};
    // Takes the first challenge, so each header passed in must parse to at least one.
    auto value = [&](std::string_view header) { return auth_digest_value(parse({header})[0], input); };

    // auth-int alone is not taken up: the answer falls back to the form without qop. The pattern
    // has opaque straight after response, which leaves no room for qop, nc or cnonce.
    std::optional<std::string> int_only = value("Digest realm=r, nonce=n, qop=\"auth-int\", opaque=o");
    ASSERT_TRUE(int_only);
    EXPECT_TRUE(std::regex_match(*int_only, std::regex(R"(Digest .*, response="[0-9a-f]{32}", opaque="o")")));

    // The algorithm name is matched without regard to case but repeated in the server's spelling.
    // 64 hex digits are the 32 bytes of a SHA-256 hash.
    std::optional<std::string> lower = value("Digest realm=r, nonce=n, algorithm=sha-256");
    ASSERT_TRUE(lower);
    EXPECT_TRUE(std::regex_match(*lower, std::regex(R"(.*algorithm=sha-256, response="[0-9a-f]{64}")")));

    // An unsupported algorithm, a missing nonce or a missing realm gives no value at all rather
    // than a partial one.
    EXPECT_FALSE(value("Digest realm=r, nonce=n, algorithm=MD5-sess"));
    EXPECT_FALSE(value("Digest realm=r"));
    EXPECT_FALSE(value("Digest nonce=n"));
    // Unlike the algorithm, the qop token is matched by case, so AUTH counts as no usable qop.
    EXPECT_EQ(value("Digest realm=r, nonce=n, qop=AUTH").value().find("qop="), std::string::npos);
}

TEST(AuthDigest, ServerValuesAreEscapedAndControlCharactersRefused) {
    DigestInput input{"us\"er", "p", "GET", "/", "c"};
    // In the raw string the realm is a\"b\\c; parsing turns it into a"b\c, and the answer must
    // escape it again to the same text.
    std::vector<Challenge> parsed = parse({R"(Digest realm="a\"b\\c", nonce="n\"", opaque="o\\")"});
    std::optional<std::string> value = auth_digest_value(parsed[0], input);
    ASSERT_TRUE(value);
    EXPECT_TRUE(
        value->starts_with(R"(Digest username="us\"er", realm="a\"b\\c", nonce="n\"", uri="/", algorithm=MD5, )"))
        << *value;
    EXPECT_TRUE(value->ends_with(R"(, opaque="o\\")"));

    // The hash is over the values as the server meant them.
    DigestInput plain{"us\"er", "p", "GET", "/", "c"};
    // Holds the unescaped values directly, without the parser, and must lead to the same answer,
    // hash included.
    Challenge unescaped = challenge(Kind::Digest, {{"realm", "a\"b\\c"}, {"nonce", "n\""}, {"opaque", "o\\"}});
    EXPECT_EQ(auth_digest_value(unescaped, plain), value);

    for (std::string_view key : {"realm", "nonce", "opaque"}) {
        // The NUL case states its length of 3, since a view made from the literal alone would end
        // after the n.
        for (std::string_view bad : std::initializer_list<std::string_view>{
                 "n\r\nX-Injected: 1", std::string_view("n\0x", 3), "n\x01", "n\x7f", "n\tx"}) {
            Challenge broken = challenge(Kind::Digest, {{"realm", "r"}, {"nonce", "n"}});
            // Removes the good value first so that the bad one is the only entry under its key.
            // For opaque there is nothing to remove.
            std::erase_if(broken.params, [&](const auto& p) { return p.first == key; });
            broken.params.emplace_back(std::string(key), std::string(bad));
            EXPECT_FALSE(auth_digest_value(broken, input)) << key;
        }
    }
}

TEST(AuthAnswer, BuildsBasicBearerOrDigestValues) {
    url::Url url = *url::Url::parse("https://site.test/private/page?x=1");
    Challenge basic = challenge(Kind::Basic, {{"realm", "r"}});
    Challenge digest = parse({"Digest realm=\"r\", nonce=\"n\", qop=\"auth,auth-int\""})[0];

    AuthOutcome b = auth_authorization(basic, PromptAnswer::credentials("Aladdin", "open sesame"), "GET", url);
    EXPECT_EQ(b.kind, AuthOutcome::Kind::Authorize);
    // Base64 of the user name, a colon and the password.
    EXPECT_EQ(b.value, "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");

    // A bearer answer decides the scheme by itself, even though the challenge asked for Digest.
    AuthOutcome token = auth_authorization(digest, PromptAnswer::bearer("tok"), "GET", url);
    EXPECT_EQ(token.value, "Bearer tok");

    AuthOutcome d = auth_authorization(digest, PromptAnswer::credentials("u", "p"), "POST", url);
    EXPECT_EQ(d.kind, AuthOutcome::Kind::Authorize);
    // The uri is the path with its query, without scheme or host. The client nonce is random here,
    // so it and the hash are checked only for their shape.
    EXPECT_TRUE(std::regex_match(
        d.value, std::regex(R"(Digest username="u", realm="r", nonce="n", uri="/private/page\?x=1", algorithm=MD5, )"
                            R"(response="[0-9a-f]{32}", qop=auth, nc=00000001, cnonce="[0-9a-f]{16}")")))
        << d.value;

    // Without a nonce no digest can be built, so the outcome is Deliver, the same as when the
    // prompt gives no answer. Cancel stays a separate outcome.
    Challenge no_nonce = challenge(Kind::Digest, {{"realm", "r"}});
    EXPECT_EQ(auth_authorization(no_nonce, PromptAnswer::credentials("u", "p"), "GET", url).kind,
              AuthOutcome::Kind::Deliver);
    EXPECT_EQ(auth_authorization(basic, PromptAnswer::of(PromptAnswer::Kind::Cancel), "GET", url).kind,
              AuthOutcome::Kind::Cancel);
    EXPECT_EQ(auth_authorization(basic, PromptAnswer::of(PromptAnswer::Kind::NoAnswer), "GET", url).kind,
              AuthOutcome::Kind::Deliver);
    EXPECT_NE(auth_digest_cnonce(), auth_digest_cnonce());
}

TEST(AuthAnswer, ReplacesTheAuthorizationHeaderAndDescribesTheChallenge) {
    HttpRequest request;
    request.headers = {{"authorization", "old"}, {"Accept", "*/*"}, {"AUTHORIZATION", "older"}};
    // Both old headers go, whatever their case, and the new one is added at the end. A duplicate
    // left behind would send two credentials.
    auth_set_header(request, false, "Bearer new");
    EXPECT_EQ(request.headers, (HeaderList{{"Accept", "*/*"}, {"Authorization", "Bearer new"}}));
    auth_set_header(request, true, "Basic x");
    EXPECT_EQ(request.headers.back(), (Header{"Proxy-Authorization", "Basic x"}));

    Challenge c = challenge(Kind::Basic, {{"realm", "r"}});
    ChallengeInfo info = auth_challenge_info(*url::Url::parse("wss://h.test/x"), c, 2, true);
    EXPECT_EQ(info.host, "h.test");
    // The URL names no port, so wss supplies 443; an explicit 8080 is kept below.
    EXPECT_EQ(info.port, 443);
    EXPECT_EQ(info.realm, "r");
    EXPECT_EQ(info.attempts, 2u);
    EXPECT_TRUE(info.proxy);
    EXPECT_EQ(auth_challenge_info(*url::Url::parse("http://h.test:8080/"), c, 0, false).port, 8080);
    EXPECT_EQ(auth_default_port("ftp"), 21);
    // 0 stands for a scheme without a known default port.
    EXPECT_EQ(auth_default_port("gopher"), 0);
}

TEST(AuthCache, RemembersOneAnswerPerOriginAndRealm) {
    AuthCache cache;
    cache.commit(AuthCacheEntry{"https://a.test", "r", PromptAnswer::credentials("u", "1")});
    cache.commit(AuthCacheEntry{"https://a.test", std::nullopt, PromptAnswer::bearer("t")});
    // Same origin and realm as the first commit, so it replaces that answer and the size stays 2.
    cache.commit(AuthCacheEntry{"https://a.test", "r", PromptAnswer::credentials("u", "2")});
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.lookup("https://a.test", "r"), PromptAnswer::credentials("u", "2"));
    // A missing realm is a key of its own and does not match the realm r.
    EXPECT_EQ(cache.lookup("https://a.test", std::nullopt), PromptAnswer::bearer("t"));
    // Keys are compared exactly: R is not r, and an origin with :443 written out is not the one
    // without it.
    EXPECT_FALSE(cache.lookup("https://a.test", "R"));
    EXPECT_FALSE(cache.lookup("https://a.test:443", "r"));
}

}  // namespace
}  // namespace auth_test
}  // namespace vuro::http
