// Script documents and the YAML writer under them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vuro/script/script_document.hpp"
#include "vuro/script/yaml_write.hpp"

namespace script_document_test {
namespace {

namespace script = vuro::script;
namespace step = vuro::step;
using vuro::JsonValue;

// Compares written YAML with complete expected strings, so a change in key order, indentation,
// quoting or the form of a number fails a case. Plain steps are written as a flow list, then a
// document adds raw fields and extra top-level keys around its steps, and last the writer is given
// bare JSON values.
TEST(ScriptDocument, StepsAsDocuments) {
    const struct {
        const char* name;
        std::vector<vuro::Step> steps;
        std::string yaml;
    } cases[] = {
        {"no steps", {}, "flow: []\n"},
        {"unit operations",
         {step::WaitIdle{}, step::Undo{}, step::IdCatalog{}},
         "flow:\n- wait_idle: null\n- undo: null\n- id_catalog: null\n"},
        {"nav_back",
         {step::NavBack{false}, step::NavBack{true}},
         "flow:\n- nav_back: null\n- nav_back:\n    native: true\n"},
        {"absent optional fields are left out, keys ascend",
         {step::WaitFor{"list.row", std::nullopt}, step::Input{"search", "a: b", std::nullopt, std::nullopt}},
         "flow:\n- wait_for:\n    id: list.row\n- input:\n    id: search\n    text: \"a: b\"\n"},
        {"texts that would read as something else are quoted",
         {step::Screenshot{"true", "12", false}, step::Screenshot{"line\none", "", true}},
         "flow:\n"
         "- screenshot:\n    in_process: false\n    name: \"true\"\n    window: \"12\"\n"
         "- screenshot:\n    in_process: true\n    name: \"line\\none\"\n    window: \"\"\n"},
        {"numbers",
         {step::WaitFor{"a", 2.0}, step::WaitFor{"b", 0.25}, step::MemoryWatch{500}},
         "flow:\n- wait_for:\n    id: a\n    timeout_secs: 2.0\n- wait_for:\n    id: b\n    timeout_secs: 0.25\n"
         "- memory_watch:\n    interval_ms: 500\n"},
    };
    // A nav_back that is not native is written as null, while screenshot writes in_process even
    // when it is false.
    for (const auto& c : cases) EXPECT_EQ(script::steps_to_script_yaml(c.steps), c.yaml) << c.name;
}

TEST(ScriptDocument, RawFieldsExtraKeysAndStopOnFailure) {
    script::ScriptDocument document;
    // Of the raw fields only note and gone reach the output. A raw null such as gone is kept as
    // null, while native and op are left out.
    document.steps.push_back(script::ScriptStep{
        step::NavBack{false},
        {{"native", JsonValue(false)}, {"note", JsonValue("kept")}, {"gone", JsonValue()}, {"op", JsonValue("tap")}}});
    document.steps.push_back(script::ScriptStep{step::WaitFor{"a", std::nullopt}, {{"timeout_secs", JsonValue(3)}}});
    // The extra flow and on_failure entries do not replace the document's own keys, so only app is
    // added, in its sorted place before flow.
    document.extra = {
        {"flow", JsonValue("replaced")}, {"on_failure", JsonValue("go on")}, {"app", JsonValue("pellix")}};

    EXPECT_EQ(script::script_document_to_yaml(document),
              "app: pellix\n"
              "flow:\n"
              "- nav_back:\n    gone: null\n    note: kept\n"
              // The step's own null wins over the raw value, and a key the source had stays.
              "- wait_for:\n    id: a\n    timeout_secs: null\n");
    // on_failure is written only while this flag is set, and then always as stop.
    document.stop_on_failure = true;
    EXPECT_TRUE(script::script_document_to_yaml(document).ends_with("on_failure: stop\n"));
}

TEST(YamlWrite, Layout) {
    // A list inside a list starts on its own line under a bare dash, whereas an empty object stays
    // on the line of its key.
    vuro::JsonObject inner{
        {"b", JsonValue(vuro::JsonArray{JsonValue(1), JsonValue(vuro::JsonArray{JsonValue("x")})}), {}},
        {"c", JsonValue::object(), {}}};
    vuro::JsonObject top{{"a", JsonValue(inner), {}},
                         {"list",
                          JsonValue(vuro::JsonArray{
                              JsonValue(vuro::JsonObject{{"k", JsonValue(-3), {}}, {"m", JsonValue(nullptr), {}}})}),
                          {}},
                         {"odd key: yes", JsonValue("caf\xc3\xa9 \x7f"), {}}};
    // A map inside a list begins on the dash's line. The two bytes of the accented letter pass
    // through unchanged, but the control character 0x7f is escaped, which needs double quotes.
    EXPECT_EQ(script::yaml_write(JsonValue(top)),
              "a:\n"
              "  b:\n"
              "  - 1\n"
              "  -\n"
              "    - x\n"
              "  c: {}\n"
              "list:\n"
              "- k: -3\n"
              "  m: null\n"
              "\"odd key: yes\": \"caf\xc3\xa9 \\u007f\"\n");
    // YAML 1.1 reads a bare No as a boolean, so the text is quoted to stay a string.
    EXPECT_EQ(script::yaml_write(JsonValue("No")), "\"No\"\n");
    EXPECT_EQ(script::yaml_write(JsonValue("-x")), "\"-x\"\n");
    EXPECT_EQ(script::yaml_write(JsonValue("menu/file.open")), "menu/file.open\n");
}

}  // namespace
}  // namespace script_document_test
