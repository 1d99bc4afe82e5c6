// What a conformance run needs from the core on the user-interface thread:
// the registered test cases, the case being shown and the application's test
// host that shows it, the failure message raised by the page under test, and
// the capture switch under which opened URLs and accessibility announcements
// are recorded instead of acted upon, so that steps can assert them. The
// automation runner drives these; the application registers its test host.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/futures.hpp"

namespace vuro {

struct ConformanceAnnotation {
    std::string text;
    std::uint8_t (*kind)() = nullptr;
};

// The case record the runner fills; the core sets its name and reads its
// annotations and setup.
struct ConformanceTestCase {
    std::string name;
    std::vector<ConformanceAnnotation> annotations;
    SharedFn<BoxFuture<void>()> setup;  // empty: nothing to set up
};

struct ConformanceTestEntry {
    std::string_view path;  // the test's full path, segments separated by "::"
    void (*make)(ConformanceTestCase&) = nullptr;
};

// The process-wide list, filled at start-up in call order.
void tree_register_conformance_tests(std::span<const ConformanceTestEntry> entries);
// A test of this thread only, in addition to the list; a make function
// already listed is not added twice.
void tree_conformance_register_test(ConformanceTestEntry entry);
// Shows the current case; called whenever it changes.
void tree_conformance_set_test_host(SharedFn<void()> host);

// Appends this thread's own tests whose make function `entries` lacks.
void app_conformance_collect_ids(std::vector<ConformanceTestEntry>& entries);
// Replaces the case being shown; none ends it.
void app_conformance_store_request(std::optional<ConformanceTestCase> test_case);

// Every test, materialised and sorted by name (byte order, stable).
std::vector<ConformanceTestCase> tree_conformance_tests();
ConformanceTestCase tree_conformance_test_from_entry(const ConformanceTestEntry& entry);
// The last "::" segment, trimmed, underscores turned into hyphens.
std::string tree_conformance_test_name(std::string_view path);
// The first repeated name in the process-wide list, as the runner reports it.
std::optional<std::string> tree_conformance_duplicate_name();

// Stores the case and clears the page's failure message, then shows it;
// false when no test host is registered.
bool tree_conformance_begin(ConformanceTestCase test_case);
void tree_conformance_end();
std::optional<std::string> tree_conformance_take_page_panic();
void tree_conformance_set_page_panic(std::string message);

// On: both capture lists present and empty. Off: both absent.
void tree_conformance_capture(bool on);
// True when captured: the caller must not open the URL.
bool tree_conformance_record_opened_url(std::string_view url);
// True when captured instead of announced.
bool tree_conformance_record_announcement(std::string_view text);
std::optional<std::vector<std::string>> tree_conformance_opened_urls();
std::optional<std::vector<std::string>> tree_conformance_announcements();

// A stop's text; "a panic with no message" for anything but a text.
std::string tree_conformance_panic_message(std::exception_ptr payload);
// The text of the first annotation whose kind answers 2.
std::optional<std::string> tree_conformance_annotation(const ConformanceTestCase& test_case);
// The case's setup future, else one that is ready at its first poll.
BoxFuture<void> tree_conformance_setup(const ConformanceTestCase& test_case);

}  // namespace vuro
