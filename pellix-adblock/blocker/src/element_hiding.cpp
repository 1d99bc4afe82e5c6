/*
 * Answers the messages that the page script sends about which elements to hide. A "page" message
 * gets the selectors for its URL and the generichide flag; an "ids" message gets the selectors
 * that fit the class names and ids it reports. Both go through the engine set for the page's host,
 * and selectors are filtered before they are written as JSON. No answer at all means that the page
 * has nothing to do.
 */
#include "pellix/adblock/blocker/element_hiding.hpp"

#include <algorithm>
#include <vector>

#include <vuro/base/json_parse.hpp>
#include <vuro/base/json_write.hpp>

namespace pellix {

namespace {

// For a page message both name lists stay empty, as they are not even read.
struct ScriptMessage {
    bool page = false;  // else "ids"
    std::string url;
    std::vector<std::string> classes;
    std::vector<std::string> ids;
};

// The first `limit` texts of an array; none when it is not an array of texts
// as far as it is read.
std::optional<std::vector<std::string>> read_names(const vuro::JsonValue& value, std::size_t limit) {
    // Reading stops at the limit, so extra names are dropped without an error and a wrong type
    // beyond it goes unnoticed.
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> names;
    for (const vuro::JsonValue& item : value.as_array()) {
        if (names.size() == limit) break;
        if (!item.is_string()) return std::nullopt;
        names.push_back(item.as_string());
    }
    return names;
}

std::optional<ScriptMessage> read_message(std::string_view text) {
    auto parsed = vuro::json_parse(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const vuro::JsonObject& members = parsed->as_object();
    // A message with a repeated key is refused as a whole, since a lookup by name could see only
    // one of the two values.
    for (std::size_t i = 0; i < members.size(); ++i) {
        for (std::size_t j = i + 1; j < members.size(); ++j) {
            if (members[i].key == members[j].key) return std::nullopt;
        }
    }
    ScriptMessage message;
    const vuro::JsonValue* type = parsed->find("type");
    const vuro::JsonValue* url = parsed->find("url");
    if (!type || !type->is_string() || !url || !url->is_string()) return std::nullopt;
    message.url = url->as_string();
    if (type->as_string() == "page") {
        message.page = true;
        return message;
    }
    if (type->as_string() != "ids") return std::nullopt;
    for (auto [key, names] : {std::pair{"classes", &message.classes}, std::pair{"ids", &message.ids}}) {
        // A missing list counts as empty, but one of the wrong type rejects the message.
        if (const vuro::JsonValue* value = parsed->find(key)) {
            auto read = read_names(*value, kMaxReportedNames);
            if (!read) return std::nullopt;
            *names = std::move(*read);
        }
    }
    return message;
}

vuro::JsonValue safe_selectors(const std::vector<std::string>& selectors) {
    vuro::JsonArray out;
    for (const std::string& selector : selectors) {
        if (adblock_selector_is_safe(selector)) out.emplace_back(selector);
    }
    return out;
}

}  // namespace

// The script puts "{display:none!important}" after each selector, so a brace, semicolon, at sign
// or comment mark could end the rule early or start another. The text is not parsed: a semicolon
// inside a quoted attribute value is refused too.
bool adblock_selector_is_safe(std::string_view selector) {
    return selector.find_first_of("{};@") == std::string_view::npos && !selector.contains("/*") &&
           !selector.contains("*/");
}

CosmeticResources adblock_cosmetic_resources(const Blocker& blocker, std::string_view page_url) {
    const EngineSetRef set = adblock_engine_for_site(blocker, adblock_url_host(page_url));
    return set ? adblock_engine_cosmetics(*set, page_url) : CosmeticResources{};
}

std::optional<std::string> adblock_element_hiding_answer(const Blocker& blocker, std::string_view text) {
    if (!blocker) return std::nullopt;
    const std::optional<ScriptMessage> message = read_message(text);
    if (!message) return std::nullopt;
    // Needed for both kinds of message, as an ids answer depends on the page's generichide flag
    // and exceptions.
    const CosmeticResources page = adblock_cosmetic_resources(blocker, message->url);
    if (message->page) {
        vuro::JsonValue hide = safe_selectors(page.hide);
        // With generichide set, an answer goes out even without selectors, because it tells the
        // script to stop reporting names.
        if (hide.as_array().empty() && !page.generichide) return std::nullopt;
        return vuro::json_write(vuro::JsonObject{{"generichide", page.generichide, {}}, {"hide", std::move(hide), {}}});
    }
    if (page.generichide) return std::nullopt;
    // The set is taken again: the level may have changed in between.
    const EngineSetRef set = adblock_engine_for_site(blocker, adblock_url_host(message->url));
    if (!set) return std::nullopt;
    // The page's exceptions are passed on, so a selector excepted for this URL is not brought back
    // by a class or id match.
    vuro::JsonValue hide =
        safe_selectors(adblock_hidden_selectors(*set, message->classes, message->ids, page.exceptions));
    if (hide.as_array().empty()) return std::nullopt;
    return vuro::json_write(vuro::JsonObject{{"hide", std::move(hide), {}}});
}

}  // namespace pellix
