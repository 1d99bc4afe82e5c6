/*
 * Checks how certificate pins are computed, matched to hosts and turned into a decision. Real
 * certificates are built in memory from fresh keys, and the digests that the pinning code finds in
 * them are compared with digests OpenSSL gives for the same keys. The tests climb in layers:
 * digest of one certificate, match of one host pattern, then the decision over a list of pins and
 * a chain.
 */
#include "vuro/http/pinning.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace vuro::http {
namespace pinning_test {
namespace {

// A self-signed certificate for `key`; version 0 leaves out the explicit
// version field.
Bytes certificate(EVP_PKEY* key, long version) {
    // The order matters at the end: the signature covers the other fields, so X509_sign comes
    // last.
    X509* cert = X509_new();
    X509_set_version(cert, version);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    // The name still belongs to the certificate, so it is not freed here; reusing it as the issuer
    // makes the certificate self-signed.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("site.test"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, key);
    X509_sign(cert, key, EVP_sha256());
    // A null pointer makes OpenSSL allocate the output buffer, which is why it is released with
    // OPENSSL_free after copying.
    unsigned char* der = nullptr;
    int length = i2d_X509(cert, &der);
    Bytes bytes(der, der + length);
    OPENSSL_free(der);
    X509_free(cert);
    return bytes;
}

// Gives the expected value by a second route: OpenSSL encodes the key directly, so no certificate
// parsing is involved.
Sha256 public_key_digest(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    int length = i2d_PUBKEY(key, &der);
    Sha256 digest = sha256(std::span<const std::uint8_t>(der, static_cast<std::size_t>(length)));
    OPENSSL_free(der);
    return digest;
}

struct KeyPair {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    ~KeyPair() { EVP_PKEY_free(key); }
};

TEST(Pinning, DigestsTheSubjectPublicKeyInfoOfVersion1And3Certificates) {
    KeyPair pair;
    ASSERT_NE(pair.key, nullptr);
    Bytes v3 = certificate(pair.key, 2);
    Bytes v1 = certificate(pair.key, 0);
    const Bytes version_field{0xA0, 0x03, 0x02, 0x01, 0x02};
    EXPECT_NE(std::ranges::search(v3, version_field).begin(), v3.end());
    EXPECT_EQ(std::ranges::search(v1, version_field).begin(), v1.end());
    EXPECT_EQ(spki_sha256(v3), public_key_digest(pair.key));
    EXPECT_EQ(spki_sha256(v1), public_key_digest(pair.key));

    // The last cut drops only the final byte, after the whole key, and must still be refused:
    // finding the key is not enough if the outer length overruns the input.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{10}, v3.size() - 1}) {
        EXPECT_FALSE(spki_sha256(std::span<const std::uint8_t>(v3.data(), cut))) << cut;
    }
    // Length forms are tested too: 0x80 is the indefinite form, which DER forbids, and 0x85
    // announces five length bytes.
    EXPECT_FALSE(spki_sha256(Bytes{0x30, 0x80, 0x30, 0x00}));
    EXPECT_FALSE(spki_sha256(Bytes{0x30, 0x85, 0, 0, 0, 0, 4}));
    Bytes not_sequence = v3;
    not_sequence[0] = 0x31;
    EXPECT_FALSE(spki_sha256(not_sequence));
}

TEST(Pinning, HostPatternsMatchWithoutCaseFolding) {
    struct Case {
        const char* pattern;
        const char* host;
        bool matches;
    };
    const Case cases[] = {
        {"*.site.test", "a.site.test", true}, {"*.site.test", "a.b.site.test", true},
        {"*.site.test", "site.test", false},  {"*.site.test", ".site.test", false},
        {"*.site.test", "xsite.test", false}, {"site.test", "site.test", true},
        {"site.test", "Site.test", false},    {"site.test", "a.site.test", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(http_pin_host_matches(c.pattern, c.host), c.matches) << c.pattern << " " << c.host;
}

TEST(Pinning, DecidesServerTrustFromTheApplyingPins) {
    KeyPair pinned_key, other_key;
    Bytes pinned_cert = certificate(pinned_key.key, 2);
    Bytes other_cert = certificate(other_key.key, 2);
    Sha256 pinned = public_key_digest(pinned_key.key);
    // The second pin applies to its host but lacks the digest flag, so it can never match and the
    // host is rejected even with the pinned key in the chain.
    std::vector<CertificatePin> pins{{"*.site.test", CertificatePin::kSpkiSha256, pinned}, {"other.test", 0, pinned}};
    // The unparsable first entry is skipped, leaving two digests, and the pinned key counts
    // although it stands last.
    std::vector<Bytes> chain{Bytes{1, 2, 3}, other_cert, pinned_cert};

    // The capitals do not stop the match here, unlike in the bare pattern test above. A matching
    // pin is accepted only with a true last argument; with false it goes to Review.
    EXPECT_EQ(http_pin_check(pins, "A.Site.Test", chain, true), PinDecision::Accept);
    EXPECT_EQ(http_pin_check(pins, "a.site.test", chain, false), PinDecision::Review);
    EXPECT_EQ(http_pin_check(pins, "a.site.test", {other_cert}, false), PinDecision::Reject);
    EXPECT_EQ(http_pin_check(pins, "other.test", chain, true), PinDecision::Reject);
    EXPECT_EQ(http_pin_check(pins, "unpinned.test", {other_cert}, true), PinDecision::Review);
    EXPECT_EQ(http_chain_digests(chain).size(), 2u);
}

}  // namespace
}  // namespace pinning_test
}  // namespace vuro::http
