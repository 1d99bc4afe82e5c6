/*
 * Builds the scripts for a page: the message bridge if any names are given, then one per style,
 * then the user scripts, in that order.
 */
#include "vuro/webview/content_scripts.hpp"

#include "json_fields.hpp"
#include "vuro/webview/page_bridge.hpp"
#include "vuro/webview/script_text.hpp"

namespace vuro::webview {

namespace {

constexpr std::string_view kStyleHead = "(()=>{const css=";
// Early on a document may have neither head nor root element; add then returns false and is tried
// once more at the next readystatechange.
constexpr std::string_view kStyleTail =
    ";const add=()=>{const r=document.head||document.documentElement;if(!r)return false;"
    "const s=document.createElement('style');s.setAttribute('data-vuro-user-style','');s.textContent=css;"
    "r.appendChild(s);return true;};if(!add())document.addEventListener('readystatechange',add,{once:true});})();";

std::string style_script(const std::string& css) {
    std::string out(kStyleHead);
    out += js_string_literal(css);
    out += kStyleTail;
    return out;
}

}  // namespace

std::string user_script_text(const UserScript& script) {
    std::string text = script.source ? *script.source : std::string();
    if (script.at_document_end) {
        // The newline before the closing brace ends a line comment on the source's last line,
        // which would otherwise swallow the wrapper.
        text = "(()=>{const run=()=>{" + text +
               "\n};if(document.readyState==='loading')document.addEventListener('DOMContentLoaded',run,{once:true});"
               "else run();})();";
    }
    // Wrapped last, so in a subframe the DOMContentLoaded listener is not even registered.
    if (script.main_frame_only) text = "if(window===window.top){" + text + "\n}";
    return text;
}

std::vector<std::string> content_page_scripts(std::span<const std::string> message_names,
                                              std::span<const std::shared_ptr<const std::string>> styles,
                                              std::span<const UserScript> scripts) {
    std::vector<std::string> out;
    if (!message_names.empty()) out.push_back(build_bridge_script(message_names));
    // A null style still gives a script, with empty css.
    for (const auto& style : styles) out.push_back(style_script(style ? *style : std::string()));
    for (const UserScript& script : scripts) out.push_back(user_script_text(script));
    return out;
}

std::string page_scripts_json(std::span<const std::string> scripts) { return detail::write_string_array(scripts); }

}  // namespace vuro::webview
