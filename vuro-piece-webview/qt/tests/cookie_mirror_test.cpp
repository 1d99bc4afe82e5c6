/*
 * Checks which cookies a mirror treats as the same one and in what order it lists them. Each test
 * cookie goes in through set or out through remove, and the whole content is then flattened into
 * one string. A single comparison so covers values, identity and order together.
 */
#include <gtest/gtest.h>

#include <string>

#include "../cookie_mirror.hpp"

namespace cookie_mirror_test {
namespace {

using vuro::webview::qt::CookieMirror;

QNetworkCookie cookie(const char* name, const char* value, const char* domain = "a.example", const char* path = "/") {
    QNetworkCookie made(name, value);
    made.setDomain(domain);
    made.setPath(path);
    return made;
}

std::string held(const CookieMirror& mirror) {
    std::string text;
    mirror.for_each([&](const QNetworkCookie& each) {
        if (!text.empty()) text += ' ';
        text += (each.name() + '=' + each.value() + '@' + each.domain().toUtf8() + each.path().toUtf8()).toStdString();
    });
    return text;
}

TEST(CookieMirror, ACookieSetAgainReplacesItsNamesakeAndMovesLast) {
    CookieMirror mirror;
    mirror.set(cookie("a", "1"));
    mirror.set(cookie("b", "2"));
    mirror.set(cookie("a", "3", "a.example", "/docs"));  // another path: another cookie
    mirror.set(cookie("a", "4", ".a.example"));          // another domain: another cookie
    EXPECT_EQ(held(mirror), "a=1@a.example/ b=2@a.example/ a=3@a.example/docs a=4@.a.example/");
    // Name, domain and path all equal those of the first entry, so a=1 goes, a=5 joins at the end
    // and the size stays 4.
    mirror.set(cookie("a", "5"));
    EXPECT_EQ(held(mirror), "b=2@a.example/ a=3@a.example/docs a=4@.a.example/ a=5@a.example/");
    EXPECT_EQ(mirror.size(), 4U);

    // The value plays no part in removal: b is held as 2 and still goes. Removing a cookie that
    // was never set changes nothing.
    mirror.remove(cookie("b", "whatever"));
    mirror.remove(cookie("a", "", "a.example", "/docs"));
    mirror.remove(cookie("never", "set"));
    EXPECT_EQ(held(mirror), "a=4@.a.example/ a=5@a.example/");
    mirror.set(cookie("b", "6"));
    EXPECT_EQ(held(mirror), "a=4@.a.example/ a=5@a.example/ b=6@a.example/");
}

}  // namespace
}  // namespace cookie_mirror_test
