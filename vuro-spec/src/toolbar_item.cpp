/*
 * Applies one update to the toolbar item that has the update's id, and reports whether the item
 * could take it. The list is searched first, then a visitor checks the item's kind before it
 * writes. A false result means that no item was changed.
 */
#include "vuro/spec/toolbar_item.hpp"

#include <algorithm>

#include "vuro/base/overloaded.hpp"

namespace vuro {
namespace {

// At most one of the three pointers is non-null, because the item's variant holds one kind at a
// time. Enabled and title changes need none of them and so apply to items of every kind.
bool apply_change(const ToolbarItemUpdate& update, ToolbarItem& item) {
    auto* entry = std::get_if<ToolbarField>(&item.kind);
    auto* toggle = std::get_if<ToolbarToggle>(&item.kind);
    auto* picker = std::get_if<ToolbarSegmented>(&item.kind);
    using U = ToolbarItemUpdate;
    // Each kind of change needs its own branch here, or the visit does not compile. Focus writes
    // nothing; its result only tells whether the item is a field.
    return std::visit(Overloaded{
                          [&](const U::Focus&) { return entry != nullptr; },
                          [&](const U::Value& c) {
                              if (!entry) return false;
                              entry->value = c.text;
                              return true;
                          },
                          [&](const U::Checked& c) {
                              if (!toggle) return false;
                              toggle->checked = c.checked;
                              return true;
                          },
                          [&](const U::Selected& c) {
                              // With three segments the indexes 0 to 2 pass and 3 is refused; a
                              // picker without segments refuses every index.
                              if (!picker || c.index >= picker->segments.size()) return false;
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
                          [&](const U::Placeholder& c) {
                              if (!entry) return false;
                              entry->placeholder = c.text;
                              return true;
                          },
                      },
                      update.change);
}

}  // namespace

bool spec_toolbar_items_apply(const ToolbarItemUpdate& update, std::vector<ToolbarItem>& items) {
    // The first match wins, so a later item with the same id is not reached.
    auto it = std::find_if(items.begin(), items.end(), [&](const ToolbarItem& item) { return item.id == update.id; });
    if (it == items.end()) return false;
    return apply_change(update, *it);
}

}  // namespace vuro
