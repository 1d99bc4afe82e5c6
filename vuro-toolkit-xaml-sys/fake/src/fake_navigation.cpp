// Navigation views and nav lists in the recording layer: the menu, tabs and
// entries are built by the Qt layer's text rules; the program's changes are
// never reported, the user's (raised by a test) are, except a nav list's,
// which reports both as the Qt one does.

#include <algorithm>
#include <string>
#include <utility>

#include "common/contain.hpp"
#include "common/nav_texts.hpp"
#include "fake_state.hpp"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/navigation.h"

namespace vuro::xaml::fake {

namespace {

// Keeps one FakeNav per navigation element, keyed by element id, and plays both sides of it. The C
// entry points record their call and then change the model, while the user_ functions act as a
// person would and report through the stored callbacks. One record type serves three shapes, a
// pane, tabs and a list, and the filters after this lookup give null for a handle of the wrong
// shape, so such a call changes nothing. Items, tabs, entries and the selected index live in the
// FakeNav; plain settings such as the pane mode live as text in the control record's props.
FakeNav* nav_of(VuroXamlHandle handle) {
    if (handle == nullptr) return nullptr;
    auto found = state().controls.navs.find(element_of(handle).id);
    return found == state().controls.navs.end() ? nullptr : &found->second;
}

// A pane has no flag of its own: it is a view with both tabs and list false, so a further shape
// would have to be excluded here as well.
FakeNav* pane_nav(VuroXamlHandle handle) {
    FakeNav* nav = nav_of(handle);
    return nav != nullptr && !nav->tabs && !nav->list ? nav : nullptr;
}

FakeNav* tabs_nav(VuroXamlHandle handle) {
    FakeNav* nav = nav_of(handle);
    return nav != nullptr && nav->tabs ? nav : nullptr;
}

FakeNav* list_nav(VuroXamlHandle handle) {
    FakeNav* nav = nav_of(handle);
    return nav != nullptr && nav->list ? nav : nullptr;
}

// Serves reads and writes alike. The lookups insert what is missing, so reading a key that was
// never set adds it as an empty string. Callers check the handle's shape first, which also rules
// out null.
std::string& nav_prop(VuroXamlHandle handle, const char* key) {
    return state().controls.records[element_of(handle).id].props[key];
}

void report_select(const FakeNav& nav, std::int32_t index) {
    if (nav.on_select == nullptr) return;
    // The callback may call back into the entry points and change this view, so the function
    // pointer and ctx are taken from a copy.
    const FakeNav copy = nav;
    run_callback("nav select callback", [&] { copy.on_select(copy.ctx, index); });
}

// The callers below give kind its meaning: 0 asks for a new tab, 1 asks to close the tab with this
// id, 2 says a tab has moved to index, and 3 is a press on a pane's toggle. Index is 0 and id is
// empty where a kind has no use for them; a close passes index 0, so only the id tells which tab
// is meant.
void report_tab(const FakeNav& nav, std::int32_t kind, std::int32_t index, const std::string& id) {
    if (nav.on_tab == nullptr) return;
    const FakeNav copy = nav;
    run_callback("nav tab callback", [&] { copy.on_tab(copy.ctx, kind, index, id.c_str()); });
}

// Props hold text, so an element is stored there by its id, with 0 for null.
int element_or_zero(VuroXamlHandle handle) { return handle == nullptr ? 0 : element_of(handle).id; }

// Lets reconcile_tabs and user_drag_tab edit a plain vector of id and title pairs through the
// TabStripEditor interface. It holds a reference, so edits land in the FakeNav at once and the
// strip must outlive the editor. Indices are not checked here; callers must pass ones that are in
// range.
class FakeTabEditor final : public TabStripEditor {
public:
    explicit FakeTabEditor(std::vector<std::pair<std::string, std::string>>& tabs) : tabs_(tabs) {}
    std::int32_t count() const override { return static_cast<std::int32_t>(tabs_.size()); }
    std::string id_at(std::int32_t index) const override { return tabs_[static_cast<std::size_t>(index)].first; }
    std::string title_at(std::int32_t index) const override { return tabs_[static_cast<std::size_t>(index)].second; }
    void remove(std::int32_t index) override { tabs_.erase(tabs_.begin() + index); }
    // The target is the index the tab has after the move, because the insert follows the erase.
    // With tabs a, b, c, move(0, 2) takes out a, leaves b, c and inserts at 2, giving b, c, a.
    void move(std::int32_t from, std::int32_t to) override {
        auto tab = tabs_[static_cast<std::size_t>(from)];
        tabs_.erase(tabs_.begin() + from);
        tabs_.insert(tabs_.begin() + to, std::move(tab));
    }
    // A new tab has an empty title until set_title is called for it. An index equal to the count
    // appends.
    void insert(std::int32_t index, const std::string& id) override { tabs_.insert(tabs_.begin() + index, {id, ""}); }
    void set_title(std::int32_t index, const std::string& title) override {
        tabs_[static_cast<std::size_t>(index)].second = title;
    }

private:
    std::vector<std::pair<std::string, std::string>>& tabs_;
};

}  // namespace

// Flattens the menu into lines, with an item's header just before the item. An item Home under the
// header Main gives "header Main" and "item Home", so a line's place here is not the item's index
// once a header is present.
std::vector<std::string> nav_menu(VuroXamlHandle handle) {
    std::vector<std::string> shown;
    if (FakeNav* nav = pane_nav(handle)) {
        for (const NavMenuItem& item : nav->items) {
            if (!item.header.empty()) shown.push_back("header " + item.header);
            shown.push_back("item " + item.title);
        }
    }
    return shown;
}

// One string per item, the leading image, vector and colour first and the trailing three after the
// space. Colours are upper-case hex without padding, so 255 reads FF and 0 reads 0.
std::vector<std::string> nav_menu_symbols(VuroXamlHandle handle) {
    std::vector<std::string> symbols;
    if (FakeNav* nav = pane_nav(handle)) {
        for (const NavMenuItem& item : nav->items) {
            symbols.push_back(fmt::format("{}|{}|{:X} {}|{}|{:X}", item.leading_image, item.leading_vector,
                                          item.leading_color, item.trailing_image, item.trailing_vector,
                                          item.trailing_color));
        }
    }
    return symbols;
}

// Returns a copy in strip order, id first and title second, so a later change to the strip does
// not show in it.
std::vector<std::pair<std::string, std::string>> nav_tabs(VuroXamlHandle handle) {
    FakeNav* nav = tabs_nav(handle);
    return nav == nullptr ? std::vector<std::pair<std::string, std::string>>{} : nav->tab_strip;
}

// Headers are put in brackets and take up a place of their own, so an entry's place here can
// differ from the row number that the select callback reports.
std::vector<std::string> navlist_entries(VuroXamlHandle handle) {
    std::vector<std::string> shown;
    if (FakeNav* nav = list_nav(handle)) {
        for (const NavListEntry& entry : nav->entries)
            shown.push_back(entry.header ? "[" + entry.text + "]" : entry.text);
    }
    return shown;
}

// For a list the index is a position among the entries, which is turned into a row first; for tabs
// and panes it is the tab or item itself.
void user_select_nav(VuroXamlHandle handle, std::int32_t index) {
    FakeNav* nav = nav_of(handle);
    if (nav == nullptr) return;
    if (nav->list) {
        const std::int32_t row = nav_row_of_position(nav->entries, index);
        // No row belongs to this position, so the selection stays and nothing is reported.
        if (row < 0) return;
        nav->selected = row;
        // A list reports even when the row was already selected, unlike the tabs and panes below.
        return report_select(*nav, row);
    }
    const auto count = nav->tabs ? nav->tab_strip.size() : nav->items.size();
    // With three tabs and tab 1 selected, index 1 and index 3 do nothing, while index 2 is
    // selected and reported.
    if (index < 0 || static_cast<std::size_t>(index) >= count || index == nav->selected) return;
    nav->selected = index;
    report_select(*nav, index);
}

// The press is reported only while "back_enabled" is "1". A new view starts with "0", so nothing
// happens until vuro_xaml_nav_set_back_enabled turns it on. No page changes here; that is left to
// the callback.
void user_nav_back(VuroXamlHandle handle) {
    FakeNav* nav = pane_nav(handle);
    if (nav == nullptr || nav->on_back == nullptr || nav_prop(handle, "back_enabled") != "1") return;
    const FakeNav copy = *nav;
    run_callback("nav back callback", [&] { copy.on_back(copy.ctx); });
}

// Only the press is reported; "pane_mode" stays as it is until the program changes it.
void user_toggle_pane(VuroXamlHandle handle) {
    if (FakeNav* nav = pane_nav(handle)) report_tab(*nav, 3, 0, "");
}

// This is a request and leaves the strip alone. The tab appears once the program sends a new list
// through vuro_xaml_nav_set_tabs.
void user_add_tab(VuroXamlHandle handle) {
    if (FakeNav* nav = tabs_nav(handle)) report_tab(*nav, 0, 0, "");
}

// Also only a request: the tab stays in the strip until the program sets tabs without it. The id
// is passed on without being looked up.
void user_close_tab(VuroXamlHandle handle, const std::string& id) {
    if (FakeNav* nav = tabs_nav(handle)) report_tab(*nav, 1, 0, id);
}

// Unlike adding and closing, a drag changes the strip first and is reported afterwards, so the
// program learns of a move already made.
void user_drag_tab(VuroXamlHandle handle, std::int32_t from, std::int32_t to) {
    FakeNav* nav = tabs_nav(handle);
    if (nav == nullptr) return;
    const auto count = static_cast<std::int32_t>(nav->tab_strip.size());
    if (from < 0 || from >= count) return;
    // The check on from has already ruled out an empty strip, which std::clamp needs, as its upper
    // bound must not be below 0. With three tabs a drop at 7 lands at 2.
    to = std::clamp(to, 0, count - 1);
    FakeTabEditor(nav->tab_strip).move(from, to);
    report_tab(*nav, 2, to, nav->tab_strip[static_cast<std::size_t>(to)].first);
}

// A list is turned away because it has no content canvas. The frame is written before the callback
// runs, and also when there is none, so a probe reads the new size either way.
void raise_nav_content_size(VuroXamlHandle handle, std::int32_t width, std::int32_t height) {
    FakeNav* nav = nav_of(handle);
    if (nav == nullptr || nav->list) return;
    element_at(nav->content).frame.width = width;
    element_at(nav->content).frame.height = height;
    if (nav->on_size == nullptr) return;
    const FakeNav copy = *nav;
    run_callback("nav size callback", [&] { copy.on_size(copy.ctx, 0, width, height); });
}

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

// Makes two elements, the view and a canvas inside it that pages are put on. The view's handle is
// returned and the canvas goes out through out_content, which may be null. The tabs argument
// settles the view's shape here; add_button, add_label and right_to_left are only recorded.
VuroXamlHandle vuro_xaml_nav_new(VuroCtx ctx, VuroNavSelectCallback on_select, VuroNavSizeCallback on_size,
                                 VuroXamlCtxCallback on_back, VuroXamlHandle* out_content, int32_t minimal_pane,
                                 int32_t right_to_left, int32_t tabs, int32_t add_button, const char* add_label,
                                 VuroNavTabCallback on_tab) {
    record("vuro_xaml_nav_new", "{}, {}, {}, {}, {}, \"{}\"", ctx, minimal_pane, right_to_left, tabs, add_button,
           add_label == nullptr ? "" : add_label);
    return entry<VuroXamlHandle>("vuro_xaml_nav_new", nullptr, [&] {
        // Comes before the first new_element, so an injected failure leaves no half-built view in
        // the state.
        fail_if_injected("vuro_xaml_nav_new");
        const int id = new_element(tabs != 0 ? "nav_tabs" : "nav");
        element_at(id).control = true;
        FakeNav nav;
        nav.ctx = ctx;
        nav.tabs = tabs != 0;
        nav.on_select = on_select;
        nav.on_size = on_size;
        nav.on_back = on_back;
        nav.on_tab = on_tab;
        nav.content = new_element("canvas");
        append_child(id, nav.content);
        ControlRecord record;
        // Other functions rely on these starting values: user_nav_back compares with "1" and
        // vuro_xaml_toggle_sidebar with "0".
        record.props = {{"pane_mode", minimal_pane != 0 ? "1" : "0"}, {"strip_visible", "1"}, {"back_enabled", "0"}};
        state().controls.records[id] = std::move(record);
        // Only a pane that does not start out minimal joins the list that vuro_xaml_toggle_sidebar
        // works on. The order of creation matters, since the toggle takes the first one left.
        if (tabs == 0 && minimal_pane == 0) state().controls.left_navs.push_back(id);
        if (out_content != nullptr) *out_content = new_handle(nav.content);
        // Moves nav away, so its content id has to be read before this, as the line above does.
        state().controls.navs[id] = std::move(nav);
        return new_handle(id);
    });
}

void vuro_xaml_nav_set_items(VuroXamlHandle nav, const char* titles, const char* leading_images,
                             const char* leading_vectors, const char* leading_colors, const char* trailing_images,
                             const char* trailing_vectors, const char* trailing_colors, const char* headers) {
    record("vuro_xaml_nav_set_items", "{}, \"{}\", \"{}\"", ref(nav), titles == nullptr ? "" : titles,
           headers == nullptr ? "" : headers);
    entry_void("vuro_xaml_nav_set_items", [&] {
        FakeNav* view = pane_nav(nav);
        if (view == nullptr) return;
        // nav_menu_items tells the columns apart by place alone. A swap here would still compile
        // and would put, say, headers where images belong.
        const char* const columns[8] = {titles,          leading_images,   leading_vectors, leading_colors,
                                        trailing_images, trailing_vectors, trailing_colors, headers};
        view->items = nav_menu_items(columns);
        // The old index could now name another item or lie past the end, so the selection is
        // dropped, without running the callback.
        view->selected = -1;
    });
}

void vuro_xaml_nav_set_selected(VuroXamlHandle nav, int32_t index) {
    record("vuro_xaml_nav_set_selected", "{}, {}", ref(nav), index);
    entry_void("vuro_xaml_nav_set_selected", [&] {
        FakeNav* view = nav_of(nav);
        if (view == nullptr || view->list) return;
        const auto count = static_cast<std::int32_t>(view->tabs ? view->tab_strip.size() : view->items.size());
        // With three items, 2 is kept, while 3 and -5 both become -1, which means no selection.
        view->selected = index >= 0 && index < count ? index : -1;
        // Mirrors the program's choice only; user_select_nav changes the selected index without
        // touching this prop.
        nav_prop(nav, "selected") = std::to_string(view->selected);
    });
}

void vuro_xaml_nav_set_tabs(VuroXamlHandle nav, const char* titles, const char* ids) {
    record("vuro_xaml_nav_set_tabs", "{}, \"{}\", \"{}\"", ref(nav), titles == nullptr ? "" : titles,
           ids == nullptr ? "" : ids);
    entry_void("vuro_xaml_nav_set_tabs", [&] {
        if (FakeNav* view = tabs_nav(nav)) {
            // The strip is edited in place through the editor, not replaced as the menu is, and
            // the tab callback is not run.
            FakeTabEditor editor(view->tab_strip);
            reconcile_tabs(editor, titles, ids);
        }
    });
}

void vuro_xaml_nav_set_header(VuroXamlHandle nav, const char* text) {
    record("vuro_xaml_nav_set_header", "{}, \"{}\"", ref(nav), text == nullptr ? "" : text);
    entry_void("vuro_xaml_nav_set_header", [&] {
        if (pane_nav(nav) != nullptr) nav_prop(nav, "header") = text == nullptr ? "" : text;
    });
}

void vuro_xaml_nav_set_back_enabled(VuroXamlHandle nav, int32_t enabled) {
    record("vuro_xaml_nav_set_back_enabled", "{}, {}", ref(nav), enabled);
    entry_void("vuro_xaml_nav_set_back_enabled", [&] {
        // Any non-zero value is stored as exactly "1", because user_nav_back compares the text.
        if (pane_nav(nav) != nullptr) nav_prop(nav, "back_enabled") = std::to_string(enabled != 0 ? 1 : 0);
    });
}

void vuro_xaml_nav_set_pane_mode(VuroXamlHandle nav, int32_t mode) {
    record("vuro_xaml_nav_set_pane_mode", "{}, {}", ref(nav), mode);
    entry_void("vuro_xaml_nav_set_pane_mode", [&] {
        // Modes 1 to 3 are kept and the rest fall back to 0, so 4 and -1 both read "0".
        if (pane_nav(nav) != nullptr) nav_prop(nav, "pane_mode") = std::to_string(mode >= 1 && mode <= 3 ? mode : 0);
    });
}

void vuro_xaml_nav_attach(VuroXamlHandle nav, VuroXamlHandle element) {
    record("vuro_xaml_nav_attach", "{}, {}", ref(nav), ref(element));
    entry_void("vuro_xaml_nav_attach", [&] {
        if (pane_nav(nav) == nullptr) return;
        // Attaching clears the pane header, so a program that wants one has to call
        // vuro_xaml_nav_set_pane_header after this and not before.
        nav_prop(nav, "pane_header") = std::to_string(0);
        nav_prop(nav, "attached") = std::to_string(element_or_zero(element));
    });
}

void vuro_xaml_nav_set_pane_header(VuroXamlHandle nav, VuroXamlHandle element) {
    record("vuro_xaml_nav_set_pane_header", "{}, {}", ref(nav), ref(element));
    entry_void("vuro_xaml_nav_set_pane_header", [&] {
        if (pane_nav(nav) != nullptr) nav_prop(nav, "pane_header") = std::to_string(element_or_zero(element));
    });
}

void vuro_xaml_nav_set_page(VuroXamlHandle nav, VuroXamlHandle page) {
    record("vuro_xaml_nav_set_page", "{}, {}", ref(nav), ref(page));
    entry_void("vuro_xaml_nav_set_page", [&] {
        FakeNav* view = nav_of(nav);
        if (view == nullptr || view->list) return;
        nav_prop(nav, "page") = std::to_string(element_or_zero(page));
        // Puts the page into the parent chain that vuro_xaml_read_props climbs. A null page is
        // noted as 0 above and adds no child.
        if (page != nullptr) append_child(view->content, element_of(page).id);
    });
}

void vuro_xaml_nav_set_tab_strip_visible(VuroXamlHandle nav, int32_t visible) {
    record("vuro_xaml_nav_set_tab_strip_visible", "{}, {}", ref(nav), visible);
    entry_void("vuro_xaml_nav_set_tab_strip_visible", [&] {
        if (tabs_nav(nav) != nullptr) nav_prop(nav, "strip_visible") = std::to_string(visible != 0 ? 1 : 0);
    });
}

// Toggles the oldest pane still in left_navs and returns 1, or returns 0 when none is left.
int32_t vuro_xaml_toggle_sidebar(void) {
    record("vuro_xaml_toggle_sidebar", "");
    return entry<int32_t>("vuro_xaml_toggle_sidebar", 0, [] {
        auto& views = state().controls.left_navs;
        // Views that are gone, dead or without a parent leave the list for good, as ids are added
        // only at creation. A view must therefore have a parent by the first toggle to stay in it.
        std::erase_if(views, [](int id) {
            auto it = state().elements.find(id);
            return it == state().elements.end() || !it->second.alive || it->second.parent == 0;
        });
        if (views.empty()) return 0;
        std::string& mode = state().controls.records[views.front()].props["pane_mode"];
        // "0" becomes "1", and any other mode, "2" and "3" included, goes back to "0".
        mode = std::to_string(mode == "0" ? 1 : 0);
        return 1;
    });
}

// A list gets no content canvas and only the select callback, which is why the page and size
// functions skip it.
VuroXamlHandle vuro_xaml_navlist_new(VuroCtx ctx, VuroNavSelectCallback on_select, int32_t right_to_left) {
    record("vuro_xaml_navlist_new", "{}, {}", ctx, right_to_left);
    return entry<VuroXamlHandle>("vuro_xaml_navlist_new", nullptr, [&] {
        fail_if_injected("vuro_xaml_navlist_new");
        const int id = new_element("nav_list");
        element_at(id).control = true;
        FakeNav nav;
        nav.ctx = ctx;
        nav.list = true;
        nav.on_select = on_select;
        state().controls.records[id] = ControlRecord{};
        state().controls.navs[id] = std::move(nav);
        return new_handle(id);
    });
}

void vuro_xaml_navlist_set_items(VuroXamlHandle list, const char* titles, const char* headers) {
    record("vuro_xaml_navlist_set_items", "{}, \"{}\", \"{}\"", ref(list), titles == nullptr ? "" : titles,
           headers == nullptr ? "" : headers);
    entry_void("vuro_xaml_navlist_set_items", [&] {
        FakeNav* nav = list_nav(list);
        if (nav == nullptr) return;
        nav->entries = nav_list_entries(titles, headers);
        // The entries are replaced and the selection cleared before the report, so the callback
        // sees the new state. With row 2 selected this reports -1 once; a second call reports
        // nothing.
        if (std::exchange(nav->selected, -1) >= 0) report_select(*nav, -1);
    });
}

void vuro_xaml_navlist_set_selected(VuroXamlHandle list, int32_t row) {
    record("vuro_xaml_navlist_set_selected", "{}, {}", ref(list), row);
    entry_void("vuro_xaml_navlist_set_selected", [&] {
        FakeNav* nav = list_nav(list);
        if (nav == nullptr) return;
        // A row the entries do not have counts as clearing the selection.
        const std::int32_t wanted = nav_position_of_row(nav->entries, row) < 0 ? -1 : row;
        // Setting the same row again is silent. As the new row is stored before the report, a
        // callback that answers by setting that row ends here and does not loop.
        if (wanted == nav->selected) return;
        nav->selected = wanted;
        report_select(*nav, wanted);
    });
}

}  // extern "C"
