#include "vuro/core/automation_support.hpp"

#include <algorithm>
#include <utility>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro {
namespace {

using Capture = RefCell<std::optional<std::vector<std::string>>>;

// The user-interface thread's override; plain data, so it outlives no one.
thread_local std::optional<ModifierSet> t_synthetic_modifiers;

void set_capture(Capture& capture, bool on) {
    capture.replace(on ? std::optional<std::vector<std::string>>(std::in_place) : std::nullopt);
}

bool capture_text(Capture& capture, std::string_view text) {
    auto list = capture.borrow_mut();
    if (!*list) return false;
    (*list)->emplace_back(text);
    return true;
}

}  // namespace

void app_toolbar_scope_bind(NodeId node, NodeId host) {
    auto members = tree_core_state().toolbar_scope_members.borrow_mut();
    std::erase_if(*members, [&](const auto& member) { return member.second == node; });
    members->emplace_back(host, node);
}

std::optional<NodeId> app_toolbar_scope_host_of(NodeId node) {
    auto members = tree_core_state().toolbar_scope_members.borrow();
    for (const auto& [host, member] : *members)
        if (member == node) return host;
    return std::nullopt;
}

void app_synthetic_modifiers_set(std::optional<ModifierSet> modifiers) { t_synthetic_modifiers = modifiers; }

std::optional<ModifierSet> app_synthetic_modifiers() { return t_synthetic_modifiers; }

void app_capture_set_opened_urls(bool on) { set_capture(tree_core_state().captured_urls, on); }
void app_capture_set_announcements(bool on) { set_capture(tree_core_state().captured_announcements, on); }

bool app_capture_opened_url(std::string_view url) { return capture_text(tree_core_state().captured_urls, url); }
bool app_capture_announcement(std::string_view text) {
    return capture_text(tree_core_state().captured_announcements, text);
}

std::optional<std::vector<std::string>> app_captured_opened_urls() { return *tree_core_state().captured_urls.borrow(); }
std::optional<std::vector<std::string>> app_captured_announcements() {
    return *tree_core_state().captured_announcements.borrow();
}

std::optional<std::string> app_node_identity_text(NodeId node) {
    if (auto id = tree_element_id_of(node.pack()); id && !id->empty()) return id;
    const std::optional<Semantics> semantics = tree_semantics_of(node.pack());
    if (semantics && semantics->identifier && !semantics->identifier->empty()) return semantics->identifier;
    return std::nullopt;
}

}  // namespace vuro
