// Golden table: request lines to the step they carry (shown in its written
// form) or to the exact error.

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "vuro/base/json_write.hpp"
#include "vuro/script_protocol/request.hpp"
#include "vuro/script_protocol/step_json.hpp"

namespace step_read_test {
namespace {

// Every op name, in declared order, as the unknown-variant error lists them.
constexpr const char* kAllOps =
    "`id_catalog`, `id_mounted`, `wait_for`, `wait_idle`, `memory_usage`, `memory_watch`, `scroll_to`, `tap`, "
    "`key`, `drag`, `hover`, `pan`, `pinch`, `rotate`, `submit`, `input`, `set_value`, `toggle`, `activate`, "
    "`select`, `reorder`, `undo`, `redo`, `expand`, `tree_move`, `delete_row`, `swipe_row`, `web_eval`, "
    "`context_menu`, `menu`, `toolbar`, `assert_visible`, `assert_missing`, `assert_hidden`, `assert_text`, "
    "`assert_value`, `assert_frame`, `sample_pixel`, `assert_opened_url`, `assert_announced`, `assert_native`, "
    "`assert_no_placeholders`, `close_window`, `screenshot`, `pause`, `deep_link`, `open_url`, `navigate`, "
    "`nav_back`, `assert_route`, `dialog_mode`, `assert_not_presented`, `assert_presented`, `respond`, "
    "`a11y_audit`, `tests`, `run_tests`, `focus`, `assert_focused`, `expect_exit`, `size_class`, `resize`";

// The step inside a request line, read, then written back; or "error: " and
// the message.
std::string outcome(std::string_view step_text) {
    // The step is spliced in as raw text, not built as a JsonValue, so repeated keys, member order
    // and number spellings such as `2.0` reach the reader exactly as the table writes them. The
    // token is a fixed valid string, which leaves the step as the only thing that can fail.
    std::string line = R"({"token":"t","step":)" + std::string(step_text) + "}";
    auto request = vuro::read_request(line);
    // Only the message is kept. The line and column would depend on the wrapper added above, so
    // positions are checked separately in RequestRead.
    if (!request) return "error: " + request.error().message;
    // Writing the step back makes the reader's work visible in one string: unknown members are
    // gone, omitted ones show their defaults, keys are sorted, and an integer given for a float
    // field has become a float. `{"op":"wait_for","id":"list","timeout_secs":2}` thus returns with
    // `2.0`.
    return vuro::json_write(vuro::ser_step_to_json(request->step));
}

// One row of a table. Both members point at string literals, so an expectation that has to be
// joined at run time cannot be a row and is checked directly in its test.
struct Golden {
    const char* step;
    const char* expected;
};

// Taking a span lets tables of different lengths share this function. EXPECT, unlike ASSERT,
// carries on after a mismatch, so one run reports each bad row, and the streamed step text tells
// which row it was.
void check(std::span<const Golden> cases) {
    for (const auto& c : cases) EXPECT_EQ(outcome(c.step), c.expected) << c.step;
}

// A step comes either as an object, with `op` at any position, or as an array with the op first
// and its fields after it in declared order. Lengths in errors leave the op out: `["undo",1]` has
// length 1. Too few elements name the variant ("struct variant Step::Submit with 1 element"), too
// many give only the count ("1 element in sequence"). An op without fields ignores extra members
// in object form but rejects extra elements in array form.
const Golden kEncodingAndDispatch[] = {
    {R"({"op":"undo"})", R"({"op":"undo"})"},
    {R"({"op":"undo","id":"x","op2":[1]})", R"({"op":"undo"})"},
    {R"(["undo"])", R"({"op":"undo"})"},
    {R"(["undo",1])", "error: invalid length 1, expected 0 elements in sequence"},
    {R"({"id":"save","op":"tap"})",
     R"({"at":null,"id":"save","if_present":false,"modifiers":[],"op":"tap","repeat":null})"},
    {R"(["tap","save"])", R"({"at":null,"id":"save","if_present":false,"modifiers":[],"op":"tap","repeat":null})"},
    {R"({})", "error: missing field `op`"},
    {R"([])", "error: missing field `op`"},
    {R"({"op":"tap","op":"tap","id":"a"})", "error: duplicate field `op`"},
    {R"({"op":5})", "error: invalid type: integer `5`, expected variant identifier"},
    {R"([null])", "error: invalid type: null, expected variant identifier"},
    {R"("undo")", "error: invalid type: string \"undo\", expected internally tagged enum Step"},
    {R"(5)", "error: invalid type: integer `5`, expected internally tagged enum Step"},
    {R"(["submit"])", "error: invalid length 0, expected struct variant Step::Submit with 1 element"},
    {R"(["submit","a","b"])", "error: invalid length 2, expected 1 element in sequence"},
    // A bad value wins over a missing field, the first missing field in declared order is named.
    {R"({"op":"context_menu","item":5})", "error: invalid type: integer `5`, expected a string"},
    {R"({"op":"web_eval"})", "error: missing field `id`"},
};

TEST(StepRead, EncodingAndDispatch) {
    // Op names are case-sensitive. This case stands outside the table because its message ends
    // with the full op list, which is joined on here. A new op must therefore be added to
    // `kAllOps` at its declared position.
    EXPECT_EQ(outcome(R"({"op":"Undo"})"), "error: unknown variant `Undo`, expected one of " + std::string(kAllOps));
    check(kEncodingAndDispatch);
}

// Numbers fail in two ways. A wrong kind is an "invalid type", so `250.0` is refused for u64
// although it is whole; a right kind out of range is an "invalid value", so `repeat` takes
// 4294967295 but not 4294967296. A memory limit is a whole number or a string with a unit:
// "512MiB" is 512 * 1048576 = 536870912. Bad text gets the size message, while 1.5 fits neither
// form and gets the untagged enum one.
const Golden kWaitingMemoryScrollingAndTapping[] = {
    {R"({"op":"id_catalog"})", R"({"op":"id_catalog"})"},
    {R"(["id_mounted"])", R"({"op":"id_mounted"})"},
    {R"({"op":"wait_idle","timeout_secs":"x"})", R"({"op":"wait_idle"})"},
    {R"({"op":"wait_for","id":"list","timeout_secs":2})", R"({"id":"list","op":"wait_for","timeout_secs":2.0})"},
    {R"({"op":"wait_for","id":"list","timeout_secs":null})", R"({"id":"list","op":"wait_for","timeout_secs":null})"},
    {R"({"op":"wait_for"})", "error: missing field `id`"},
    {R"({"op":"wait_for","id":"l","timeout_secs":"2"})", "error: invalid type: string \"2\", expected f64"},
    {R"({"op":"memory_usage"})", R"({"fail_if_above":null,"op":"memory_usage"})"},
    {R"(["memory_usage"])", R"({"fail_if_above":null,"op":"memory_usage"})"},
    {R"({"op":"memory_usage","fail_if_above":"512MiB"})", R"({"fail_if_above":536870912,"op":"memory_usage"})"},
    {R"({"op":"memory_usage","fail_if_above":500000000})", R"({"fail_if_above":500000000,"op":"memory_usage"})"},
    {R"(["memory_usage","1G",1])", "error: invalid length 2, expected 1 element in sequence"},
    {R"({"op":"memory_usage","fail_if_above":"many"})",
     "error: memory size must be a non-negative whole byte count within u64, e.g. 500MB, 1G, or 512MiB"},
    {R"({"op":"memory_usage","fail_if_above":1.5})", "error: data did not match any variant of untagged enum Input"},
    {R"({"op":"memory_watch","interval_ms":250})", R"({"interval_ms":250,"op":"memory_watch"})"},
    {R"({"op":"memory_watch"})", "error: missing field `interval_ms`"},
    {R"({"op":"memory_watch","interval_ms":-1})", "error: invalid value: integer `-1`, expected u64"},
    {R"({"op":"memory_watch","interval_ms":250.0})", "error: invalid type: floating point `250.0`, expected u64"},
    {R"({"op":"scroll_to","id":"feed","edge":"middle"})",
     R"({"edge":"middle","id":"feed","op":"scroll_to","x":null,"y":null})"},
    {R"(["scroll_to","feed",null,10])", R"({"edge":null,"id":"feed","op":"scroll_to","x":10.0,"y":null})"},
    {R"({"op":"tap","id":"ok","repeat":4294967295,"at":[10,20.5],"modifiers":["shift"],"if_present":true,"color":{}})",
     R"({"at":[10.0,20.5],"id":"ok","if_present":true,"modifiers":["shift"],"op":"tap","repeat":4294967295})"},
    {R"({"op":"tap","id":"ok","if_present":null})", "error: invalid type: null, expected a boolean"},
    {R"({"op":"tap","id":"ok","repeat":4294967296})", "error: invalid value: integer `4294967296`, expected u32"},
    {R"({"op":"tap","id":"ok","repeat":-1})", "error: invalid value: integer `-1`, expected u32"},
    {R"({"op":"tap","id":"ok","repeat":2.0})", "error: invalid type: floating point `2.0`, expected u32"},
    {R"({"op":"tap","id":"ok","at":[10]})", "error: invalid length 1, expected an array of length 2"},
    {R"({"op":"tap","id":"ok","at":[]})", "error: invalid length 0, expected an array of length 2"},
    {R"({"op":"tap","id":"ok","at":[1,2,3]})", "error: invalid length 3, expected 2 elements in sequence"},
    {R"({"op":"tap","id":"ok","at":{"x":1,"y":2}})", "error: invalid type: map, expected an array of length 2"},
    {R"({"op":"tap","id":"ok","at":[1,true]})", "error: invalid type: boolean `true`, expected f64"},
    {R"({"op":"tap","id":"ok","modifiers":["shift",3]})", "error: invalid type: integer `3`, expected a string"},
    {R"({"op":"tap","id":"ok","modifiers":null})", "error: invalid type: null, expected a sequence"},
    {R"({"op":"tap","id":"a","id":"b"})", "error: duplicate field `id`"},
    {R"(["tap"])", "error: invalid length 0, expected struct variant Step::Tap with 5 elements"},
    {R"(["tap","ok",false,null,null,[],1])", "error: invalid length 6, expected 5 elements in sequence"},
};

// Omitted and null are not the same for each field. `timeout_secs` and `fail_if_above` treat both
// as null, but `if_present` and `modifiers` have a default that applies only when the member is
// left out; an explicit null is a type error. Points follow the array length rules too: `[10]` is
// short of "an array of length 2", `[1,2,3]` is over "2 elements in sequence".
TEST(StepRead, WaitingMemoryScrollingAndTapping) { check(kWaitingMemoryScrollingAndTapping); }

// The array rows pin the declared field order, which is part of the protocol: `drag` reads id,
// from, to, steps, modifiers, and `screenshot` reads name, window, in_process. Swapping two fields
// in a declaration would break array requests while object requests still worked. When both points
// of a `drag` are missing, the error names `from`, the earlier one. `in_process` is the boolean
// here that defaults to true.
const Golden kKeysGesturesScreenshotsAndPauses[] = {
    {R"({"op":"key","key":"Enter"})", R"({"id":null,"key":"Enter","modifiers":[],"op":"key"})"},
    {R"({"op":"key","key":"a","id":null,"modifiers":[]})", R"({"id":null,"key":"a","modifiers":[],"op":"key"})"},
    {R"({"op":"key","id":"search"})", "error: missing field `key`"},
    {R"({"op":"key","key":"s","modifiers":"ctrl"})", "error: invalid type: string \"ctrl\", expected a sequence"},
    {R"(["key"])", "error: invalid length 0, expected struct variant Step::Key with 3 elements"},
    {R"(["drag","list",[0,0],[5,5],null,["shift"]])",
     R"({"from":[0.0,0.0],"id":"list","modifiers":["shift"],"op":"drag","steps":null,"to":[5.0,5.0]})"},
    {R"({"op":"drag","id":"list","from":[0,0],"to":[0,300],"steps":3})",
     R"({"from":[0.0,0.0],"id":"list","modifiers":[],"op":"drag","steps":3,"to":[0.0,300.0]})"},
    {R"({"op":"drag","id":"list","from":[0,0],"to":[0,300],"steps":3.0})",
     "error: invalid type: floating point `3.0`, expected u32"},
    {R"({"op":"drag","id":"list","from":[0,0]})", "error: missing field `to`"},
    {R"({"op":"drag","id":"list"})", "error: missing field `from`"},
    {R"({"op":"drag","id":"list","from":[0],"to":[1,1]})", "error: invalid length 1, expected an array of length 2"},
    {R"(["drag","list",[10,10]])", "error: invalid length 2, expected struct variant Step::Drag with 5 elements"},
    {R"(["drag","list",[0,0],[5,5],2,[],"x"])", "error: invalid length 6, expected 5 elements in sequence"},
    {R"({"op":"hover","id":"row"})", R"({"at":null,"id":"row","leave":false,"op":"hover"})"},
    {R"({"op":"hover","id":"row","leave":null})", "error: invalid type: null, expected a boolean"},
    {R"({"op":"pan","id":"map","by":[10,-5],"steps":2})", R"({"by":[10.0,-5.0],"id":"map","op":"pan","steps":2})"},
    {R"({"op":"pinch","id":"map","scale":2})", R"({"id":"map","op":"pinch","scale":2.0,"steps":null})"},
    {R"(["rotate","map",-45.5])", R"({"id":"map","op":"rotate","rotation":-45.5,"steps":null})"},
    {R"({"op":"rotate","id":"map","rotation":"90"})", "error: invalid type: string \"90\", expected f64"},
    {R"({"op":"submit","id":"form","extra":1})", R"({"id":"form","op":"submit"})"},
    {R"({"op":"screenshot","name":"home"})", R"({"in_process":true,"name":"home","op":"screenshot","window":null})"},
    {R"(["screenshot","home","main",false])",
     R"({"in_process":false,"name":"home","op":"screenshot","window":"main"})"},
    {R"(["pause",0.5])", R"({"op":"pause","secs":0.5})"},
    {R"({"op":"pause","secs":-1})", R"({"op":"pause","secs":-1.0})"},
    {R"(["pause"])", "error: invalid length 0, expected struct variant Step::Pause with 1 element"},
    {R"(["pause",1,2])", "error: invalid length 2, expected 1 element in sequence"},
    {R"({"op":"pause","secs":1,"secs":2})", "error: duplicate field `secs`"},
};

// The reader checks types, not sense: a pause of -1 seconds is read and written back as `-1.0`.
// Code that runs a step cannot take a sensible range for granted just because the step was read.
TEST(StepRead, KeysGesturesScreenshotsAndPauses) { check(kKeysGesturesScreenshotsAndPauses); }

// A repeated step field is an error, but a repeated key inside `args` is not: the last value wins,
// so `{"a":1,"a":{...}}` keeps the object. Member names are case-sensitive, so `ID` is an unknown
// member and `id` counts as missing. A member is type-checked only if the op declares it:
// `delete_row` ignores `"index":"x"`. `select` takes a signed index, so -1 is read, while
// 9223372036854775808 is 2^63, one past the i64 maximum.
const Golden kInputValuesListsAndMenus[] = {
    {R"({"op":"input","id":"search","text":"a","key":"find_count","args":{"total":3,"current":1}})",
     R"({"args":{"current":1,"total":3},"id":"search","key":"find_count","op":"input","text":"a"})"},
    {R"(["input","search"])", R"({"args":null,"id":"search","key":null,"op":"input","text":null})"},
    {R"({"op":"input","id":"n","args":{"a":1,"a":{"y":null,"x":[]}}})",
     R"({"args":{"a":{"x":[],"y":null}},"id":"n","key":null,"op":"input","text":null})"},
    {R"(["input"])", "error: invalid length 0, expected struct variant Step::Input with 4 elements"},
    {R"({"op":"input","id":"n","args":[]})", "error: invalid type: sequence, expected a map"},
    {R"({"op":"set_value","id":"slider","value":3})", R"({"id":"slider","op":"set_value","value":3.0})"},
    {R"({"op":"set_value","id":"slider","value":"3"})", "error: invalid type: string \"3\", expected f64"},
    {R"({"op":"set_value","id":"slider","value":null})", "error: invalid type: null, expected f64"},
    {R"({"op":"set_value","id":"slider"})", "error: missing field `value`"},
    {R"(["set_value","zoom"])", "error: invalid length 1, expected struct variant Step::SetValue with 2 elements"},
    {R"({"op":"toggle","id":"switch","checked":true})", R"({"id":"switch","op":"toggle","value":null})"},
    {R"(["toggle","switch",false])", R"({"id":"switch","op":"toggle","value":false})"},
    {R"({"op":"toggle","id":"switch","value":1})", "error: invalid type: integer `1`, expected a boolean"},
    {R"(["activate","a",0])", R"({"id":"a","index":0,"op":"activate"})"},
    {R"({"op":"activate","id":"a","index":2.0})", "error: invalid type: floating point `2.0`, expected usize"},
    {R"({"op":"activate","id":"a","index":-1})", "error: invalid value: integer `-1`, expected usize"},
    {R"({"op":"activate","id":"a","index":true})", "error: invalid type: boolean `true`, expected usize"},
    {R"({"op":"activate","id":"a","index":"2"})", "error: invalid type: string \"2\", expected usize"},
    {R"({"op":"activate","id":"a","index":null})", "error: invalid type: null, expected usize"},
    {R"({"op":"activate","index":1})", "error: missing field `id`"},
    {R"({"op":"activate","ID":"a","index":0})", "error: missing field `id`"},
    {R"({"op":"activate","id":"a","id":"b","index":0})", "error: duplicate field `id`"},
    {R"(["activate","a"])", "error: invalid length 1, expected struct variant Step::Activate with 2 elements"},
    {R"(["activate","a",0,true])", "error: invalid length 3, expected 2 elements in sequence"},
    {R"({"op":"select","id":"list","index":-1})", R"({"id":"list","index":-1,"op":"select"})"},
    {R"({"op":"select","id":"list","index":2,"if_present":true})",
     R"({"id":"list","if_present":true,"index":2,"op":"select"})"},
    {R"({"op":"select","id":"list","index":9223372036854775808})",
     "error: invalid value: integer `9223372036854775808`, expected i64"},
    {R"({"op":"select","id":"list","index":2.0})", "error: invalid type: floating point `2.0`, expected i64"},
    {R"({"op":"reorder","id":"l","from":0,"to":3})", R"({"from":0,"id":"l","op":"reorder","to":3})"},
    {R"({"op":"reorder","id":"l","to":1})", "error: missing field `from`"},
    {R"({"op":"reorder","id":"l","from":1,"from":2})", "error: duplicate field `from`"},
    {R"(["reorder","l",1])", "error: invalid length 2, expected struct variant Step::Reorder with 3 elements"},
    {R"(["redo"])", R"({"op":"redo"})"},
    {R"({"op":"expand","id":"tree","row":"docs"})", R"({"expanded":true,"id":"tree","op":"expand","row":"docs"})"},
    {R"({"op":"expand","id":"tree","row":"docs","expanded":false})",
     R"({"expanded":false,"id":"tree","op":"expand","row":"docs"})"},
    {R"({"op":"expand","id":"tree","row":"docs","expanded":null})", "error: invalid type: null, expected a boolean"},
    {R"(["tree_move","tree","a",null,2])", R"({"id":"tree","index":2,"op":"tree_move","parent":null,"row":"a"})"},
    {R"({"op":"tree_move","id":"tree","row":0})", "error: invalid type: integer `0`, expected a string"},
    {R"(["tree_move","tree"])", "error: invalid length 1, expected struct variant Step::TreeMove with 4 elements"},
    {R"({"op":"delete_row","id":"list","row":0,"index":"x"})", R"({"id":"list","op":"delete_row","row":0})"},
    {R"({"op":"delete_row","id":"list","row":"3"})", "error: invalid type: string \"3\", expected usize"},
    {R"(["delete_row","l",1,2])", "error: invalid length 3, expected 2 elements in sequence"},
    {R"({"op":"swipe_row","id":"list","row":3})",
     R"({"action":0,"edge":null,"id":"list","key":null,"label":null,"op":"swipe_row","row":3})"},
    {R"(["swipe_row","list",3,null,1])",
     R"({"action":1,"edge":null,"id":"list","key":null,"label":null,"op":"swipe_row","row":3})"},
    {R"(["swipe_row","list",3,null,null])", "error: invalid type: null, expected usize"},
    {R"({"op":"web_eval","id":"web","script":"document.title","timeout_secs":3})",
     R"({"contains":null,"id":"web","op":"web_eval","script":"document.title","text":null,"timeout_secs":3.0})"},
    {R"({"op":"context_menu","id":"list","item":"Copy"})",
     R"({"id":"list","if_present":false,"item":"Copy","item_id":null,"key":null,"op":"context_menu","path":null})"},
    {R"({"op":"context_menu","id":"l","path":["File","Recent"]})",
     R"({"id":"l","if_present":false,"item":null,"item_id":null,"key":null,"op":"context_menu","path":["File","Recent"]})"},
    {R"({"op":"context_menu","item":"Copy"})", "error: missing field `id`"},
    {R"(["context_menu"])", "error: invalid length 0, expected struct variant Step::ContextMenu with 6 elements"},
    {R"(["context_menu","l",false,null,null,null,null,1])", "error: invalid length 7, expected 6 elements in sequence"},
    {R"({"op":"menu"})", R"({"id":null,"item":null,"key":null,"op":"menu","path":null})"},
    {R"(["menu",null,"Quit"])", R"({"id":null,"item":"Quit","key":null,"op":"menu","path":null})"},
    {R"({"op":"toolbar","item":"zoom","on":null})",
     R"({"args":null,"index":null,"item":"zoom","key":null,"on":null,"op":"toolbar","submit":false,"text":null})"},
    {R"({"op":"toolbar","item":"zoom","submit":null})", "error: invalid type: null, expected a boolean"},
    {R"({"op":"toolbar"})", "error: missing field `item`"},
    {R"(["toolbar","s",null,null,null,null,null,false,1])", "error: invalid length 8, expected 7 elements in sequence"},
};

// Defaults are not written back uniformly. `select` leaves out `if_present` when it was not given,
// whereas `context_menu` writes it as false. `expanded` becomes true and `action` becomes 0 when
// omitted, and neither accepts null: in `["swipe_row","list",3,null,null]` the first null fills an
// optional field, the second lands on `action` and fails.
TEST(StepRead, InputValuesListsAndMenus) { check(kInputValuesListsAndMenus); }

// `value` of `assert_value` is required yet may be null: `"value":null` is read, leaving it out is
// a missing field. It holds any JSON and keeps its types, so "12" stays a string, with nested keys
// sorted on output. `tolerance` of `sample_pixel` is a u8: 255 fits, 256 and -1 are out of range,
// 1.5 is the wrong type. A repeated field is refused even if its first value was null, as the
// `size_class` and `resize` rows show.
const Golden kAssertionsAndWindowSize[] = {
    {R"({"op":"assert_visible","id":"a","timeout_secs":2})", R"({"id":"a","op":"assert_visible"})"},
    {R"(["assert_visible"])", "error: invalid length 0, expected struct variant Step::AssertVisible with 1 element"},
    {R"(["assert_missing","x"])", R"({"id":"x","op":"assert_missing"})"},
    {R"({"op":"assert_missing","id":null})", "error: invalid type: null, expected a string"},
    {R"({"op":"assert_hidden","id":"a"})", R"({"id":"a","op":"assert_hidden"})"},
    {R"(["assert_hidden","a","b"])", "error: invalid length 2, expected 1 element in sequence"},
    {R"(["assert_text","title"])",
     R"({"args":null,"id":"title","key":null,"op":"assert_text","text":null,"timeout_secs":null})"},
    {R"({"op":"assert_text","id":"t","key":"a","key":"b"})", "error: duplicate field `key`"},
    {R"({"op":"assert_value","id":"field","value":null})", R"({"id":"field","op":"assert_value","value":null})"},
    {R"({"op":"assert_value","id":"f","value":{"b":[1,{"d":2,"c":-1}],"a":"12"}})",
     R"({"id":"f","op":"assert_value","value":{"a":"12","b":[1,{"c":-1,"d":2}]}})"},
    {R"({"op":"assert_value","id":"field"})", "error: missing field `value`"},
    {R"({"op":"assert_frame","id":"list","relative_to":null,"tolerance":0.5})",
     R"({"height":null,"id":"list","op":"assert_frame","relative_to":null,"tolerance":0.5,"width":null,"x":null,"y":null})"},
    {R"({"op":"sample_pixel","id":"c","x":1,"y":0.5,"color":"#FF00aa","tolerance":255})",
     R"({"color":"#FF00aa","id":"c","op":"sample_pixel","tolerance":255,"x":1.0,"y":0.5})"},
    {R"({"op":"sample_pixel","id":"canvas","x":1,"y":2})", "error: missing field `color`"},
    {R"({"op":"sample_pixel","x":1,"y":2})", "error: missing field `id`"},
    {R"({"op":"sample_pixel","id":"c","x":null,"y":2,"color":"#000000"})", "error: invalid type: null, expected f64"},
    {R"({"op":"sample_pixel","id":"c","x":1,"y":2,"color":"x","tolerance":256})",
     "error: invalid value: integer `256`, expected u8"},
    {R"({"op":"sample_pixel","id":"c","x":1,"y":2,"color":"x","tolerance":-1})",
     "error: invalid value: integer `-1`, expected u8"},
    {R"({"op":"sample_pixel","id":"c","x":1,"y":2,"color":"x","tolerance":1.5})",
     "error: invalid type: floating point `1.5`, expected u8"},
    {R"({"op":"assert_opened_url","url":"https://a.example/"})",
     R"({"op":"assert_opened_url","url":"https://a.example/"})"},
    {R"(["assert_opened_url"])",
     "error: invalid length 0, expected struct variant Step::AssertOpenedUrl with 1 element"},
    {R"(["assert_announced","Saved"])", R"({"op":"assert_announced","text":"Saved"})"},
    {R"(["assert_native","x","Save",1,true])",
     R"({"checked":true,"enabled":null,"id":"x","number":1.0,"op":"assert_native","text":"Save","visible":null})"},
    {R"(["assert_native","x",null,null,null,null,null,null])",
     "error: invalid length 7, expected 6 elements in sequence"},
    {R"({"op":"assert_no_placeholders"})", R"({"allow":[],"op":"assert_no_placeholders"})"},
    {R"([ "assert_no_placeholders", ["vuro.chart"] ])", R"({"allow":["vuro.chart"],"op":"assert_no_placeholders"})"},
    {R"({"op":"assert_no_placeholders","allow":null})", "error: invalid type: null, expected a sequence"},
    {R"({"op":"assert_no_placeholders","allow":"x"})", "error: invalid type: string \"x\", expected a sequence"},
    {R"({"op":"close_window"})", R"({"op":"close_window","window":null})"},
    {R"(["close_window","main"])", R"({"op":"close_window","window":"main"})"},
    {R"({"op":"size_class","width":"compact"})", R"({"height":null,"op":"size_class","width":"compact"})"},
    {R"({"op":"size_class","width":"huge","height":"compact"})",
     R"({"height":"compact","op":"size_class","width":"huge"})"},
    {R"({"op":"size_class"})", "error: missing field `width`"},
    {R"({"op":"size_class","width":2})", "error: invalid type: integer `2`, expected a string"},
    {R"({"op":"size_class","height":"compact"})", "error: missing field `width`"},
    {R"({"op":"size_class","width":"a","height":null,"height":"b"})", "error: duplicate field `height`"},
    {R"(["size_class"])", "error: invalid length 0, expected struct variant Step::SizeClass with 2 elements"},
    {R"({"op":"resize","width":1024,"height":768})",
     R"({"height":768.0,"op":"resize","restore":false,"width":1024.0})"},
    {R"(["resize",800])", R"({"height":null,"op":"resize","restore":false,"width":800.0})"},
    {R"(["resize"])", R"({"height":null,"op":"resize","restore":false,"width":null})"},
    {R"({"op":"resize","restore":null})", "error: invalid type: null, expected a boolean"},
    {R"(["resize",1,2,true,4])", "error: invalid length 4, expected 3 elements in sequence"},
    {R"({"op":"resize","width":null,"width":1})", "error: duplicate field `width`"},
};

// An op may come as a bare one-element array only if each of its fields can be omitted:
// `["resize"]` is read with nulls and false, but `["size_class"]` fails because `width` is
// required. Width names are not checked against a list at this stage, so "huge" is read like
// "compact".
TEST(StepRead, AssertionsAndWindowSize) { check(kAssertionsAndWindowSize); }

// `mode` and `shots` name a variant either as a string or as an object with exactly one key, so
// "always" and `{"always":null}` mean the same. The payload must be empty: null and `{}` are
// accepted, true is not. The name is checked first, so `{"modal":5}` reports the unknown variant
// and not the 5. Names match exactly: `on_failure` and `ALWAYS` are both refused. With two
// variants the error says "`a` or `b`", with three "one of".
const Golden kLinksNavigationModalsFocusAndTestRuns[] = {
    {R"(["deep_link","app://x"])", R"({"op":"deep_link","url":"app://x"})"},
    {R"({"op":"deep_link"})", "error: missing field `url`"},
    {R"(["deep_link"])", "error: invalid length 0, expected struct variant Step::DeepLink with 1 element"},
    {R"(["deep_link","a","b"])", "error: invalid length 2, expected 1 element in sequence"},
    {R"({"op":"open_url","url":"x","color":[1,2]})", R"({"op":"open_url","url":"x"})"},
    {R"({"op":"navigate","route":"settings"})", R"({"op":"navigate","route":"settings"})"},
    {R"({"op":"navigate","route":"a","route":"b"})", "error: duplicate field `route`"},
    {R"({"op":"nav_back"})", R"({"op":"nav_back"})"},
    {R"(["nav_back",true])", R"({"native":true,"op":"nav_back"})"},
    {R"({"op":"nav_back","native":null})", "error: invalid type: null, expected a boolean"},
    {R"(["assert_route","home"])", R"({"op":"assert_route","route":"home"})"},
    {R"({"op":"dialog_mode","mode":"scripted"})", R"({"mode":"scripted","op":"dialog_mode"})"},
    {R"({"op":"dialog_mode","mode":{"native":{}}})", R"({"mode":"native","op":"dialog_mode"})"},
    {R"({"op":"dialog_mode"})", "error: missing field `mode`"},
    {R"({"op":"dialog_mode","mode":"Native"})", "error: unknown variant `Native`, expected `native` or `scripted`"},
    {R"({"op":"dialog_mode","mode":{"modal":5}})", "error: unknown variant `modal`, expected `native` or `scripted`"},
    {R"({"op":"assert_not_presented","title":1})", R"({"op":"assert_not_presented"})"},
    {R"({"op":"assert_presented"})", R"({"op":"assert_presented","title":null})"},
    {R"({"op":"assert_presented","title":null})", R"({"op":"assert_presented","title":null})"},
    {R"({"op":"respond"})", R"({"button":null,"dismiss":false,"op":"respond","path":null,"text":null})"},
    {R"(["respond",2])", R"({"button":2,"dismiss":false,"op":"respond","path":null,"text":null})"},
    {R"({"op":"respond","button":-1})", R"({"button":-1,"dismiss":false,"op":"respond","path":null,"text":null})"},
    {R"(["respond",null,"yes",null,true])",
     R"({"button":null,"dismiss":true,"op":"respond","path":null,"text":"yes"})"},
    {R"(["respond",null,"yes",null,true,1])", "error: invalid length 5, expected 4 elements in sequence"},
    {R"({"op":"respond","button":1.0})", "error: invalid type: floating point `1.0`, expected i64"},
    {R"({"op":"respond","button":"1"})", "error: invalid type: string \"1\", expected i64"},
    {R"({"op":"respond","dismiss":null})", "error: invalid type: null, expected a boolean"},
    {R"({"op":"a11y_audit","id":"main"})", R"({"id":"main","op":"a11y_audit"})"},
    {R"(["a11y_audit"])", R"({"id":null,"op":"a11y_audit"})"},
    {R"(["tests"])", R"({"op":"tests"})"},
    {R"({"op":"run_tests"})",
     R"({"case_timeout_secs":null,"filter":[],"op":"run_tests","shots":"on-failure","timeout_secs":null})"},
    {R"({"op":"run_tests","filter":["Nav*"],"shots":{"always":null},"timeout_secs":30,"case_timeout_secs":2.5})",
     R"({"case_timeout_secs":2.5,"filter":["Nav*"],"op":"run_tests","shots":"always","timeout_secs":30.0})"},
    {R"({"op":"run_tests","filter":null})", "error: invalid type: null, expected a sequence"},
    {R"({"op":"run_tests","filter":["a",3]})", "error: invalid type: integer `3`, expected a string"},
    {R"({"op":"run_tests","shots":"on_failure"})",
     "error: unknown variant `on_failure`, expected one of `never`, `on-failure`, `always`"},
    {R"({"op":"run_tests","shots":"ALWAYS"})",
     "error: unknown variant `ALWAYS`, expected one of `never`, `on-failure`, `always`"},
    {R"({"op":"run_tests","shots":null})", "error: invalid type: null, expected string or map"},
    {R"({"op":"run_tests","shots":["always"]})", "error: invalid type: sequence, expected string or map"},
    {R"({"op":"run_tests","shots":{}})", "error: invalid value: map, expected map with a single key"},
    {R"({"op":"run_tests","shots":{"never":null,"always":null}})",
     "error: invalid value: map, expected map with a single key"},
    {R"({"op":"run_tests","shots":{"always":true}})", "error: invalid type: boolean `true`, expected unit"},
    {R"({"op":"focus","focused":"yes"})", "error: invalid type: string \"yes\", expected a boolean"},
    {R"({"op":"focus","id":"x"})", R"({"focused":null,"id":"x","op":"focus"})"},
    {R"(["assert_focused","x",false])", R"({"focused":false,"id":"x","op":"assert_focused"})"},
    {R"(["assert_focused"])", "error: invalid length 0, expected struct variant Step::AssertFocused with 2 elements"},
    {R"({"op":"expect_exit"})", R"({"op":"expect_exit","within":null})"},
    {R"({"op":"expect_exit","within":0.5})", R"({"op":"expect_exit","within":0.5})"},
};

// `native` of `nav_back` is written only when given, while `respond` writes each of its four
// fields. Its array order is button, text, path, dismiss, so `["respond",null,"yes",null,true]`
// sets the text and the dismissal. The `focus` row with "yes" has no id either, yet the bad value
// is what gets reported.
TEST(StepRead, LinksNavigationModalsFocusAndTestRuns) { check(kLinksNavigationModalsFocusAndTestRuns); }

// Guards the coverage of the tables. An op counts only if some row with it is read successfully;
// rows that expect an error add nothing. Adding an op to the protocol makes this test fail until a
// table holds a valid step for it.
TEST(StepRead, EveryOperationAppearsInTheGoldenTables) {
    std::set<std::size_t> read;
    // The table arrays have different lengths and hence different types; wrapping each in a span
    // gives the list one element type. A new table has to be added here as well, or its ops are
    // not counted.
    for (std::span<const Golden> table :
         {std::span<const Golden>(kEncodingAndDispatch), std::span<const Golden>(kWaitingMemoryScrollingAndTapping),
          std::span<const Golden>(kKeysGesturesScreenshotsAndPauses),
          std::span<const Golden>(kInputValuesListsAndMenus), std::span<const Golden>(kAssertionsAndWindowSize),
          std::span<const Golden>(kLinksNavigationModalsFocusAndTestRuns)}) {
        for (const auto& c : table) {
            auto step = vuro::read_request(R"({"token":"t","step":)" + std::string(c.step) + "}");
            // `index()` is the position of the alternative the step holds, so the set collects
            // distinct ops however many rows share one.
            if (step) read.insert(step->step.index());
        }
    }
    EXPECT_EQ(read.size(), vuro::kStepOperationCount);
    // Fixed points that catch a shift in the declared order: 0 is the first name in `kAllOps`, 61
    // the last of its 62, and 54 lies in between. An op inserted in the middle moves the later
    // ones and fails here even if the count was updated.
    EXPECT_EQ(vuro::step_op_name_at(0), "id_catalog");
    EXPECT_EQ(vuro::step_op_name_at(54), "a11y_audit");
    EXPECT_EQ(vuro::step_op_name_at(61), "resize");
    // The same index has a second name, the one used in errors such as "struct variant
    // Step::Submit"; the digits in `a11y_audit` make its spelling less than obvious.
    EXPECT_EQ(vuro::step_variant_name_at(54), "A11yAudit");
}

// Covers the line around the step. Like a step, a request may be an object in any member order or
// an array, here token then step, and unknown members are skipped. Unlike a step, a surplus array
// element is reported as "trailing characters", not as an invalid length.
TEST(RequestRead, ObjectAndArrayForms) {
    struct Case {
        const char* line;
        // A std::string, not a pointer as in Golden, because the unknown-op message is joined at
        // run time.
        std::string expected;  // "token|step" or the error with its position
    };
    // Column 32 is the closing quote of "Undo" in a line that starts
    // `{"token":"t","step":{"op":"Undo"`. Two rows share this text, one complete and one cut off
    // after `"id":`, which shows that the op is checked as soon as it is read.
    const std::string kUnknownUndo =
        "unknown variant `Undo`, expected one of " + std::string(kAllOps) + " at line 1 column 32";
    // Columns count from 1. A missing field is placed at the closing brace: `id` of `activate` at
    // 47. A wrong token type, an unknown op and a repeated `op` are reported at once, even on a
    // line that breaks off later. Other step fields wait until the step has been scanned: with
    // `"id":5,}` the trailing comma at column 40 is reported, not the 5. Changing when values are
    // checked would change which error a client sees.
    const Case cases[] = {
        {R"({"step":{"op":"undo"},"token":"t"})", R"(t|{"op":"undo"})"},
        {R"({"token":"t","id":5,"step":{"op":"undo"}})", R"(t|{"op":"undo"})"},
        {R"(  ["t", {"op":"undo"}]  )", R"(t|{"op":"undo"})"},
        {R"(["t"])", "invalid length 1, expected struct Request with 2 elements at line 1 column 5"},
        {R"(["t",{"op":"undo"},1])", "trailing characters at line 1 column 20"},
        {R"({"token":"t"})", "missing field `step` at line 1 column 13"},
        {R"({})", "missing field `token` at line 1 column 2"},
        {R"({"step":{"op":"undo"}})", "missing field `token` at line 1 column 22"},
        {R"({"token":"a","token":"b","step":{"op":"undo"}})", "duplicate field `token` at line 1 column 20"},
        {R"({"token":5,"step":{"op":"undo"}})", "invalid type: integer `5`, expected a string at line 1 column 10"},
        {R"("t")", "invalid type: string \"t\", expected struct Request at line 1 column 3"},
        {R"({"token":"t","step":{"op":"activate","id":"a","index":2.0}})",
         "invalid type: floating point `2.0`, expected usize at line 1 column 57"},
        {R"({"token":"t","step":{"op":"activate","index":2}})", "missing field `id` at line 1 column 47"},
        {R"({"token":"t","step":["activate","a"]})",
         "invalid length 1, expected struct variant Step::Activate with 2 elements at line 1 column 36"},
        {R"({"token":"t","step":{"op":"Undo"}})", kUnknownUndo},
        // Syntax errors, and the order in which problems are met.
        {"", "EOF while parsing a value at line 1 column 0"},
        {R"({"token":"t","step":{"op":"undo"})", "EOF while parsing an object at line 1 column 33"},
        {R"({"token":"t","step":{"op":"undo"}} x)", "trailing characters at line 1 column 36"},
        {R"({"token":5,"step":)", "invalid type: integer `5`, expected a string at line 1 column 10"},
        {R"({"token":"t","step":{"op":"Undo","id":})", kUnknownUndo},
        {R"({"token":"t","step":{"op":"tap","id":5,})", "trailing comma at line 1 column 40"},
        {R"({"token":"t","step":{"op":"tap","op":)", "duplicate field `op` at line 1 column 36"},
    };
    for (const auto& c : cases) {
        auto request = vuro::read_request(c.line);
        // The token is part of the result, so a row also proves that it was not lost or mixed up
        // with the step. `to_string()` is used on failure because, unlike `message`, it includes
        // the position.
        std::string got = request ? request->token + "|" + vuro::json_write(vuro::ser_step_to_json(request->step))
                                  : request.error().to_string();
        EXPECT_EQ(got, c.expected) << c.line;
    }
}

// The two entry points must word an error alike. They differ in position, which only text has, and
// in the order in which members are met.
TEST(StepRead, FromTextAndFromValueAgree) {
    auto from_text = vuro::read_step_from_text(R"({"op":"tap","id":"a","repeat":-1})");
    // ASSERT ends the test here if the read succeeded, since the next line asks for an error that
    // would not exist.
    ASSERT_FALSE(from_text);
    // Column 32 is the last character of `-1`.
    EXPECT_EQ(from_text.error().to_string(), "invalid value: integer `-1`, expected u32 at line 1 column 32");

    // The same step as above, built in memory with `repeat` set before `id`, so the message is
    // seen not to depend on the order of the calls.
    vuro::JsonValue step = vuro::JsonValue::object();
    step.set("op", "tap");
    step.set("repeat", -1);
    step.set("id", "a");
    auto from_value = vuro::read_step_from_value(step);
    ASSERT_FALSE(from_value);
    // No line or column follows the message, as there is no text to point into.
    EXPECT_EQ(from_value.error().to_string(), "invalid value: integer `-1`, expected u32");

    // In memory a step's members are read in ascending key order.
    vuro::JsonValue two_bad = vuro::JsonValue::object();
    two_bad.set("op", "tap");
    two_bad.set("repeat", "x");
    // Both values are bad, and `repeat` was set first. The error is still about `at`, which sorts
    // before it, so insertion order does not decide which problem is reported.
    two_bad.set("at", "y");
    EXPECT_EQ(vuro::read_step_from_value(two_bad).error().message,
              "invalid type: string \"y\", expected an array of length 2");
}

}  // namespace
}  // namespace step_read_test
