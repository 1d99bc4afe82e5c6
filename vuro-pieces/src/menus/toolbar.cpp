/*
 * Installs toolbar items for an owner and keeps the shown items in step with reactive state. Items
 * are converted with untracked reads, and small effects then push single changes of selection,
 * checked state, enabled state or titles. A fixed list is registered together with its items,
 * while a producer's list is registered empty and filled by an effect that replaces the items on
 * each run. Both kinds are unregistered by a cleanup on the current reactive owner, so
 * installation must run inside the owner that should keep the toolbar.
 */
#include "vuro/pieces/menus/toolbar.hpp"

#include <algorithm>
#include <utility>

#include "vuro/core/toolbar.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

namespace {

constexpr std::uint8_t kSidebarSymbol = 20;

using TitlePair = std::pair<std::string, std::optional<std::string>>;

// Target and placement as read at installation. Effects and event handlers copy the target by
// value, so they don't depend on this object staying alive.
struct Install {
    ToolbarTarget owner;
    std::uint8_t scope_placement = 0;
};

void push(const ToolbarTarget& owner, const std::string& id, decltype(ToolbarItemUpdate::change) change) {
    app_toolbar_apply_update(owner, ToolbarItemUpdate{id, std::move(change)});
}

std::string title_of(const std::optional<PieceText>& text) {
    return text ? struct_piece_text_resolve(*text) : std::string();
}
std::optional<std::string> subtitle_of(const std::optional<PieceText>& text) {
    if (!text) return std::nullopt;
    return struct_piece_text_resolve(*text);
}

// Keeps one pushed value of an item in step with `read`: pushes `change(value)`
// whenever a run reads something other than the last value pushed.
template <class T, class Read, class Change>
void follow(const Install& install, const std::string& id, std::optional<T> last, Read read, Change change) {
    // The value is read before the comparison, so the run subscribes even when it pushes nothing.
    // Seeded with 2, a run that reads 2 stays quiet and one that reads 3 pushes and remembers 3;
    // seeded with nullopt, the first run pushes whatever it reads. The remembered value sits
    // behind a shared pointer because the lambda's captures are const.
    reactive_effect_new(
        [owner = install.owner, id, read = std::move(read), change = std::move(change),
         last = std::make_shared<std::optional<T>>(std::move(last))] {
            T value = read();
            if (*last == value) return;
            // Untracked, so signals read while pushing don't become dependencies of this effect.
            untrack([&] { push(owner, id, change(value)); });
            *last = std::move(value);
        },
        0);
}

// Returns the kind to show and writes the id of the registered action through `action`, which
// stays untouched for labels, separators and controls without one. Parts of the item are moved
// out, so it can be converted only once.
ToolbarItemKind convert_control(NavItem& item, const Install& install, std::uint64_t& action) {
    const std::string& id = item.id;
    return std::visit(
        [&](auto& control) -> ToolbarItemKind {
            using C = std::decay_t<decltype(control)>;
            if constexpr (std::is_same_v<C, NavItemControl::Plain>) {
                if (item.action) action = app_menu_action_register_scoped(std::move(*item.action));
                return ToolbarButton{};
            } else if constexpr (std::is_same_v<C, NavItemControl::Picker>) {
                ToolbarSegmented picker;
                for (const ToolbarPickerOption& option : control.options)
                    picker.segments.push_back({struct_piece_text_resolve(option.label), option.symbol});
                const std::uint64_t read = control.selection->read_now();
                // Clamps a stale index to the last segment: with 3 segments, a read of 7 selects
                // 2. The empty case is split off because size() - 1 would wrap around to a huge
                // unsigned value.
                picker.selected =
                    picker.segments.empty() ? 0 : std::min<std::uint64_t>(read, picker.segments.size() - 1);
                action = app_toolbar_action_register(
                    [selection = control.selection, then = item.action](const ToolbarEvent& event) {
                        const auto* selected = std::get_if<ToolbarEvent::Selected>(&event.value);
                        if (selected == nullptr) return;
                        // Written before the action runs, so an action that reads the selection
                        // finds the new index.
                        selection->write(selected->index);
                        if (then) (*then)();
                    });
                follow<std::uint64_t>(
                    install, id, picker.selected, [selection = control.selection] { return selection->read(); },
                    [](std::uint64_t index) { return ToolbarItemUpdate::Selected{index}; });
                return picker;
            } else if constexpr (std::is_same_v<C, NavItemControl::BoundToggle>) {
                const bool checked = control.binding->read_now();
                action = app_toolbar_action_register(
                    [binding = control.binding, then = item.action](const ToolbarEvent& event) {
                        // Events carrying another kind of value are ignored, so neither the
                        // binding nor the action is touched.
                        const auto* toggled = std::get_if<ToolbarEvent::Toggled>(&event.value);
                        if (toggled == nullptr) return;
                        binding->write(toggled->checked);
                        if (then) (*then)();
                    });
                follow<bool>(
                    install, id, checked, [binding = control.binding] { return binding->read(); },
                    [](bool on) { return ToolbarItemUpdate::Checked{on}; });
                return ToolbarToggle{checked};
            } else if constexpr (std::is_same_v<C, NavItemControl::GetterToggle>) {
                // There is nothing to write to here: the getter is the only source of the state,
                // and the item's action is expected to change it.
                const bool checked = read_untracked(control.is_on);
                action = app_toolbar_action_register(
                    [id, is_on = control.is_on, then = item.action, owner = install.owner](const ToolbarEvent& event) {
                        const auto* toggled = std::get_if<ToolbarEvent::Toggled>(&event.value);
                        if (toggled == nullptr) return;
                        // The action runs only if the event disagrees with the getter. Say the
                        // getter is false and the user switches on: the action runs, and if it
                        // leaves the getter false, the push below turns the toggle back off. The
                        // follow effect could not do that, as its last value is still false.
                        if (toggled->checked != read_untracked(is_on) && then) (*then)();
                        // The native toggle always ends showing the getter's state.
                        push(owner, id, ToolbarItemUpdate::Checked{read_untracked(is_on)});
                    });
                follow<bool>(install, id, checked, control.is_on,
                             [](bool on) { return ToolbarItemUpdate::Checked{on}; });
                return ToolbarToggle{checked};
            } else if constexpr (std::is_same_v<C, NavItemControl::Menu>) {
                // Menu entries get scoped action ids, like the item's own action below, which is
                // registered separately from those of the entries.
                ToolbarMenu menu{piece_menu_items_to_model(std::move(control.items), owned_menu_registrar())};
                if (item.action) action = app_menu_action_register_scoped(std::move(*item.action));
                return menu;
            } else if constexpr (std::is_same_v<C, NavItemControl::Label>) {
                return ToolbarLabel{};
            } else {
                return ToolbarSeparator{};
            }
        },
        item.control.value);
}

ToolbarItem convert_item(NavItem item, const Install& install) {
    ToolbarItem out;
    // Copied, not moved, because convert_control still reads item.id for its effects and handlers.
    out.id = item.id;
    out.title = untrack([&] { return title_of(item.title); });
    // Untracked because a producer's effect may be running: a tracked read of one selection or
    // title would rebuild the whole list instead of pushing one change. The effects made inside
    // still track their own reads.
    out.kind = untrack([&] { return convert_control(item, install, out.action); });
    if (item.enabled_fn) {
        out.enabled = read_untracked(*item.enabled_fn);
        // No seed is given, so the first run pushes the enabled state even if it equals the one
        // just stored.
        follow<bool>(install, out.id, std::nullopt, *item.enabled_fn,
                     [](bool on) { return ToolbarItemUpdate::Enabled{on}; });
    } else {
        out.enabled = item.enabled;
    }
    out.subtitle = untrack([&] { return subtitle_of(item.subtitle); });
    out.icon = std::move(item.symbol);
    out.first_flag = item.flag;
    out.display = item.display;
    // This carries the placement of the surrounding scope, while `placement` below is the item's
    // own.
    out.second_flag = install.scope_placement;
    out.placement = item.placement;
    return out;
}

std::vector<ToolbarItem> convert_all(std::vector<NavItem> items, const Install& install) {
    std::vector<ToolbarItem> out;
    out.reserve(items.size());
    for (NavItem& item : items) out.push_back(convert_item(std::move(item), install));
    return out;
}

std::uint64_t install_produced(const SharedFn<std::vector<NavItem>()>& producer, const Install& install,
                               const ToolbarActive& active) {
    // Registered without items first, because the effect below needs the id to replace them.
    const std::uint64_t id = app_toolbar_register(install.owner, {}, active);
    auto current = std::make_shared<std::optional<OwnerKey>>();
    const OwnerKey list_owner = reactive_owner_new();
    with_owner(list_owner, [&] {
        // The run subscribes to the locale signal, so a language change rebuilds the list even if
        // the producer reads no signal. What the producer itself reads is tracked as well; the
        // reads in convert_item are not.
        reactive_effect_new(
            [producer, install, id, current, list_owner] {
                (void)l10n_locale_signal().get();
                // Each run builds its items under an owner of its own, so that their effects and
                // scoped actions can be disposed of together once the next run has put its items
                // in place.
                const OwnerKey run = reactive_owner_new_child(list_owner);
                std::vector<ToolbarItem> items = with_owner(run, [&] { return convert_all(producer(), install); });
                // Empty on the first run, when there is nothing to dispose of.
                const std::optional<OwnerKey> previous = std::exchange(*current, run);
                untrack([&] {
                    app_toolbar_replace_items(id, std::move(items));
                    // After the replacement, so the core sees the old items unlisted.
                    if (previous) reactive_owner_dispose(*previous);
                });
            },
            1);
    });
    return id;
}

// Calls the callables directly so that the effect in install_owned subscribes to what they read. A
// missing title becomes an empty string, while a missing subtitle stays nullopt and so differs
// from an empty one.
std::vector<TitlePair> resolve_pairs(
    const std::vector<std::pair<std::optional<PieceText>, std::optional<PieceText>>>& pairs) {
    std::vector<TitlePair> out;
    out.reserve(pairs.size());
    for (const auto& [title, subtitle] : pairs) {
        auto read = [](const PieceText& text) { return text.owned() ? *text.owned() : (*text.callable())(); };
        out.emplace_back(title ? read(*title) : std::string(),
                         subtitle ? std::optional<std::string>(read(*subtitle)) : std::nullopt);
    }
    return out;
}

std::uint64_t install_owned(std::vector<NavItem> items, const Install& install, const ToolbarActive& active) {
    std::vector<std::pair<std::optional<PieceText>, std::optional<PieceText>>> pairs;
    bool dynamic = false;
    for (const NavItem& item : items) {
        // Copied before the items are moved into convert_all. The pairs keep the order of the
        // items, one for each, even where both texts are absent.
        pairs.emplace_back(item.title, item.subtitle);
        dynamic = dynamic || (item.title && item.title->is_dynamic()) || (item.subtitle && item.subtitle->is_dynamic());
    }
    const std::uint64_t id = app_toolbar_register(install.owner, convert_all(std::move(items), install), active);
    // Fixed texts can't change, so no effect is needed.
    if (!dynamic) return id;
    // The first run compares against these texts and pushes only if something differs. Later, one
    // changed title among three items sends all three pairs again.
    auto last = std::make_shared<std::vector<TitlePair>>(untrack([&] { return resolve_pairs(pairs); }));
    reactive_effect_new(
        [pairs = std::move(pairs), last, id] {
            std::vector<TitlePair> now = resolve_pairs(pairs);
            if (now == *last) return;
            untrack([&] { app_toolbar_set_titles(id, now); });
            *last = std::move(now);
        },
        0);
    return id;
}

}  // namespace

NavItem piece_toolbar_item_new(std::string id, NavItemControl control) {
    NavItem item;
    item.id = std::move(id);
    item.control = std::move(control);
    return item;
}

NavItem piece_sidebar_toggle_item_new(NodeId nav) {
    NavItem item = piece_toolbar_item_new("vuro::sidebar_toggle", {NavItemControl::Plain{}});
    // The text is looked up when the item is made. A producer that calls this function gets it
    // anew on a language change, because its effect reads the locale signal.
    item.title = PieceText(l10n_framework_text("vuro_toggle_sidebar"));
    item.symbol = MenuIcon{kSidebarSymbol};
    item.action = SharedFn<void()>([nav] { (void)app_sidebar_toggle(nav); });
    return item;
}

void piece_toolbar_install(std::optional<NodeId> owner, ItemList items) {
    const ToolbarActive active = app_toolbar_scope_handle();
    // Without an explicit owner the surrounding scope supplies the target; the placement comes
    // from the scope in both cases.
    const Install install{owner ? ToolbarTarget{ToolbarTarget::Kind::Owner, *owner} : app_toolbar_scope_owner(),
                          app_toolbar_scope_placement()};
    const std::uint64_t id = std::visit(
        [&](auto& list) -> std::uint64_t {
            using L = std::decay_t<decltype(list)>;
            if constexpr (std::is_same_v<L, std::vector<NavItem>>)
                return install_owned(std::move(list), install, active);
            else
                return install_produced(list, install, active);
        },
        items);
    if (active) {
        // Calling the handle subscribes the effect, so each change of the scope's active state
        // schedules a rebuild. The scheduling is untracked to keep that the only dependency.
        reactive_effect_new(
            [active] {
                (void)active();
                untrack([] { app_toolbar_schedule_rebuild(); });
            },
            1);
    }
    // Ties the registration to the owner current at the call; the id is captured by value, so the
    // cleanup needs nothing else from here.
    on_cleanup(reactive_current_owner(), [id] { app_toolbar_unregister(id); });
}

}  // namespace vuro::pieces
