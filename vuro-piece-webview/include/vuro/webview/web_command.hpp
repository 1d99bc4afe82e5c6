// The commands that drive a live web view, and the dispatcher that turns
// each one into a call of the native host at once, so commands reach the
// view in the order sent.
//
// Payloads may carry secrets (a sign-in answer, a script filling a password
// field, credentials in a URL): nothing here logs a payload, and the summary
// used for logs names only the command and the sizes of its texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vuro/core/native_handle.hpp"

namespace vuro::webview {

struct ContentRule {
    std::string json;  // one rule as the application gives it; no host of this system applies rules
    friend bool operator==(const ContentRule&, const ContentRule&) = default;
};

struct WebCommand {
    struct Navigate {
        std::string url;
    };                     // 0
    struct Back {};        // 1
    struct Forward {};     // 2
    struct Stop {};        // 3
    struct Reload {};      // 4
    struct HardReload {};  // 5
    struct Evaluate {
        std::uint64_t request_id = 0;
        std::string script;
    };                      // 6
    struct ReportState {};  // 7
    struct SetZoom {
        double zoom = 1.0;
    };  // 8
    struct SetPlatformFlag {
        bool on = false;
    };  // 9
    struct SetScriptsEnabled {
        bool enabled = true;
    };  // 10
    struct SetContentRules {
        std::vector<ContentRule> rules;
    };  // 11
    struct Reply {
        std::uint64_t request_id = 0;
        std::optional<std::string> value;
    };  // 12
    struct MediaAnswer {
        std::uint64_t request_id = 0;
        bool allow = false;
    };  // 13
    struct PromptAnswer {
        std::uint64_t request_id = 0;
        std::string answer_json;
    };                // 14
    struct Start {};  // 15

    using Value =
        std::variant<Navigate, Back, Forward, Stop, Reload, HardReload, Evaluate, ReportState, SetZoom, SetPlatformFlag,
                     SetScriptsEnabled, SetContentRules, Reply, MediaAnswer, PromptAnswer, Start>;
    Value value;

    std::uint8_t tag() const { return static_cast<std::uint8_t>(value.index()); }
};

// Calls the host's entry point for the command; 9, 11 and 13 have none on
// this host and are dropped.
void dispatch_web_command(VuroXamlHandle view, const WebCommand& command);

// "evaluate #5 (120 bytes)": the command's name, ids and text sizes only.
std::string web_command_summary(const WebCommand& command);

}  // namespace vuro::webview
