/*
 * Keeps per-thread tables that tie navigation views, their tree nodes, their pages and their menus
 * together, and turns native navigation callbacks into piece events. A view's record is reached by
 * its element handle, or from its node through a second table that leads to the handle. Lookups
 * copy their answer out, and page pushes and removals edit the record first and touch native
 * elements after the borrow has ended. The callbacks at the end resolve a node to its view, then
 * to the attached menu or the pages, and emit there.
 */
#include "vuro/toolkit/nav_records.hpp"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "thread_registry.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/testing/state_reset.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/navigation.h"

namespace vuro {
namespace {

constexpr std::int32_t kNavPaneToggled = 3;  // the view's item event for its pane toggle

// `records` and `nav_of_node` are two directions of one relation: an insert writes both, and each
// forget function checks that the other side still points back before erasing it. Every table has
// its own RefCell, so borrowing one does not block another.
struct NavState {
    RefCell<std::unordered_map<VuroXamlHandle, NavRecord>> records;
    RefCell<std::unordered_map<PackedNode, VuroXamlHandle>> nav_of_node;
    RefCell<std::unordered_map<VuroXamlHandle, PackedNode>> pages;
    RefCell<std::unordered_map<VuroXamlHandle, std::pair<std::size_t, std::size_t>>> navlists;
    RefCell<std::unordered_map<VuroXamlHandle, VuroXamlHandle>> navmenu_hosts;
    RefCell<std::unordered_set<VuroXamlHandle>> managed;
    RefCell<std::optional<VuroXamlHandle>> pending_host;
};

struct NavStateTag {};
using NavSlot = ThreadLocal<std::unique_ptr<NavState>, NavStateTag>;

// Builds the tables on a thread's first use. A reset replaces the whole object, so a reference
// from here must not be kept across tk_nav_records_reset.
NavState& nav_state() {
    auto& slot = NavSlot::get();
    if (!slot) slot = std::make_unique<NavState>();
    return *slot;
}

// The shared borrow lasts while `read` runs, so `read` must not change the records. An unknown
// view gives nullopt; when `read` itself answers an optional, the result is nested and the caller
// has to flatten it.
template <class F>
auto read_record(VuroXamlHandle nav, F&& read) -> std::optional<decltype(read(std::declval<const NavRecord&>()))> {
    auto records = nav_state().records.borrow();
    auto it = records->find(nav);
    if (it == records->end()) return std::nullopt;
    return read(it->second);
}

// Does nothing for an unknown view, so callers that must tell the difference set a variable inside
// `write`. The exclusive borrow is held throughout, which rules out calling anything from `write`
// that reads the records.
template <class F>
void write_record(VuroXamlHandle nav, F&& write) {
    auto records = nav_state().records.borrow_mut();
    auto it = records->find(nav);
    if (it != records->end()) write(it->second);
}

}  // namespace

// The fresh state is installed before the old one is destroyed, so a destructor that comes back to
// these tables finds the new, empty ones.
void tk_nav_records_reset() {
    auto old = std::exchange(NavSlot::get(), std::make_unique<NavState>());
    old.reset();
}

void tk_nav_insert(VuroXamlHandle nav, NavRecord record) {
    auto& s = nav_state();
    // This line reads `record.node`, so it has to come before the record is moved away below.
    s.nav_of_node.borrow_mut()->insert_or_assign(record.node, nav);
    s.records.borrow_mut()->insert_or_assign(nav, std::move(record));
}

void tk_nav_forget(PackedNode node) {
    auto& s = nav_state();
    auto nav = detail::find_copy(s.nav_of_node, node);
    s.nav_of_node.borrow_mut()->erase(node);
    if (!nav) return;
    std::optional<NavRecord> removed;
    auto records = s.records.borrow_mut();
    // The record goes only if it still belongs to this node. If view V was inserted under node 1
    // and then under node 2, forgetting node 1 drops that mapping but leaves V's record, which now
    // names node 2.
    if (auto it = records->find(*nav); it != records->end() && it->second.node == node) {
        removed = std::move(it->second);
        records->erase(it);
    }
    // Ends the borrow first, so the removed record is destroyed with the table free again.
    records.release();
}

// Clears an element from every table, whatever role it had there. The answer is the content host
// of a forgotten view, and nullopt if the element had no record or its host was null.
std::optional<VuroXamlHandle> tk_nav_element_forget(VuroXamlHandle element) {
    auto& s = nav_state();
    std::optional<NavRecord> removed;
    {
        auto records = s.records.borrow_mut();
        if (auto it = records->find(element); it != records->end()) {
            removed = std::move(it->second);
            records->erase(it);
        }
    }
    if (removed) {
        auto nodes = s.nav_of_node.borrow_mut();
        // The node may have been given to another view since; its mapping is erased only while it
        // still leads to this element.
        if (auto it = nodes->find(removed->node); it != nodes->end() && it->second == element) nodes->erase(it);
    }
    s.pages.borrow_mut()->erase(element);
    s.navlists.borrow_mut()->erase(element);
    s.navmenu_hosts.borrow_mut()->erase(element);
    s.managed.borrow_mut()->erase(element);
    auto pending = s.pending_host.borrow_mut();
    if (*pending == element) pending->reset();
    if (!removed || removed->content_host == nullptr) return std::nullopt;
    return removed->content_host;
}

std::optional<VuroXamlHandle> tk_nav_of_node(PackedNode node) {
    return detail::find_copy(nav_state().nav_of_node, node);
}

std::optional<PackedNode> tk_nav_target(VuroXamlHandle nav) {
    // The outer optional says whether the view is known, the inner one whether a menu is attached;
    // both absences become one nullopt.
    auto target = read_record(nav, [](const NavRecord& r) { return r.selection_target; });
    return target ? *target : std::nullopt;
}

void tk_nav_attach_menu(VuroXamlHandle nav, PackedNode menu, std::int64_t selected) {
    write_record(nav, [&](NavRecord& r) {
        r.selection_target = menu;
        r.selected = selected;
    });
}

void tk_nav_set_selected(VuroXamlHandle nav, std::int64_t index) {
    write_record(nav, [&](NavRecord& r) { r.selected = index; });
}

// Rebuilds the page list from old positions. With pages A, B, C and indices {2, 0, 7} the result
// is C, A: 7 is out of range and skipped, and B is left out because no index names it.
void tk_nav_reorder_pages(VuroXamlHandle nav, const std::vector<std::size_t>& indices) {
    std::vector<NavPage> dropped;
    write_record(nav, [&](NavRecord& r) {
        std::vector<NavPage> reordered;
        for (std::size_t index : indices) {
            if (index < r.pages.size()) reordered.push_back(r.pages[index]);
        }
        // The old list is moved out so that its pages are destroyed after write_record has
        // released the borrow.
        dropped = std::exchange(r.pages, std::move(reordered));
    });
}

std::vector<std::pair<VuroXamlHandle, bool>> tk_nav_page_visibility(VuroXamlHandle nav) {
    auto shown = read_record(nav, [](const NavRecord& r) {
        std::vector<std::pair<VuroXamlHandle, bool>> pages;
        if (r.pages.empty()) return pages;
        const auto last = static_cast<std::int64_t>(r.pages.size()) - 1;
        // An out-of-range selection still shows a page: with three pages, 5 becomes 2 and -1
        // becomes 0. The empty list returned earlier, because its upper bound would be -1, below
        // the lower one.
        const std::int64_t selected = std::clamp<std::int64_t>(r.selected, 0, last);
        for (std::size_t i = 0; i < r.pages.size(); ++i) {
            pages.emplace_back(r.pages[i].handle, static_cast<std::int64_t>(i) == selected);
        }
        return pages;
    });
    return shown.value_or(std::vector<std::pair<VuroXamlHandle, bool>>{});
}

// Scope 1 asks for the current page alone and any other scope for the whole page list. Pages
// without a node are skipped, since there is nowhere to send an event for them.
std::vector<PackedNode> tk_nav_page_nodes(VuroXamlHandle nav, std::int32_t scope) {
    auto nodes = read_record(nav, [&](const NavRecord& r) {
        std::vector<PackedNode> found;
        if (scope == 1) {
            if (r.current_page && r.current_page->second) found.push_back(*r.current_page->second);
            return found;
        }
        for (const NavPage& page : r.pages) {
            if (page.node) found.push_back(*page.node);
        }
        return found;
    });
    return nodes.value_or(std::vector<PackedNode>{});
}

// The title goes to the last page, the one tk_nav_show_top takes its header from. A known view is
// returned even when it has no pages; nullopt means there is no record.
std::optional<VuroXamlHandle> tk_nav_set_title(VuroXamlHandle nav, std::string title) {
    std::optional<VuroXamlHandle> view;
    write_record(nav, [&](NavRecord& r) {
        if (!r.pages.empty()) r.pages.back().title = std::move(title);
        view = nav;
    });
    return view;
}

std::optional<VuroXamlHandle> tk_nav_content_token(VuroXamlHandle nav) {
    return read_record(nav, [](const NavRecord& r) { return r.content_token; });
}

std::optional<VuroXamlHandle> tk_nav_content_host_for(VuroXamlHandle nav, VuroXamlHandle token, PackedNode page) {
    auto host = read_record(nav, [&](const NavRecord& r) -> std::optional<VuroXamlHandle> {
        // The host is given out only if the token equals the record's current one and the page is
        // in the list or is the current page, so a request made with an outdated token gets
        // nothing.
        if (r.content_token != token) return std::nullopt;
        bool owns = std::any_of(r.pages.begin(), r.pages.end(), [&](const NavPage& p) { return p.node == page; }) ||
                    (r.current_page && r.current_page->second == page);
        if (!owns) return std::nullopt;
        return r.content_host;
    });
    return host ? *host : std::nullopt;
}

NavPageOutcome tk_nav_push_page(VuroXamlHandle nav, VuroXamlHandle child, std::size_t position) {
    using Kind = NavPageOutcome::Kind;
    const std::optional<PackedNode> page_node = tk_nav_page_node(child);
    NavPageOutcome outcome;
    write_record(nav, [&](NavRecord& r) {
        outcome.stacked = r.stacked;
        outcome.paged = r.paged;
        outcome.content_host = r.content_host;
        // A view that is not stacked takes its child at position 0 as its own content; later
        // positions, and all children of a stacked view, join the page list.
        if (r.stacked || position != 0) {
            r.pages.push_back(NavPage{child, page_node, {}});
            outcome.kind = Kind::Appended;
        } else {
            r.current_page = std::pair(child, page_node);
            outcome.kind = Kind::Content;
        }
    });
    // Native calls only once the records are let go: they may raise events that read them.
    if (outcome.kind == Kind::Appended) {
        vuro_xaml_add_child(outcome.content_host, child);
    } else if (outcome.kind == Kind::Content) {
        vuro_xaml_nav_set_page(nav, child);
        tk_nav_managed_insert(child);
    }
    return outcome;
}

NavPageOutcome tk_nav_remove_page(VuroXamlHandle nav, VuroXamlHandle child) {
    NavPageOutcome outcome;
    bool was_current = false;
    std::vector<NavPage> dropped;
    write_record(nav, [&](NavRecord& r) {
        outcome = {NavPageOutcome::Kind::Removed, r.stacked, r.paged, r.content_host};
        // The partition must be stable: page order decides which page is on top and which one an
        // index selects.
        auto kept =
            std::stable_partition(r.pages.begin(), r.pages.end(), [&](const NavPage& p) { return p.handle != child; });
        dropped.assign(std::make_move_iterator(kept), std::make_move_iterator(r.pages.end()));
        r.pages.erase(kept, r.pages.end());
        if (r.current_page && r.current_page->first == child) {
            r.current_page.reset();
            was_current = true;
        }
    });
    // Without a record the lambda never ran and the outcome kept its default kind, so neither the
    // managed set nor the native tree is touched.
    if (outcome.kind == NavPageOutcome::Kind::NotNav) return outcome;
    nav_state().managed.borrow_mut()->erase(child);
    // The view's own page lives in its content host too, so clearing it is the removal.
    if (was_current)
        vuro_xaml_nav_set_page(nav, nullptr);
    else
        vuro_xaml_remove_child(outcome.content_host, child);
    return outcome;
}

void tk_nav_show_top(VuroXamlHandle nav) {
    auto records = nav_state().records.borrow();
    auto it = records->find(nav);
    if (it == records->end()) return;
    const std::vector<NavPage>& pages = it->second.pages;
    // Only the last page is visible. With one page or none the back button is disabled, and an
    // empty stack also gets an empty header.
    for (std::size_t i = 0; i < pages.size(); ++i) vuro_xaml_set_visible(pages[i].handle, i + 1 == pages.size());
    vuro_xaml_nav_set_back_enabled(nav, pages.size() > 1);
    vuro_xaml_nav_set_header(nav, pages.empty() ? "" : tk_c_text(pages.back().title).c_str());
}

void tk_nav_apply_page_visibility(VuroXamlHandle nav) {
    for (auto [page, shown] : tk_nav_page_visibility(nav)) vuro_xaml_set_visible(page, shown);
}

// The index is stored even for a stacked view, although there the top page is shown whatever the
// index says.
void tk_nav_show_page(VuroXamlHandle nav, std::int64_t index) {
    tk_nav_set_selected(nav, index);
    if (read_record(nav, [](const NavRecord& r) { return r.stacked; }).value_or(false)) return tk_nav_show_top(nav);
    tk_nav_apply_page_visibility(nav);
}

void tk_nav_page_insert(VuroXamlHandle page, PackedNode node) {
    nav_state().pages.borrow_mut()->insert_or_assign(page, node);
}
std::optional<PackedNode> tk_nav_page_node(VuroXamlHandle page) { return detail::find_copy(nav_state().pages, page); }

void tk_navlist_insert(VuroXamlHandle list, std::size_t items, std::size_t headers) {
    nav_state().navlists.borrow_mut()->insert_or_assign(list, std::pair(items, headers));
}
std::pair<std::size_t, std::size_t> tk_navlist_get(VuroXamlHandle list) {
    return detail::find_copy(nav_state().navlists, list).value_or(std::pair<std::size_t, std::size_t>{0, 0});
}

void tk_navmenu_host_insert(VuroXamlHandle placeholder, VuroXamlHandle nav) {
    nav_state().navmenu_hosts.borrow_mut()->insert_or_assign(placeholder, nav);
}
std::optional<VuroXamlHandle> tk_navmenu_host(VuroXamlHandle placeholder) {
    return detail::find_copy(nav_state().navmenu_hosts, placeholder);
}

void tk_nav_managed_insert(VuroXamlHandle element) { nav_state().managed.borrow_mut()->insert(element); }
bool tk_nav_managed(VuroXamlHandle element) { return nav_state().managed.borrow()->contains(element); }

void tk_pending_host_nav_set(VuroXamlHandle nav) { nav_state().pending_host.replace(nav); }
// Taking empties the slot, so a second take without a new set answers nullopt.
std::optional<VuroXamlHandle> tk_pending_host_nav_take() { return nav_state().pending_host.replace(std::nullopt); }

void tk_on_nav_selection(VuroCtx nav_node, std::int32_t index) noexcept {
    native_event_guard_void([&] {
        auto nav = tk_nav_of_node(nav_node);
        if (!nav) return;
        auto target = tk_nav_target(*nav);
        if (!target) return;  // no menu attached yet
        // The index is widened with its sign before it becomes unsigned: -1 arrives as
        // 18446744073709551615, not as 4294967295.
        tk_emit_event(*target, PieceEvent::ItemSelected{static_cast<std::uint64_t>(std::int64_t{index})});
    });
}

void tk_on_nav_content_size(VuroCtx nav_node, std::int32_t scope, std::int32_t width, std::int32_t height) noexcept {
    native_event_guard_void([&] {
        if (width < 1 || height < 1) return;
        auto nav = tk_nav_of_node(nav_node);
        if (!nav) return;
        // The loop runs over a copied list with no borrow held, so handlers of the event may
        // change the records.
        for (PackedNode page : tk_nav_page_nodes(*nav, scope)) {
            tk_emit_event(page, PieceEvent::Resized{double(width), double(height)});
        }
    });
}

void tk_on_nav_back(VuroCtx node) noexcept {
    native_event_guard_void([&] { tk_emit_event(node, PieceEvent::DismissRequest{0}); });
}

void tk_on_nav_item(VuroCtx node, std::int32_t action, std::int32_t value, const char* item_id) noexcept {
    native_event_guard_void([&] {
        if (action == kNavPaneToggled) {
            // The menu's pane-toggle handler decides what the application hears.
            auto nav = tk_nav_of_node(node);
            auto target = nav ? tk_nav_target(*nav) : std::nullopt;
            if (target) tk_emit_event(*target, PieceEvent::ToolkitSignal{});
            return;
        }
        // Actions 0 and 1 have names of their own; every remaining action except the pane toggle
        // handled above is reported as a move. These events go to the view's own node, not to the
        // menu.
        std::string_view name = action == 0 ? "vuro:tab-new" : action == 1 ? "vuro:tab-close" : "vuro:tab-move";
        tk_emit_event(node, PieceEvent::Named{tk_native_text(item_id), name, double(value)});
    });
}

}  // namespace vuro
