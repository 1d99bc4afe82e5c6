/*
 * Collects conformance tests, hands one at a time to a host function and records what a run does.
 * Tests come from a process-wide list and a per-thread one; tree_conformance_tests merges them
 * into named, sorted cases. tree_conformance_begin stores a case and calls the host, and
 * tree_conformance_end clears it and calls the host again. While capture is on, opened URLs and
 * announcements go into lists for later checks, and a page's panic message waits until it is
 * taken.
 */
#include "vuro/core/conformance.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "vuro/base/panic.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/base/registration_list.hpp"
#include "vuro/base/text.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/core/automation_support.hpp"

namespace vuro {

namespace {

RegistrationList<ConformanceTestEntry>& test_list() {
    // Built on first use, so static initialisers in other source files can register tests whatever
    // order they run in.
    static RegistrationList<ConformanceTestEntry> list;
    return list;
}

std::vector<ConformanceTestEntry> listed_tests() { return test_list().snapshot(); }

// Present while capturing: what was recorded instead of acted upon.
using Capture = RefCell<std::optional<std::vector<std::string>>>;

// One per thread, so a host, capture or panic message set on one thread is not seen on another.
struct ConformanceState {
    RefCell<std::vector<ConformanceTestEntry>> registered;
    RefCell<std::optional<std::string>> page_panic;
    Capture opened_urls;
    Capture announcements;
    RefCell<std::optional<ConformanceTestCase>> current;
    RefCell<SharedFn<void()>> host;
};
struct ConformanceTag {};

ConformanceState& conformance() { return ThreadLocal<ConformanceState, ConformanceTag>::get(); }

// Switching on starts an empty list even when one was already being filled; switching off discards
// it, so results must be read first.
void set_capture(Capture& capture, bool on) {
    capture.replace(on ? std::optional<std::vector<std::string>>(std::in_place) : std::nullopt);
}

// True means the text was recorded, which lets the caller skip the real action.
bool record_if_capturing(Capture& capture, std::string_view text) {
    auto list = capture.borrow_mut();
    if (!*list) return false;
    (*list)->emplace_back(text);
    return true;
}

}  // namespace

// Adds to the process-wide list, whereas tree_conformance_register_test adds to the calling
// thread's own.
void tree_register_conformance_tests(std::span<const ConformanceTestEntry> entries) { test_list().append(entries); }

void tree_conformance_register_test(ConformanceTestEntry entry) {
    conformance().registered.borrow_mut()->push_back(entry);
}

void tree_conformance_set_test_host(SharedFn<void()> host) { conformance().host.replace(std::move(host)); }

void app_conformance_collect_ids(std::vector<ConformanceTestEntry>& entries) {
    for (const ConformanceTestEntry& entry : *conformance().registered.borrow())
        if (std::ranges::find(entries, entry.make, &ConformanceTestEntry::make) == entries.end())
            entries.push_back(entry);
}

void app_conformance_store_request(std::optional<ConformanceTestCase> test_case) {
    // The replaced case is released after the borrow ends: its setup may hold anything.
    std::optional<ConformanceTestCase> previous = conformance().current.replace(std::move(test_case));
}

std::vector<ConformanceTestCase> tree_conformance_tests() {
    std::vector<ConformanceTestEntry> entries = listed_tests();
    app_conformance_collect_ids(entries);
    std::vector<ConformanceTestCase> cases;
    cases.reserve(entries.size());
    for (const ConformanceTestEntry& entry : entries) cases.push_back(tree_conformance_test_from_entry(entry));
    // The stable sort leaves cases of equal name in registration order, listed ones before the
    // thread's own.
    std::ranges::stable_sort(cases, {}, &ConformanceTestCase::name);
    return cases;
}

ConformanceTestCase tree_conformance_test_from_entry(const ConformanceTestEntry& entry) {
    ConformanceTestCase test_case;
    if (entry.make != nullptr) entry.make(test_case);
    // Set after the factory has run, so the name from the path replaces any the factory gave.
    test_case.name = tree_conformance_test_name(entry.path);
    return test_case;
}

// Keeps what follows the last "::", trims it and turns underscores into hyphens:
// "suite::tabs::keeps_focus" becomes "keeps-focus". A path without "::" is used whole.
std::string tree_conformance_test_name(std::string_view path) {
    const std::size_t separator = path.rfind("::");
    const std::string_view last = separator == std::string_view::npos ? path : path.substr(separator + 2);
    std::string name(trim_white_space(last));
    std::ranges::replace(name, '_', '-');
    return name;
}

// Compares the finished names, so "a::wide_row" and "b::wide-row" collide. It reads the
// process-wide list and stops at the first clash.
std::optional<std::string> tree_conformance_duplicate_name() {
    std::set<std::string> names;
    for (const ConformanceTestEntry& entry : listed_tests()) {
        std::string name = tree_conformance_test_name(entry.path);
        if (!names.insert(name).second)
            return "duplicate conformance test name " + name + "; rename one before running";
    }
    return std::nullopt;
}

// The case is stored and the old panic cleared before the host runs, so the host finds its case
// and a panic it reports is not wiped. False means no host is set; the case stays stored even
// then.
bool tree_conformance_begin(ConformanceTestCase test_case) {
    ConformanceState& state = conformance();
    app_conformance_store_request(std::move(test_case));
    state.page_panic.replace(std::nullopt);
    // Copied so that the borrow ends before the call; the host may then set another host.
    const SharedFn<void()> host = *state.host.borrow();
    if (!host) return false;
    host();
    return true;
}

// The host is called without arguments, just as at the start; what differs is that no case is
// stored any more.
void tree_conformance_end() {
    ConformanceState& state = conformance();
    app_conformance_store_request(std::nullopt);
    const SharedFn<void()> host = *state.host.borrow();
    if (host) host();
}

// Taking the message also clears it, so it is reported once.
std::optional<std::string> tree_conformance_take_page_panic() { return conformance().page_panic.replace(std::nullopt); }

void tree_conformance_set_page_panic(std::string message) { conformance().page_panic.replace(std::move(message)); }

void tree_conformance_capture(bool on) {
    app_capture_set_opened_urls(on);
    app_capture_set_announcements(on);
}

bool tree_conformance_record_opened_url(std::string_view url) {
    return record_if_capturing(conformance().opened_urls, url);
}

bool tree_conformance_record_announcement(std::string_view text) {
    return record_if_capturing(conformance().announcements, text);
}

// No value means capture is off; an empty list means it is on and nothing was opened. The caller
// gets a copy.
std::optional<std::vector<std::string>> tree_conformance_opened_urls() { return *conformance().opened_urls.borrow(); }

std::optional<std::vector<std::string>> tree_conformance_announcements() {
    return *conformance().announcements.borrow();
}

// The automation's steps switch and read the same two lists as the runner,
// so what a run captures is what its steps assert.
void app_capture_set_opened_urls(bool on) { set_capture(conformance().opened_urls, on); }
void app_capture_set_announcements(bool on) { set_capture(conformance().announcements, on); }
bool app_capture_opened_url(std::string_view url) { return tree_conformance_record_opened_url(url); }
bool app_capture_announcement(std::string_view text) { return tree_conformance_record_announcement(text); }
std::optional<std::vector<std::string>> app_captured_opened_urls() { return tree_conformance_opened_urls(); }
std::optional<std::vector<std::string>> app_captured_announcements() { return tree_conformance_announcements(); }

std::string tree_conformance_panic_message(std::exception_ptr payload) {
    try {
        // An exception_ptr can be inspected only by rethrowing it. A null one skips this and ends
        // at the fixed text, as do thrown types not caught by name below.
        if (payload) std::rethrow_exception(payload);
    } catch (const Panic& stop) {
        return stop.message();
    } catch (const std::string& text) {
        return text;
    } catch (const char* text) {
        return text;
    } catch (...) {}
    return "a panic with no message";
}

// Gives the text of the first annotation whose kind function returns 2; annotations without that
// function are skipped.
std::optional<std::string> tree_conformance_annotation(const ConformanceTestCase& test_case) {
    for (const ConformanceAnnotation& annotation : test_case.annotations)
        if (annotation.kind != nullptr && annotation.kind() == 2) return annotation.text;
    return std::nullopt;
}

BoxFuture<void> tree_conformance_setup(const ConformanceTestCase& test_case) {
    if (test_case.setup) return test_case.setup();
    // A case without setup gets a future that is ready on its first poll. The flag lives in the
    // lambda and makes a second poll panic.
    return box_future(poll_fn([polled = false](Context&) mutable {
        if (polled) panic("a finished setup future was polled again");
        polled = true;
        return Poll<void>::ready();
    }));
}

}  // namespace vuro
