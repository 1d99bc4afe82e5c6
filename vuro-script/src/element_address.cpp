/*
 * Turns script steps into answers that say which declared element they touched and how strongly. A
 * step is classified and its element ids are read before it runs; after a successful run the first
 * id is looked up in the catalog and attached as evidence. Addresses have the form id or id:key,
 * and the key must have exactly one spelling, so equal keys compare as equal text. A separate
 * depth-first search collects menu commands that fit given criteria.
 */
#include "vuro/script/element_address.hpp"

#include <algorithm>
#include <array>
#include <type_traits>

#include <fmt/format.h>

#include "vuro/base/ascii.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/script/interpreter.hpp"
#include "vuro/script/runner.hpp"
#include "vuro/script/runner_services.hpp"
#include "vuro/script/support.hpp"
#include "vuro/script_protocol/step_json.hpp"

namespace vuro::script {
namespace {

// The bytes that stand bare in a key. check_key uses the set both ways: a bare byte must be in it,
// an escaped byte must not.
bool unreserved(unsigned char byte) {
    return is_ascii_alnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Lowercase digits give -1 like any other byte, so that an escape has one spelling.
int upper_hex(unsigned char byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    return -1;
}

// Returns a complaint, or nullopt for a canonical key. "a%20b" passes; "a b" fails for its bare
// space, "%2f" for its lowercase digit, and "%41" because A needs no escape.
std::optional<std::string> check_key(std::string_view key) {
    std::string decoded;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto byte = static_cast<unsigned char>(key[i]);
        if (unreserved(byte)) {
            decoded.push_back(static_cast<char>(byte));
            continue;
        }
        // The bound keeps both digit reads inside the key: in "%4", i is 0 and 0 + 2 reaches the
        // size of 2, so the key is refused.
        if (byte != '%' || i + 2 >= key.size()) {
            return "noncanonical element key; use percent-encoded UTF-8";
        }
        const int high = upper_hex(static_cast<unsigned char>(key[i + 1]));
        const int low = upper_hex(static_cast<unsigned char>(key[i + 2]));
        if (high < 0 || low < 0) return "element key escapes require uppercase hexadecimal";
        const auto value = static_cast<unsigned char>(high * 16 + low);
        if (unreserved(value)) return "unnecessary element key escape";
        decoded.push_back(static_cast<char>(value));
        // Skips the two digits; the loop's own step passes the percent sign.
        i += 2;
    }
    // Checked on the decoded bytes, since one character may span several escapes: "%C3%A9" is
    // valid, "%C3" alone is not.
    if (!runner_valid_utf8(decoded)) return "element key is not UTF-8";
    return std::nullopt;
}

// Holds the titles of the open submenus in titles, pushed before the descent and popped after it,
// so the vector is back to its former state when a call returns.
void walk_menu(std::span<const MenuItem> items, const MenuCriteria& criteria, std::vector<std::string>& titles,
               std::vector<MenuMatch>& matches) {
    for (const MenuItem& item : items) {
        if (const auto* submenu = std::get_if<MenuItem::Submenu>(&item.value)) {
            titles.push_back(submenu->title);
            walk_menu(submenu->children, criteria, titles, matches);
            titles.pop_back();
            continue;
        }
        const auto* command = std::get_if<MenuItem::Command>(&item.value);
        if (command == nullptr) continue;
        bool hit = false;
        // An item id decides alone; title and command id are then ignored. Without one, either of
        // the two is enough for a hit.
        if (criteria.item_id) {
            hit = command->element_id == criteria.item_id;
        } else {
            hit =
                (!command->title.empty() && criteria.title && command->title == *criteria.title) ||
                (command->role && criteria.command_id && menu_role_command_id(*command->role) == *criteria.command_id);
        }
        if (!hit) continue;
        const std::vector<std::string>& path = criteria.path;
        // The path is compared with the innermost titles. Inside File > Export, the path {Export}
        // fits and {File} does not; an empty path fits anywhere. The size test comes first because
        // the iterator subtraction would otherwise run before the start of titles.
        if (!path.empty() &&
            (titles.size() < path.size() || !std::equal(path.begin(), path.end(), titles.end() - path.size()))) {
            continue;
        }
        // Disabled commands are reported too, with their flag; an action of 0 becomes nullopt.
        matches.push_back(
            MenuMatch{command->action != 0 ? std::optional(command->action) : std::nullopt, command->enabled, titles});
    }
}

}  // namespace

// Reads the ids from the step's JSON form, so a step that writes one of these keys needs no case
// of its own. The order matters: script_resolve_and_run takes the first entry for its evidence.
std::vector<std::string> step_element_ids(const Step& step) {
    const JsonValue object = ser_step_to_json(step);
    if (!object.is_object()) panic("serializable step");
    std::vector<std::string> ids;
    for (std::string_view key : {"id", "relative_to", "item_id"}) {
        if (const JsonValue* value = object.find(key); value != nullptr && value->is_string()) {
            ids.push_back(value->as_string());
        }
    }
    if (const auto* toolbar = std::get_if<step::Toolbar>(&step)) ids.push_back(toolbar->item);
    return ids;
}

// Sorts a step by what its success proves. A step type not named here compiles and falls through
// to nullopt, which leaves its reply without id evidence.
std::optional<EvidenceClass> step_evidence_class(const Step& step) {
    return std::visit(
        [](const auto& op) -> std::optional<EvidenceClass> {
            using T = std::decay_t<decltype(op)>;
            // A script that merely ran is an observation; it becomes an assertion once the step
            // states an expected result.
            if constexpr (std::is_same_v<T, step::WebEval>) {
                return op.contains || op.text ? EvidenceClass::assertion : EvidenceClass::observed;
            } else if constexpr (std::is_same_v<T, step::WaitFor>) {
                return EvidenceClass::observed;
            } else if constexpr (std::is_same_v<T, step::AssertMissing> || std::is_same_v<T, step::AssertHidden>) {
                return EvidenceClass::negative;
            } else if constexpr (std::is_same_v<T, step::AssertVisible> || std::is_same_v<T, step::AssertText> ||
                                 std::is_same_v<T, step::AssertValue> || std::is_same_v<T, step::AssertFrame> ||
                                 std::is_same_v<T, step::AssertNative> || std::is_same_v<T, step::AssertFocused>) {
                return EvidenceClass::assertion;
            } else if constexpr (std::is_same_v<T, step::ScrollTo> || std::is_same_v<T, step::Tap> ||
                                 std::is_same_v<T, step::Key> || std::is_same_v<T, step::Drag> ||
                                 std::is_same_v<T, step::Hover> || std::is_same_v<T, step::Pan> ||
                                 std::is_same_v<T, step::Pinch> || std::is_same_v<T, step::Rotate> ||
                                 std::is_same_v<T, step::Submit> || std::is_same_v<T, step::Input> ||
                                 std::is_same_v<T, step::SetValue> || std::is_same_v<T, step::Toggle> ||
                                 std::is_same_v<T, step::Select> || std::is_same_v<T, step::Reorder> ||
                                 std::is_same_v<T, step::Expand> || std::is_same_v<T, step::TreeMove> ||
                                 std::is_same_v<T, step::DeleteRow> || std::is_same_v<T, step::SwipeRow> ||
                                 std::is_same_v<T, step::ContextMenu> || std::is_same_v<T, step::Menu> ||
                                 std::is_same_v<T, step::Toolbar> || std::is_same_v<T, step::Focus>) {
                return EvidenceClass::interaction;
            } else {
                return std::nullopt;
            }
        },
        step);
}

// Splits the address, finds the id and checks the key. "app::row:42" gives the id "app::row" and
// the key "42", while "app::save" has no key. The returned pointer leads into the catalog's
// storage and is valid only as long as that is.
std::expected<const vuro::ElementIdCatalogEntry*, std::string> element_id_resolve(
    std::span<const vuro::ElementIdCatalogEntry> catalog, std::string_view text) {
    // A double colon belongs to the id; the first lone colon separates the key.
    std::optional<std::size_t> separator;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ':') continue;
        if (i + 1 < text.size() && text[i + 1] == ':') {
            ++i;
            continue;
        }
        separator = i;
        break;
    }
    const std::string_view base = separator ? text.substr(0, *separator) : text;
    const auto entry = std::ranges::find(catalog, base, &vuro::ElementIdCatalogEntry::id);
    if (entry == catalog.end()) return std::unexpected(fmt::format("undeclared element ID {}", base));
    // A keyed entry demands a key and a static one forbids it.
    if (entry->keyed != separator.has_value()) {
        return std::unexpected(fmt::format("element ID {} has wrong static/keyed shape", text));
    }
    if (separator) {
        if (std::optional<std::string> fault = check_key(text.substr(*separator + 1))) {
            return std::unexpected(*std::move(fault));
        }
    }
    return &*entry;
}

const vuro::ElementIdCatalog& element_id_catalog() { return tree_element_id_catalog_error(); }

std::string_view menu_role_command_id(MenuRole role) { return spec_menu_role_title_key(role); }

// Matches come in menu order, depth first; several commands may fit, and the choice is left to the
// caller.
std::vector<MenuMatch> menu_collect_matches(std::span<const MenuItem> items, const MenuCriteria& criteria) {
    std::vector<MenuMatch> matches;
    std::vector<std::string> titles;
    walk_menu(items, criteria, titles, matches);
    return matches;
}

// Runs one step and completes its reply. Classification and ids are taken first because the step
// is moved into run_step.
StepReply script_resolve_and_run(Step step, std::uint32_t sequence) {
    const std::optional<EvidenceClass> evidence = step_evidence_class(step);
    const std::vector<std::string> ids = step_element_ids(step);
    // Stays true unless the step says if_present and its element is missing. It is looked up
    // before the run, since the step itself may make the element vanish.
    bool present = true;
    const auto check_presence = [&](const std::string& id, bool if_present) {
        if (if_present) present = runner_find_element(id).has_value();
    };
    if (const auto* tap = std::get_if<step::Tap>(&step)) check_presence(tap->id, tap->if_present);
    if (const auto* select = std::get_if<step::Select>(&step)) check_presence(select->id, select->if_present);
    if (const auto* menu = std::get_if<step::ContextMenu>(&step)) check_presence(menu->id, menu->if_present);
    StepReply reply = run_step(std::move(step), sequence);
    // A step skipped for a missing element may still succeed, but it touched nothing and so earns
    // no evidence.
    if (reply.ok && evidence && !ids.empty() && present) {
        const ElementIdCatalog& catalog = element_id_catalog();
        if (catalog) {
            // An undeclared or malformed id does not spoil the reply; it merely goes without
            // evidence.
            if (auto entry = element_id_resolve(*catalog, ids.front())) {
                reply.id_evidence = {IdEvidence{(*entry)->id, *evidence}};
            }
        }
    }
    reply.fast_animations = runner_fast_animations();
    return reply;
}

}  // namespace vuro::script
