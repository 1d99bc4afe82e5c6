/*
 * Builds the script that gives a page its message API and turns the text that script posts back
 * into a report. The script keeps a map from request id to promise. Each send posts a JSON
 * envelope holding name, id and payload, and page_message_report reads that envelope and adds the
 * sender's origin and frame. A reply carrying the same id settles the promise.
 */
#include "vuro/webview/page_bridge.hpp"

#include "json_fields.hpp"
#include "vuro/base/text.hpp"
#include "vuro/url/url.hpp"
#include "vuro/webview/bridge_formats.hpp"

namespace vuro::webview {

namespace {

// Pages rely on every character of this text: the promise and handler object
// semantics are part of the page API.
constexpr std::string_view kScriptHead = "(()=>{if(window.vuroMessage)return;const NAMES=";
// Opens the body of send and leaves it open; kPageApi closes it, so the pieces only parse in the
// order build_bridge_script joins them.
constexpr std::string_view kScriptState =
    ";let next=1+Math.floor(Math.random()*1e9);const waiting=new Map();const hooked=new Set();"
    "const settle=(id,v)=>{const r=waiting.get(id);if(r){waiting.delete(id);r(v===undefined?null:v);}};"
    "Object.defineProperty(window,'__vuroMessageReply',{value:settle});const send=(name,text)=>{";
// The reply listener is added on the first send, and the hooked set keeps later sends from adding
// it again.
constexpr std::string_view kSendBody =
    "const w=window.chrome&&window.chrome.webview;if(!w)return Promise.reject(new Error('no host'));"
    "if(!hooked.has('')){hooked.add('');w.addEventListener('message',e=>{const d=e.data;"
    "if(d&&typeof d==='object'&&'vuroMessageReply' in d)settle(d.vuroMessageReply,d.value);});}"
    "const id=next++;return new Promise(r=>{waiting.set(id,r);"
    "w.postMessage(JSON.stringify({vuroMessage:name,id:id,payload:text}));});";
constexpr std::string_view kPageApi =
    "};Object.defineProperty(window,'vuroMessage',{value:(name,payload)=>{try{return send(String(name),"
    "payload==null?'':String(payload));}catch(e){return Promise.reject(e);}}});";
// A name the window already has is left alone, and a rejected send is swallowed because
// postMessage returns nothing to the page.
constexpr std::string_view kHandlerObjects =
    "for(const n of NAMES){if(!(n in window))Object.defineProperty(window,n,{value:Object.freeze({postMessage:t=>{"
    "send(n,String(t)).catch(()=>{});}})});}";
constexpr std::string_view kScriptTail = "})();";

}  // namespace

std::string build_bridge_script(std::span<const std::string> message_names) {
    if (message_names.empty()) return {};
    std::string script(kScriptHead);
    script += detail::write_string_array(message_names);
    script += kScriptState;
    script += kSendBody;
    script += kPageApi;
    script += kHandlerObjects;
    script += kScriptTail;
    return script;
}

// Text that does not parse as a URL gives an empty origin rather than an error.
std::string page_origin(std::string_view url) {
    auto parsed = url::Url::parse(utf8_lossy(url));
    if (!parsed) return {};
    return parsed->origin().ascii_serialization();
}

std::optional<std::string> page_message_report(std::string_view message_text, std::string_view view_url,
                                               bool main_frame) {
    auto envelope = read_envelope(utf8_lossy(message_text));
    if (!envelope) return std::nullopt;
    WebScriptMessage message{std::move(envelope->name), std::move(envelope->payload), page_origin(view_url),
                             main_frame};
    return write_message_report(envelope->id, message);
}

}  // namespace vuro::webview
