// Reads the JSON test data under tests/fixtures (path given at build time).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../driver/lone_surrogates.hpp"

namespace vuro::url::test {

inline nlohmann::json load_fixture(const std::string& name) {
    const std::string path = std::string(VURO_URL_FIXTURES) + "/" + name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "cannot open " << path;
    std::stringstream text;
    text << file.rdbuf();
    return nlohmann::json::parse(replace_lone_surrogates(text.str()));
}

}  // namespace vuro::url::test

#include "vuro/url/url.hpp"

namespace vuro::url::test {

// "name: got X, want Y;" for each expected component that differs; empty when all match.
inline std::string component_mismatches(const Url& url, const nlohmann::json& expected) {
    std::string diff;
    auto check = [&](const char* name, std::string_view got) {
        if (!expected.contains(name)) return;
        const std::string want = expected[name].get<std::string>();
        if (got != want) diff += std::string(" ") + name + ": got \"" + std::string(got) + "\", want \"" + want + "\";";
    };
    check("href", url.href());
    check("origin", url.origin().ascii_serialization());
    check("protocol", url.protocol());
    check("username", url.username());
    check("password", url.password());
    check("host", url.host());
    check("hostname", url.hostname());
    check("port", url.port());
    check("pathname", url.pathname());
    check("search", url.search());
    check("hash", url.hash());
    return diff;
}

}  // namespace vuro::url::test
