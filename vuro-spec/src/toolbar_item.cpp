#include "vuro/spec/toolbar_item.hpp"

#include <algorithm>

#include "vuro/base/overloaded.hpp"

namespace vuro {
namespace {

bool apply_change(const ToolbarItemUpdate& update, ToolbarItem& item) {
    auto* entry = std::get_if<ToolbarTextEntry>(&item.kind);
    auto* toggle = std::get_if<ToolbarToggle>(&item.kind);
    auto* picker = std::get_if<ToolbarPicker>(&item.kind);
    using U = ToolbarItemUpdate;
    return std::visit(
        Overloaded{
            [&](const U::Focus&) { return entry != nullptr; },
            [&](const U::Text& c) {
                if (!entry) return false;
                entry->text = c.text;
                return true;
            },
            [&](const U::Checked& c) {
                if (!toggle) return false;
                toggle->checked = c.checked;
                return true;
            },
            [&](const U::Selected& c) {
                if (!picker || c.index >= picker->options.size()) return false;
                picker->selected = c.index;
                return true;
            },
            [&](const U::Enabled& c) {
                item.enabled = c.enabled;
                return true;
            },
            [&](const U::Suggestions& c) {
                if (!entry) return false;
                entry->suggestions = c.suggestions;
                return true;
            },
            [&](const U::Title& c) {
                item.title = c.title;
                item.subtitle = c.subtitle;
                return true;
            },
            [&](const U::SecondText& c) {
                if (!entry) return false;
                entry->second_text = c.text;
                return true;
            },
        },
        update.change);
}

}  // namespace

bool spec_toolbar_items_apply(const ToolbarItemUpdate& update, std::vector<ToolbarItem>& items) {
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const ToolbarItem& item) { return item.id == update.id; });
    if (it == items.end()) return false;
    return apply_change(update, *it);
}

}  // namespace vuro
