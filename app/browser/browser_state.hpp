// The browser window's state: the `Browser` with its tab set and address
// field, and one `BrowserTab` per built tab. Both are plain values made of
// signal handles, copied into every view, effect and task that needs them;
// copies share the signals, so a write through one is seen by all.
//
// Invariant: a tab key is the decimal text of its id, and a key is in
// `tab_keys` from opening to closing; its record is in `tabs` only while the
// tab's page view lives (built from the `TabSpec` left in `pending_tabs`).
// User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "library/favicons.hpp"
#include "pellix/model/completion.hpp"
#include "pellix/model/tab_helpers.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/reactive/trigger.hpp"
#include "vuro/webview/eval.hpp"
#include "vuro/webview/prompts.hpp"

namespace pellix {

inline constexpr std::string_view kBrowserLogTarget = "vuroapp::browser";
inline constexpr std::string_view kBlankPage = "about:blank";

using TabId = std::uint64_t;

// What opening a tab leaves behind until the tab's page view builds it.
struct TabSpec {
    std::optional<TabId> opener;
    std::string url;  // public form; empty for a tab on its start page
    std::string title;
    bool is_private = false;
    bool lazy = false;  // stays asleep unless selected when built
    friend bool operator==(const TabSpec&, const TabSpec&) = default;
};

// Where the next background tab of `opener` goes: after `last_child`.
// Both fields are present or both absent.
struct OpenerChain {
    std::optional<TabId> opener;
    std::optional<TabId> last_child;
};

// What the tab's web view last reported.
struct NavState {
    std::string url;
    std::string title;
    double progress = 0;
    bool loading = false;
    bool can_go_back = false;
    bool can_go_forward = false;
    friend bool operator==(const NavState&, const NavState&) = default;
};

enum class LoadErrorKind : std::uint8_t {
    Offline = 0,
    HostNotFound = 1,
    Timeout = 2,
    Connection = 3,
    Certificate = 4,
    Secure = 5,
    Unsupported = 6,
    Other = 7,
    // The web content ended twice within 15 seconds.
    ContentGone = 255,
};
std::string_view load_error_kind_name(LoadErrorKind kind);

struct LoadError {
    std::string url;  // public form
    LoadErrorKind kind = LoadErrorKind::Other;
    friend bool operator==(const LoadError&, const LoadError&) = default;
};

// The page's reported scroll metrics; the vertical offset comes first.
struct ScrollState {
    double offset_y = 0;
    double offset_x = 0;
    double content_height = 0;
    double viewport_height = 0;
    bool user_scroll = false;  // the report comes from a scroll the user made
    friend bool operator==(const ScrollState&, const ScrollState&) = default;
};

struct FindMatches {
    std::uint32_t current = 0;
    std::uint32_t total = 0;
    friend bool operator==(const FindMatches&, const FindMatches&) = default;
};

// The library rows behind the suggestion list, shared so rebuilding the list copies nothing.
using LibraryMatches = std::shared_ptr<const std::vector<LibraryMatch>>;

// The address field's state (its meaning is the address field controller's).
struct AddressBar {
    using Selection = std::pair<std::size_t, std::size_t>;
    vuro::Signal<std::string> text;
    vuro::Signal<bool> editing;
    vuro::Signal<std::string> query;
    vuro::Signal<std::optional<InlineCompletion>> completion;
    vuro::Signal<std::vector<AddressSuggestion>> suggestions;
    vuro::Signal<std::optional<std::size_t>> highlighted;
    vuro::Signal<LibraryMatches> library_matches;
    vuro::Signal<std::vector<std::string>> engine_suggestions;
    vuro::Signal<std::uint64_t> generation;
    vuro::Signal<Selection> selection;
    vuro::Trigger selection_changed;
    // Set while editing starts with a key the field reported before its focus:
    // that edit is the query, and starting to edit must not replace it.
    std::shared_ptr<bool> editing_from_key = std::make_shared<bool>(false);
    // Whether the field was last made ready for editing, rather than reset:
    // editing that starts or ends while no field is built (the narrow
    // window's toolbar hidden) has no field to do it.
    std::shared_ptr<bool> editing_prepared = std::make_shared<bool>(false);
};

struct BrowserTab {
    std::optional<TabId> opener;
    vuro::Signal<std::string> url;  // fixture form in fixture mode
    vuro::Signal<std::string> title;
    vuro::Signal<std::optional<FaviconBytes>> favicon;
    vuro::Signal<bool> can_go_back;
    vuro::Signal<bool> can_go_forward;
    vuro::Signal<std::optional<double>> progress;
    // Whether the progress has a value, kept by the tab's own effect: what
    // follows only the stop and reload states reads this, so a step of the
    // load re-runs the progress line alone.
    vuro::Signal<bool> loading;
    vuro::Signal<bool> on_start_page;
    vuro::Signal<bool> loaded;
    vuro::Signal<bool> back_to_start_page;
    vuro::Signal<bool> typed_navigation;
    // The user stopped the load under way; a new load clears it.
    vuro::Signal<bool> load_stopped;
    vuro::Signal<std::int64_t> zoom;
    vuro::Signal<bool> desktop_site;
    vuro::Signal<bool> find_shown;
    // The find field holds the keyboard; Find on Page sets it again while
    // the bar is shown, to bring the keyboard back to the field.
    vuro::Signal<bool> find_focus;
    // Selects the whole find text, so that typing replaces it; fired when
    // the bar is built and by Find on Page.
    vuro::Trigger find_select;
    vuro::Signal<std::string> find_query;
    vuro::Signal<FindMatches> find_matches;
    vuro::Trigger load_trigger;
    vuro::Trigger back_trigger;
    vuro::Trigger forward_trigger;
    vuro::Trigger reload_trigger;
    vuro::Trigger stop_trigger;
    vuro::webview::WebViewHandle web_view;
    vuro::Signal<std::uint64_t> navigation_generation;
    vuro::Signal<std::optional<FaviconBytes>> snapshot;
    vuro::Signal<ScrollState> scroll_state;
    vuro::Signal<std::size_t> blocked_count;
    vuro::Signal<NavState> nav_state;
    vuro::Signal<std::optional<LoadError>> load_error;
    vuro::Signal<double> restore_scroll;
    vuro::Signal<std::int64_t> last_used;
    vuro::Signal<std::int64_t> renderer_gone_at;
    vuro::Signal<std::optional<std::string>> upgrade_fallback;
    TabId id = 0;
    bool is_private = false;
    // A private tab's zoom of each site it was zoomed on: kept with the tab
    // and gone with it, since the site zooms of the preferences would keep
    // the sites it visited on disk. Null for other tabs.
    std::shared_ptr<std::unordered_map<std::string, std::int64_t>> private_zooms;
};

using TabMap = std::unordered_map<TabId, BrowserTab>;
using PendingTabs = std::unordered_map<TabId, TabSpec>;
using ViewedTimes = std::unordered_map<std::string, std::int64_t>;
using ClosedTabs = std::shared_ptr<vuro::RefCell<std::vector<ClosedTab>>>;

// The library pane's value while it is closed.
inline constexpr std::uint8_t kLibraryPaneClosed = 255;

struct Browser {
    vuro::Signal<std::vector<std::string>> tab_keys;
    vuro::Signal<std::optional<std::string>> selected_key;
    vuro::Signal<std::uint64_t> tab_counter;
    vuro::Signal<PendingTabs> pending_tabs;
    vuro::Signal<TabMap> tabs;
    ClosedTabs closed_tabs;
    vuro::Signal<std::size_t> closed_count;
    vuro::Signal<bool> bars_hidden;
    vuro::Signal<ViewedTimes> viewed_times;
    std::shared_ptr<vuro::RefCell<OpenerChain>> opener_chain;
    vuro::Signal<bool> overview_shown;
    // Counts the closings of the covers: an overview asked for before the
    // latest one, still waiting for the page's picture, opens no more, and
    // a page's dialog up as they close is answered.
    vuro::Signal<std::uint64_t> covers_closed;
    vuro::Signal<std::uint8_t> library_pane;  // 0 bookmarks, 1 history, 2 downloads, 255 closed
    vuro::Signal<std::uint8_t> sheet;         // 0 none, 1 sign-in
    // The sign-in prompt the sheet answers, while there is one.
    vuro::Signal<std::optional<vuro::webview::AuthRequest>> sign_in_request;
    AddressBar address;
    bool restores_session = false;
};

// Creates the browser's signals under the current owner, in record order,
// then the address field's.
Browser browser_state_new();

// An optional "+", then ASCII digits only, no overflow.
std::optional<TabId> browser_parse_tab_key(std::string_view key);
std::string browser_tab_key(TabId id);

// Milliseconds since the Unix epoch; 0 before it.
std::int64_t browser_now_ms();

// The fixture server's base while fixture mode is on.
std::optional<std::string> browser_fixture_base();
// Public addresses to fixture form and back; the identity outside fixture mode.
std::string browser_to_fixture(std::string_view url);
std::string browser_to_public(std::string_view url);

// An address that shows a page: neither empty nor "about:blank".
bool browser_is_real_address(std::string_view url);

}  // namespace pellix
