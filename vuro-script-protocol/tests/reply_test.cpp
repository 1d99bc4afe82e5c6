// The bytes of replies and reports.

#include <gtest/gtest.h>

#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_write.hpp"
#include "vuro/script_protocol/reports.hpp"
#include "vuro/script_protocol/step_reply.hpp"

namespace reply_test {
namespace {

using vuro::StepReply;

// The writer keeps a fixed member order that is not alphabetical: `error` sits between `ok` and
// `retryable`. Those two flags and `screenshot_unsupported` are written even when false, while an
// unset field, such as `error` on success, has no key at all.
TEST(StepReplyWrite, SmallReplies) {
    EXPECT_EQ(vuro::write_step_reply(StepReply::success()),
              R"({"ok":true,"retryable":false,"screenshot_unsupported":false})");
    EXPECT_EQ(vuro::write_step_reply(StepReply::failure("the app is still starting", true)),
              R"({"ok":false,"error":"the app is still starting","retryable":true,"screenshot_unsupported":false})");
    // This literal holds a real quote and a real newline. The raw string below holds the
    // two-character escapes instead, so the match shows the writer escaping them, while backticks
    // pass through unchanged.
    StepReply quoted = StepReply::failure("bad request: expected `,` or `}` \"x\"\n", false);
    quoted.quick_retry = true;  // never written
    EXPECT_EQ(
        vuro::write_step_reply(quoted),
        R"({"ok":false,"error":"bad request: expected `,` or `}` \"x\"\n","retryable":false,"screenshot_unsupported":false})");
}

TEST(StepReplyWrite, EveryFieldInItsPlace) {
    StepReply reply = StepReply::success();
    reply.id_evidence = {{"library_done", vuro::EvidenceClass::interaction}, {"tab", vuro::EvidenceClass::negative}};
    reply.error.emplace("e");
    reply.retryable = true;
    reply.png_base64.emplace("iVBORw0KGgo=");
    reply.screenshot_unsupported = true;
    reply.capture_revision = 4294967295u;
    // False still prints here, whereas SmallReplies, which leaves the field unset, shows no such
    // key: unset and false stay distinct on the wire.
    reply.fast_animations = false;
    // Unlike the reply's own members, keys inside `data` come out sorted at each depth: `unread`,
    // `b`, `a` turns into `a`, `b`, `unread`, and the inner `z`, `a` into `a`, `z`.
    reply.data = *vuro::json_parse(R"({"unread":["text"],"b":{"z":1,"a":2.5},"a":null})");
    // A sample without a byte count writes `"bytes":null`; the key is not dropped.
    reply.memory_sample = vuro::MemorySample{std::nullopt, "working_set"};
    reply.main_thread_stalled = true;
    EXPECT_EQ(
        vuro::write_step_reply(reply),
        R"({"id_evidence":[{"family":"library_done","class":"interaction"},{"family":"tab","class":"negative"}],)"
        R"("ok":true,"error":"e","retryable":true,"png_base64":"iVBORw0KGgo=","screenshot_unsupported":true,)"
        R"("capture_revision":4294967295,"fast_animations":false,"data":{"a":null,"b":{"a":2.5,"z":1},"unread":["text"]},)"
        R"("memory_sample":{"bytes":null,"metric":"working_set"},"main_thread_stalled":true})");

    StepReply sample = StepReply::success();
    // This is 2^64 - 1, which must come out digit for digit. A trip through a double would round
    // it up to 18446744073709551616.
    sample.memory_sample = vuro::MemorySample{18446744073709551615u, "working_set"};
    sample.data = vuro::JsonValue(vuro::JsonArray{});
    EXPECT_EQ(vuro::write_step_reply(sample),
              R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"data":[],)"
              R"("memory_sample":{"bytes":18446744073709551615,"metric":"working_set"}})");
}

TEST(Reports, ElementIdCatalog) {
    EXPECT_EQ(vuro::json_write(vuro::catalog_report_to_json({})), R"({"declarations":[],"schema_version":1})");
    vuro::ElementIdCatalogReport report;
    report.declarations.push_back({"library_done", "pellix", "2.0.0", {}, false});
    report.declarations.push_back({"tab", "pellix", "2.0.0", {"src/tabs.rs:12", "src/tabs.rs:40"}, true});
    EXPECT_EQ(
        vuro::json_write(vuro::catalog_report_to_json(report)),
        R"({"declarations":[{"family":"library_done","keyed":false,"locations":[],"package":"pellix","version":"2.0.0"},)"
        R"({"family":"tab","keyed":true,"locations":["src/tabs.rs:12","src/tabs.rs:40"],"package":"pellix","version":"2.0.0"}],)"
        R"("schema_version":1})");
    // Ids keep the order given, `tab` before `library_done`, and the `%2F` inside a key is passed
    // on undecoded, so it stays distinct from the separating slash.
    const std::vector<std::string> ids{"tab/a%2Fb", "library_done"};
    EXPECT_EQ(vuro::json_write(vuro::mounted_ids_to_json(ids)), R"(["tab/a%2Fb","library_done"])");
}

TEST(Reports, Conformance) {
    vuro::ConformanceReport empty;
    // Cap codes become letters: 0 is `N`, 1 is `E` and 2 is `-`. The names come out sorted,
    // whatever order they are listed in here.
    empty.caps = {{"TextLinks", 0}, {"Canvas", 1}, {"DragDrop", 2}};
    EXPECT_EQ(vuro::json_write(vuro::conformance_report_to_json(empty)),
              R"({"caps":{"Canvas":"E","DragDrop":"-","TextLinks":"N"},"shots":[],"tests":[]})");

    // `message`, `reason` and `native_unread` appear only in the records that set them, but
    // `proves` and `shots` are written even when empty. A record that sets no kind or time reports
    // `gui` and 0.
    vuro::ConformanceReport report;
    vuro::ConformanceTestRecord pass;
    pass.name = "nav.back";
    pass.verdict = vuro::ConformanceVerdict::pass;
    pass.ms = 12;
    pass.proves = {"TextLinks", "Canvas"};
    vuro::ConformanceTestRecord fail;
    fail.name = "list.drag";
    fail.verdict = vuro::ConformanceVerdict::fail;
    fail.message = "no element list";
    fail.shots = {"list.drag.1"};
    fail.native_unread = {"checked"};
    vuro::ConformanceTestRecord skip;
    skip.name = "prefs.io";
    skip.kind = vuro::ConformanceTestKind::headless;
    skip.verdict = vuro::ConformanceVerdict::skip;
    skip.reason = "filtered";
    report.tests = {pass, fail, skip};
    // The first member is the owning test and the second the shot's own name, which matches the
    // entry in that record's `shots`.
    report.shots = {{"list.drag", "list.drag.1", "iVBO"}};
    EXPECT_EQ(
        vuro::json_write(vuro::conformance_report_to_json(report)),
        R"({"caps":{},"shots":[{"name":"list.drag.1","png_base64":"iVBO","test":"list.drag"}],"tests":[)"
        R"({"kind":"gui","ms":12,"name":"nav.back","proves":["TextLinks","Canvas"],"shots":[],"verdict":"pass"},)"
        R"({"kind":"gui","message":"no element list","ms":0,"name":"list.drag","native_unread":["checked"],"proves":[],)"
        R"("shots":["list.drag.1"],"verdict":"fail"},)"
        R"({"kind":"headless","ms":0,"name":"prefs.io","proves":[],"reason":"filtered","shots":[],"verdict":"skip"}]})");
}

// Width comes first, then height. Codes 0, 1, 2 and 4 read Compact, Medium, Expanded and
// ExtraLarge. The optional overload wraps the same text in `Some(...)` or gives `None`.
TEST(Reports, SizeClassTextForms) {
    EXPECT_EQ(vuro::size_class_text(vuro::SizeClassCodes{2, 1}), "SizeClass { width: Expanded, height: Medium }");
    EXPECT_EQ(vuro::size_class_text(vuro::SizeClassCodes{4, 2}), "SizeClass { width: ExtraLarge, height: Expanded }");
    EXPECT_EQ(vuro::size_class_text(std::optional<vuro::SizeClassCodes>{}), "None");
    EXPECT_EQ(vuro::size_class_text(std::optional(vuro::SizeClassCodes{0, 0})),
              "Some(SizeClass { width: Compact, height: Compact })");
}

}  // namespace
}  // namespace reply_test
