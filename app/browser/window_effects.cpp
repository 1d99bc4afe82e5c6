#include "browser/window_effects.hpp"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "browser/address_field.hpp"
#include "browser/navigation.hpp"
#include "browser/page_tasks.hpp"
#include "browser/sign_in_prompts.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "browser/tab_updates.hpp"
#include "pellix/model/address_forms.hpp"
#include "pellix/preferences/keys.hpp"
#include "pellix/preferences/site_prefs.hpp"
#include "vuro/core/animation.hpp"
#include "vuro/core/core_registries.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/trigger.hpp"
#include "vuro/reactive/watch.hpp"

namespace pellix {
namespace {

// A user scroll down by more than the step hides the bars once the page is
// past the threshold; a scroll up by more than the step shows them.
constexpr double kBarsScrollStep = 6;
constexpr double kBarsHideThreshold = 80;
constexpr double kScrollSlack = 0.5;
constexpr std::uint64_t kBarsAnimationKind = 2;
constexpr std::uint64_t kBarsAnimationMs = 220;

// The selected tab and its scroll report; no report before the page sent one.
struct ScrollSample {
    std::optional<TabId> tab;
    std::optional<ScrollState> report;
    friend bool operator==(const ScrollSample&, const ScrollSample&) = default;
};

ScrollSample selected_scroll(const Browser& browser) {
    const auto tab = browser_selected_tab(browser);
    if (!tab) return {};
    ScrollState report = tab->scroll_state.get();
    if (report == ScrollState{}) return {tab->id, std::nullopt};
    return {tab->id, report};
}

// Whether the bars should hide (true), show (false) or stay (nothing).
std::optional<bool> bars_wanted(const ScrollSample& now, const ScrollSample& before, bool hidden, bool settling) {
    if (!now.report || !before.report || now.tab != before.tab) return false;
    const ScrollState& r = *now.report;
    const ScrollState& p = *before.report;
    if (r.user_scroll && settling) return std::nullopt;
    if (std::abs(r.viewport_height - p.viewport_height) > kScrollSlack) return std::nullopt;
    if (r.offset_y <= kScrollSlack || r.content_height <= r.viewport_height + 1.0) return false;
    if (r.offset_y + r.viewport_height >= r.content_height - kScrollSlack) {
        if (hidden && !r.user_scroll) return false;
        return std::nullopt;
    }
    const double delta = r.offset_y - p.offset_y;
    if (delta > kBarsScrollStep && r.offset_y > kBarsHideThreshold && r.user_scroll) return true;
    if (delta < -kBarsScrollStep && hidden) return false;
    return std::nullopt;
}

}  // namespace

void browser_selection_effect(const Browser& browser) {
    vuro::effect_watch_new(
        [selected = browser.selected_key] { return selected.get(); },
        [browser](const std::optional<std::string>& now, const std::optional<std::string>& before) {
            const auto tab = now ? browser_tab_for_key(browser, *now) : std::nullopt;
            // Only a selected tab number ends the opener's run of background
            // tabs; nothing selected, or a key of another kind, leaves it.
            if (const auto number = now ? browser_parse_tab_key(*now) : std::nullopt) {
                auto chain = browser.opener_chain->borrow_mut();
                if (chain->opener != *number) *chain = OpenerChain{};
            }
            browser_sign_in_tab_shown(browser, tab ? std::optional<TabId>(tab->id) : std::nullopt);
            const std::int64_t time = browser_now_ms();
            browser.viewed_times.update(tab_view_times_on_select(now, before, time, browser.tab_keys.get()));
            const bool was_editing = browser.address.editing.get_untracked();
            // No control has the keyboard while a page has it.
            const bool keys_unheld = before && !vuro::tree_focused_node();
            browser_address_reset(browser.address, browser);
            if (tab) {
                tab->last_used.set(time);
                browser_tab_wake(*tab);
                // The reset ends the field's editing, which would leave the
                // keyboard on no control in sight: the page now shown takes
                // it, and on a start page the field keeps it. A page's
                // keyboard finds no page to go on to on a start page: the
                // field takes it there too.
                if ((was_editing || keys_unheld) && tab->on_start_page.get_untracked()) {
                    browser.address.editing.set(true);
                    // The field keeps the keyboard it had, now the new tab's:
                    // asked to take it again, it is heard taking it.
                    if (was_editing) {
                        vuro::post_main([] {
                            if (const auto field = vuro::tree_focused_node()) vuro::tree_set_focused(*field, true);
                        });
                    }
                } else if (was_editing) {
                    browser_tab_focus_page(*tab);
                }
            }
            browser_reset_flagged_tabs(browser, kLiveTabLimit);
        });
}

void browser_bars_autohide_effect(const Browser& browser) {
    browser_bars_autohide_effect(browser, vuro::SharedFn<std::int64_t()>([] { return browser_now_ms(); }));
}

void browser_bars_autohide_effect(const Browser& browser, vuro::SharedFn<std::int64_t()> now_ms) {
    auto changed_at = std::make_shared<std::int64_t>(0);
    // A change decided but not yet written. An effect's run cannot drain
    // inside an animation, so the write waits for the next turn, where the
    // bars it moves slide.
    auto pending = std::make_shared<std::optional<bool>>();
    vuro::effect_watch_new([browser] { return selected_scroll(browser); },
                           [hidden = browser.bars_hidden, now_ms, changed_at, pending](const ScrollSample& now,
                                                                                       const ScrollSample& before) {
                               const bool was_hidden = pending->value_or(hidden.get());
                               const bool settling = now_ms() - *changed_at < kBarsSettleMs;
                               const std::optional<bool> wanted = bars_wanted(now, before, was_hidden, settling);
                               if (!wanted || *wanted == was_hidden) return;
                               *changed_at = now_ms();
                               *pending = *wanted;
                               vuro::post_main([hidden, pending] {
                                   const std::optional<bool> value = std::exchange(*pending, std::nullopt);
                                   if (!value) return;
                                   vuro::app_with_animation(
                                       vuro::AnimationSpec{kBarsAnimationKind, 0, 0, kBarsAnimationMs, 0, 0},
                                       [&] { hidden.set(*value); });
                               });
                           });
}

void tab_page_state_effect(const BrowserTab& tab) {
    vuro::effect_watch_new([state = tab.nav_state] { return state.get(); },
                           [tab](NavState now, const NavState&) { browser_tab_apply_nav_state(tab, now); });
}

void tab_blocked_count_effect(const BrowserTab& tab) {
    vuro::effect_watch_new([state = tab.nav_state] { return state.with([](const NavState& s) { return s.loading; }); },
                           [count = tab.blocked_count](bool loading, bool was_loading) {
                               if (loading && !was_loading) count.set(0);
                           });
}

void tab_loading_effect(const BrowserTab& tab) {
    vuro::effect_apply_on_change_new<bool>([progress = tab.progress] { return progress.get().has_value(); },
                                           [loading = tab.loading](bool now) { loading.set_if_changed(now); },
                                           tab.loading.get_untracked());
}

void browser_user_agent_effect(const Browser& browser) {
    vuro::effect_watch_new([] { return prefs_current_user_agent(); },
                           [browser](const UserAgentOutcome&, const UserAgentOutcome&) {
                               browser_reset_flagged_tabs(browser, 0);
                               const auto tab = signal_untrack_selected_tab(browser);
                               if (!tab) return;
                               if (tab->loaded.get_untracked()) browser_tab_unload(*tab);
                               browser_deferred_wake_task_start(*tab);
                           });
}

void browser_site_zooms_effect(const Browser& browser) {
    // A zoom belongs to its site: the site's other pages open now follow a
    // zoom set on one of them, and the pages of sites without a zoom of
    // their own follow a new default, not only the pages loaded next.
    vuro::effect_watch_new(
        [] {
            return std::pair(vuro::prefs_i64_signal(kPrefZoom).get(), vuro::prefs_string_signal(kPrefSitesZoom).get());
        },
        [tabs = browser.tabs](const std::pair<std::int64_t, std::string>&,
                              const std::pair<std::int64_t, std::string>&) {
            const TabMap open = tabs.get_untracked();
            for (const auto& [id, tab] : open) {
                const auto site = addr_site_key(browser_tab_public_url_untracked(tab));
                if (site) tab.zoom.set(browser_site_zoom(tab, *site));
            }
        });
}

void browser_live_tab_limit_effect(const Browser& browser) {
    vuro::effect_watch_new([browser] { return browser_count_loaded_tabs(browser); },
                           [browser](std::size_t count, std::size_t) {
                               if (count > kLiveTabLimit) browser_reset_flagged_tabs(browser, kLiveTabLimit);
                           });
}

namespace {

struct SessionItem {
    std::string url;
    std::string title;
    bool is_private = false;
};

// A tab opened but not yet built is saved as its page will be built from
// its spec, so that building it changes nothing in the session.
std::optional<SessionItem> session_item(const Browser& browser, TabId id) {
    // Saved as history keeps it, without the password of an address typed
    // with one: the session sat in the preference file in the clear.
    if (const auto tab = signal_get_tab_map(browser, id)) {
        std::string url =
            tab->on_start_page.get() ? std::string() : addr_without_credentials(browser_tab_public_url(*tab));
        return SessionItem{std::move(url), tab->title.get(), tab->is_private};
    }
    return browser.pending_tabs.with([&](const PendingTabs& pending) -> std::optional<SessionItem> {
        const auto it = pending.find(id);
        if (it == pending.end()) return std::nullopt;
        const TabSpec& spec = it->second;
        std::string url = spec.url.empty() ? std::string()
                                           : addr_without_credentials(browser_to_public(browser_to_fixture(spec.url)));
        return SessionItem{std::move(url), spec.title, spec.is_private};
    });
}

}  // namespace

Session browser_session_snapshot(const Browser& browser) {
    const auto keys = browser.tab_keys.get();
    const auto selected = browser.selected_key.get();
    const auto viewed = browser.viewed_times.get();
    std::optional<std::size_t> selected_at;
    for (std::size_t i = 0; i < keys.size() && selected; ++i) {
        if (keys[i] == *selected) {
            selected_at = i;
            break;
        }
    }
    Session session;
    std::size_t position = 0;  // among every produced item
    std::size_t chosen = 0;
    for (const auto& key : keys) {
        const auto id = browser_parse_tab_key(key);
        if (!id) continue;
        const auto item = session_item(browser, *id);
        if (!item) continue;
        const auto time = viewed.find(key);
        const std::int64_t seen = time == viewed.end() ? 0 : time->second;
        if (!item->is_private) {
            if (selected_at && position <= *selected_at) chosen = session.tabs.size();
            session.tabs.push_back(SavedTab{std::move(item->url), std::move(item->title), seen});
        }
        position += 1;
    }
    session.selected = session.tabs.empty() ? 0 : std::min(chosen, session.tabs.size() - 1);
    return session;
}

void browser_session_save_effect(const Browser& browser) {
    // Written in the round of the change, not gathered for later: a process
    // killed a moment after a new tab (a crash, a power cut) would lose it.
    // The preference file writes once per round however many changes come.
    // A run that finds the tabs as they were (a tab built from its spec, a
    // title or address set again to itself, the restored tabs themselves)
    // leaves the file alone: each write waits for the disk on this thread.
    const Session started = vuro::untrack([&] { return browser_session_snapshot(browser); });
    vuro::effect_apply_on_change_new<Session>(
        [browser] { return browser_session_snapshot(browser); },
        [](const Session& now) {
            vuro::prefs_after_write(kSessionKey, vuro::prefs_store_write(kSessionKey, addr_session_to_json(now)));
        },
        started, std::equal_to<Session>(), 1);
}

void address_text_effect(const Browser& browser) {
    const AddressBar bar = browser.address;
    vuro::effect_watch_new([browser, bar] { return std::pair(browser_address_text(browser), bar.editing.get()); },
                           [bar](const std::pair<std::string, bool>& now, const std::pair<std::string, bool>&) {
                               if (!now.second) bar.text.set(now.first);
                           });
}

void address_editing_effect(const Browser& browser) {
    // A field built after editing began or ended without one, as Ctrl+L
    // brings back the hidden toolbar, starts as that field would have.
    const AddressBar bar = browser.address;
    const bool editing = bar.editing.get_untracked();
    if (editing && !*bar.editing_prepared) {
        browser_address_begin_editing(bar, browser);
        // The field's selection follows requests made once it is in place.
        vuro::post_main([bar] {
            if (bar.editing.get_untracked()) vuro::reactive_trigger_notify(bar.selection_changed);
        });
    }
    if (!editing && *bar.editing_prepared) browser_address_reset(bar, browser);
    vuro::effect_watch_new([editing = browser.address.editing] { return editing.get(); },
                           [browser](bool now, bool before) {
                               if (now && !before) browser_address_begin_editing(browser.address, browser);
                               if (!now && before) browser_address_reset(browser.address, browser);
                           });
}

void tab_overview_shown_effect(const Browser& browser, vuro::Signal<bool> list_shown) {
    vuro::effect_watch_new([shown = browser.overview_shown] { return shown.get(); },
                           [list_shown](bool shown, bool) { list_shown.set(shown); });
}

}  // namespace pellix
