/*
 * Creates the signals that make up the window's state and converts the values around it: tab ids
 * to keys and back, and addresses between public and fixture form. `browser_state_new` makes a
 * fresh set of signals at each call, so the window's code must pass copies of one result around to
 * share state. The conversions keep no state here; those for addresses ask for the fixture base at
 * each call.
 */
#include "browser/browser_state.hpp"

#include <charconv>
#include <chrono>

#include "fixtures/fixture_mode.hpp"
#include "pellix/model/fixtures.hpp"

namespace pellix {

std::string_view load_error_kind_name(LoadErrorKind kind) {
    switch (kind) {
        case LoadErrorKind::Offline: return "Offline";
        case LoadErrorKind::HostNotFound: return "HostNotFound";
        case LoadErrorKind::Timeout: return "Timeout";
        case LoadErrorKind::Connection: return "Connection";
        case LoadErrorKind::Certificate: return "Certificate";
        case LoadErrorKind::Secure: return "Secure";
        case LoadErrorKind::Unsupported: return "Unsupported";
        case LoadErrorKind::Other: return "Other";
        case LoadErrorKind::ContentGone: return "ContentGone";
    }
    // Reached by a value that is no enumerator, such as 8, which the enum's one-byte type can
    // hold.
    return "Other";
}

Browser browser_state_new() {
    Browser b;
    b.tab_keys = vuro::signal_new(std::vector<std::string>{});
    b.selected_key = vuro::signal_new(std::optional<std::string>{});
    b.tab_counter = vuro::signal_new(std::uint64_t{0});
    b.pending_tabs = vuro::signal_new(PendingTabs{});
    b.tabs = vuro::signal_new(TabMap{});
    b.closed_tabs = std::make_shared<vuro::RefCell<std::vector<ClosedTab>>>();
    b.closed_count = vuro::signal_new(std::size_t{0});
    b.bars_hidden = vuro::signal_new(false);
    b.viewed_times = vuro::signal_new(ViewedTimes{});
    b.opener_chain = std::make_shared<vuro::RefCell<OpenerChain>>();
    b.overview_shown = vuro::signal_new(false);
    b.covers_closed = vuro::signal_new(std::uint64_t{0});
    // Zero would mean the bookmarks pane, so closed needs its own starting value.
    b.library_pane = vuro::signal_new(kLibraryPaneClosed);
    b.sheet = vuro::signal_new(std::uint8_t{0});
    b.sign_in_request = vuro::signal_new(std::optional<vuro::webview::AuthRequest>());

    // A reference into `b`, so filling it fills the record that is returned.
    AddressBar& a = b.address;
    a.text = vuro::signal_new(std::string());
    a.editing = vuro::signal_new(false);
    a.query = vuro::signal_new(std::string());
    a.completion = vuro::signal_new(std::optional<InlineCompletion>{});
    a.suggestions = vuro::signal_new(std::vector<AddressSuggestion>{});
    a.highlighted = vuro::signal_new(std::optional<std::size_t>{});
    // Points to an empty list from the start, because rebuilding the suggestions dereferences it
    // without a check.
    a.library_matches = vuro::signal_new(LibraryMatches(std::make_shared<const std::vector<LibraryMatch>>()));
    a.engine_suggestions = vuro::signal_new(std::vector<std::string>{});
    a.generation = vuro::signal_new(std::uint64_t{0});
    a.selection = vuro::signal_new(AddressBar::Selection{0, 0});
    a.selection_changed = vuro::reactive_trigger_new();
    return b;
}

// "+7" and "007" both give 7, while "", "+", "++7", "-1" and "7a" give none. Text that parses is
// therefore not always the key itself: `browser_tab_key` writes 7 as "7".
std::optional<TabId> browser_parse_tab_key(std::string_view key) {
    if (!key.empty() && key.front() == '+') key.remove_prefix(1);
    if (key.empty()) return std::nullopt;
    TabId id = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
    // `from_chars` stops at the first character that is no digit, so the end must be checked too;
    // overflow arrives as an error.
    if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
    return id;
}

std::string browser_tab_key(TabId id) { return std::to_string(id); }

// Wall-clock time, which can be set back, so a later reading may be smaller than an earlier one.
std::int64_t browser_now_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

std::optional<std::string> browser_fixture_base() { return library_fixture_base(); }

std::string browser_to_fixture(std::string_view url) {
    const auto base = browser_fixture_base();
    return base ? addr_public_url_to_fixture(*base, url) : std::string(url);
}

std::string browser_to_public(std::string_view url) {
    const auto base = browser_fixture_base();
    return base ? addr_fixture_url_to_public(*base, url) : std::string(url);
}

bool browser_is_real_address(std::string_view url) { return !url.empty() && url != kBlankPage; }

}  // namespace pellix
