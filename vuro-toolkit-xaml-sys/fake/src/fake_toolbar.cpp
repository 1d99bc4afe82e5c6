// Toolbars in the recording layer: each window's items are kept in the same
// order the Qt layer keeps them, with the state the setters change; tests
// click, toggle, select and submit as a user would.

#include <algorithm>

#include "common/callback_registry.hpp"
#include "common/contain.hpp"
#include "common/list_text.hpp"
#include "common/toolbar_text.hpp"
#include "fake_state.hpp"
#include "fake_windows_state.hpp"
#include "vuro/xaml/toolbar.h"

namespace vuro::xaml::fake {

namespace {

// The main window stays in its record after destruction, so its destroyed flag is checked
// separately. Other windows count as live while they are listed in windows_state().
bool live(const VuroXamlWindow* window) {
    if (window == nullptr) return false;
    if (window == state().window_record && state().window.destroyed) return false;
    return windows_state().windows.count(window) != 0;
}

// Null means either a dead window or one with no toolbar. This never creates a bar;
// vuro_xaml_toolbar_insert does.
FakeToolbar* toolbar_of(const VuroXamlWindow* window) {
    if (!live(window)) return nullptr;
    auto found = windows_state().toolbars.find(window);
    return found == windows_state().toolbars.end() ? nullptr : &found->second;
}

// Finds only items that have a control and a non-empty id, so the sidebar toggle's entry without
// an element cannot be clicked or changed through here.
ToolbarItemInfo* control_of(const VuroXamlWindow* window, std::string_view id) {
    FakeToolbar* bar = toolbar_of(window);
    if (bar == nullptr) return nullptr;
    auto found = bar->by_id.find(std::string(id));
    return found == bar->by_id.end() ? nullptr : found->second;
}

// Kind 0 carries a toggle's new state in value, 2 the chosen segment, 1 changed search text and 3
// submitted search text. A token of 0 raises nothing. The text pointer is good only during the
// callback.
void raise_event(std::uint64_t token, std::int32_t kind, std::int32_t value, const std::string& text = {}) {
    auto callback = window_callbacks().toolbar_search;
    if (callback == nullptr || token == 0) return;
    run_callback("toolbar event callback", [&] { callback(token, kind, value, text.c_str()); });
}

// Settles an item's area and overflow rank, makes its control, then enters it in the order and the
// id lookup.
void insert(FakeToolbar& bar, std::int32_t index, const ToolbarItem& item) {
    // The sidebar toggle takes a place in the order but gets no control, unless the item is of
    // kind '-' or 'F'.
    const bool element_less = item.id == sidebar_toggle_id && item.kind != '-' && item.kind != 'F';
    ToolbarArea area = item.area;
    OverflowRank rank = item.rank;
    bool search_container = false;
    if (item.kind == 'L' || (item.kind == '-' && item.placement == "content")) {
        area = ToolbarArea::Content;
        rank = OverflowRank::None;
    } else if (item.kind == 'F') {
        // Must be read before area is overwritten. A search item asked for in Secondary ends up in
        // Primary with rank Search, while one in Content stays there with no rank.
        search_container = area != ToolbarArea::Content;
        area = search_container ? ToolbarArea::Primary : ToolbarArea::Content;
        rank = search_container ? OverflowRank::Search : OverflowRank::None;
    } else if (item.kind == 'G' && area == ToolbarArea::Content) {
        rank = item.rank;
    }
    ToolbarItemInfo* control = nullptr;
    if (!element_less) {
        auto made = std::make_unique<ToolbarItemInfo>();
        made->id = item.id;
        made->kind = item.kind;
        made->token = item.token;
        made->enabled = item.enabled;
        made->checked = item.kind == 'T' && item.value == 1;
        if (item.kind == 'G') {
            const bool menu = item.area == ToolbarArea::Secondary;
            const std::int32_t count = static_cast<std::int32_t>(item.segments.size());
            // In a menu a negative value picks the first segment; elsewhere it means no selection.
            // With three segments, -1 gives 0 in a menu and -1 outside it, while 5 gives -1 in
            // both. A menu without segments also ends at -1.
            const std::int32_t wanted = menu ? std::max(item.value, 0) : item.value;
            made->selected = wanted >= 0 && wanted < count ? wanted : -1;
            made->segments = count;
        }
        made->text = item.search_text;
        made->suggestions = item.suggestions;
        // The plain pointer is taken before ownership moves into the list. It stays valid as the
        // list grows, because the list moves the owning pointers and not the controls.
        control = made.get();
        bar.controls.push_back(std::move(made));
    }
    bar.order.place(index, {item.id, control, area, rank}, search_container);
    // A later item with the same id takes over the lookup. Items with an empty id are placed but
    // cannot be found by id.
    if (control != nullptr && !item.id.empty()) bar.by_id[item.id] = control;
    // Seeds the comparison in submit_toolbar_search, so submitting the initial text unchanged
    // raises no change event.
    if (item.kind == 'F') bar.last_search[item.id] = item.search_text;
}

}  // namespace

// Returns copies in toolbar order, so a test can keep them after the bar changes.
std::vector<ToolbarItemInfo> toolbar_items(const VuroXamlWindow* window) {
    std::vector<ToolbarItemInfo> items;
    FakeToolbar* bar = toolbar_of(window);
    if (bar == nullptr) return items;
    const auto orders = bar->order.overflow_orders(
        [](const void* element) { return static_cast<const ToolbarItemInfo*>(element)->kind == '-'; });
    for (const ToolbarOrder::Entry& entry : bar->order.entries()) {
        ToolbarItemInfo info;
        // An entry without an element keeps the default fields apart from its id and area, which
        // are filled in below.
        if (entry.element != nullptr) info = *static_cast<const ToolbarItemInfo*>(entry.element);
        info.id = entry.id;
        info.area = static_cast<std::int32_t>(entry.area);
        const auto& collection = bar->order.collection(entry.area);
        // The position counts within the item's own area, not over the whole bar.
        const auto at = std::find(collection.begin(), collection.end(), entry.element);
        if (entry.element != nullptr && at != collection.end())
            info.position = static_cast<std::int32_t>(at - collection.begin());
        // Overflow orders are matched by element address; an item with no match keeps its default.
        for (const auto& [element, order] : orders) {
            if (element == entry.element) info.overflow_order = order;
        }
        items.push_back(std::move(info));
    }
    return items;
}

bool toolbar_shown(const VuroXamlWindow* window) {
    FakeToolbar* bar = toolbar_of(window);
    return bar != nullptr && bar->shown;
}

// Acts as the user's click: a missing or disabled item ignores it, and state changes before the
// event goes out, so a callback already sees the new value. The segment argument matters only for
// kind 'G'.
void click_toolbar_item(const VuroXamlWindow* window, std::string_view id, std::int32_t segment) {
    ToolbarItemInfo* control = control_of(window, id);
    if (control == nullptr || !control->enabled) return;
    if (control->kind == 'T') {
        control->checked = !control->checked;
        raise_event(control->token, 0, control->checked ? 1 : 0);
    } else if (control->kind == 'G') {
        // Choosing the segment already selected is not a change and raises nothing.
        if (segment < 0 || segment == control->selected) return;
        control->selected = segment;
        raise_event(control->token, 2, segment);
    } else if (control->kind != 'M' && control->kind != 'L' && control->kind != '-' && control->kind != 'F') {
        auto callback = window_callbacks().command;
        if (callback != nullptr && control->token != 0)
            run_callback("command callback", [&] { callback(control->token); });
    }
}

// Raises a change event and then a submit event, or just the submit when the text is the one last
// reported. With "ab" last reported, submitting "abc" raises kinds 1 and 3; submitting it again
// raises only 3. Without a callback even the control's text stays as it was.
void submit_toolbar_search(const VuroXamlWindow* window, std::string_view id, std::string_view text) {
    ToolbarItemInfo* control = control_of(window, id);
    if (control == nullptr || control->kind != 'F' || window_callbacks().toolbar_search == nullptr) return;
    std::string& last = toolbar_of(window)->last_search[std::string(id)];
    control->text = std::string(text);
    if (last != text) {
        // Stored before the event, so the callback runs with the remembered text already up to
        // date.
        last = std::string(text);
        raise_event(control->token, 1, 0, last);
    }
    raise_event(control->token, 3, 0, std::string(text));
}

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

// One item string may parse into several items. The secondary argument is only logged, since each
// item's area comes from its own text. A negative index is taken as 0, and whether the bar is
// shown is left to vuro_xaml_toolbar_finish.
void vuro_xaml_toolbar_insert(VuroXamlWindow* window, int32_t secondary, int32_t index, const char* item) {
    record("vuro_xaml_toolbar_insert", "{}, {}, {}, \"{}\"", window_ref(window), secondary, index, text_or_empty(item));
    entry_void("vuro_xaml_toolbar_insert", [&] {
        if (!live(window) || item == nullptr) return;
        // Checked after the early return, so a call on a dead window does not use up an injected
        // failure.
        fail_if_injected("vuro_xaml_toolbar_insert");
        // The first insert on a window creates its toolbar here.
        FakeToolbar& bar = windows_state().toolbars[window];
        for (const ToolbarItem& parsed : parse_toolbar_items(item)) insert(bar, std::max(index, 0), parsed);
    });
}

void vuro_xaml_toolbar_remove(VuroXamlWindow* window, const char* id) {
    record("vuro_xaml_toolbar_remove", "{}, \"{}\"", window_ref(window), text_or_empty(id));
    entry_void("vuro_xaml_toolbar_remove", [&] {
        FakeToolbar* bar = toolbar_of(window);
        if (bar == nullptr || id == nullptr) return;
        // The entry leaves the order before its control is freed, so the order does not keep a
        // pointer to a freed control. An entry without an element has nothing to free.
        if (auto entry = bar->order.remove(id); entry && entry->element != nullptr) {
            std::erase_if(bar->controls, [&](const auto& control) { return control.get() == entry->element; });
        }
        bar->by_id.erase(id);
        bar->last_search.erase(id);
    });
}

// Ends a batch of inserts and removals by settling whether the bar shows. An entry with no element
// can keep an unshown bar in place; only a bar with no entries is dropped.
void vuro_xaml_toolbar_finish(VuroXamlWindow* window, int32_t secondary) {
    record("vuro_xaml_toolbar_finish", "{}, {}", window_ref(window), secondary);
    entry_void("vuro_xaml_toolbar_finish", [&] {
        FakeToolbar* bar = toolbar_of(window);
        if (bar == nullptr) return;
        bar->shown = bar->order.has_element();
        // This frees the bar, so nothing may use the pointer afterwards.
        if (!bar->shown && bar->order.entries().empty()) windows_state().toolbars.erase(window);
    });
}

void vuro_xaml_toolbar_focus_item(VuroXamlWindow* window, const char* id) {
    record("vuro_xaml_toolbar_focus_item", "{}, \"{}\"", window_ref(window), text_or_empty(id));
}

void vuro_xaml_toolbar_set_enabled(VuroXamlWindow* window, const char* id, int32_t enabled) {
    record("vuro_xaml_toolbar_set_enabled", "{}, \"{}\", {}", window_ref(window), text_or_empty(id), enabled);
    entry_void("vuro_xaml_toolbar_set_enabled", [&] {
        // Works on any kind of control. An empty id matches nothing, because insert does not index
        // one.
        if (ToolbarItemInfo* control = control_of(window, text_or_empty(id))) control->enabled = enabled != 0;
    });
}

// Applies only to kind 'T' and raises no event, unlike a click that changes the same state.
void vuro_xaml_toolbar_set_checked(VuroXamlWindow* window, const char* id, int32_t checked) {
    record("vuro_xaml_toolbar_set_checked", "{}, \"{}\", {}", window_ref(window), text_or_empty(id), checked);
    entry_void("vuro_xaml_toolbar_set_checked", [&] {
        ToolbarItemInfo* control = control_of(window, text_or_empty(id));
        if (control != nullptr && control->kind == 'T') control->checked = checked != 0;
    });
}

void vuro_xaml_toolbar_set_selected(VuroXamlWindow* window, const char* id, int32_t index) {
    record("vuro_xaml_toolbar_set_selected", "{}, \"{}\", {}", window_ref(window), text_or_empty(id), index);
    entry_void("vuro_xaml_toolbar_set_selected", [&] {
        ToolbarItemInfo* control = control_of(window, text_or_empty(id));
        // With three segments, 0 to 2 are accepted. A value outside the range leaves the selection
        // alone, so -1 does not clear it.
        if (control != nullptr && control->kind == 'G' && index >= 0 && index < control->segments)
            control->selected = index;
    });
}

void vuro_xaml_toolbar_set_text(VuroXamlWindow* window, const char* id, const char* text) {
    record("vuro_xaml_toolbar_set_text", "{}, \"{}\", \"{}\"", window_ref(window), text_or_empty(id),
           text_or_empty(text));
    entry_void("vuro_xaml_toolbar_set_text", [&] {
        ToolbarItemInfo* control = control_of(window, text_or_empty(id));
        // The last reported search text is not touched, so submitting the text set here still
        // raises a change event if it differs from that one. Null leaves the text as it is.
        if (control != nullptr && control->kind == 'F' && text != nullptr) control->text = text;
    });
}

void vuro_xaml_toolbar_set_suggestions(VuroXamlWindow* window, const char* id, const char* suggestions) {
    record("vuro_xaml_toolbar_set_suggestions", "{}, \"{}\", \"{}\"", window_ref(window), text_or_empty(id),
           text_or_empty(suggestions));
    entry_void("vuro_xaml_toolbar_set_suggestions", [&] {
        ToolbarItemInfo* control = control_of(window, text_or_empty(id));
        // Replaces the whole list instead of adding to it.
        if (control != nullptr && control->kind == 'F')
            control->suggestions = split_suggestions(list_text(suggestions));
    });
}

}  // extern "C"
