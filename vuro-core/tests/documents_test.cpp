/*
 * Follows command-line arguments from the filter to their delivery. app_launch_arguments_of()
 * picks the arguments worth opening, and app_split_launch_arguments() posts addresses as open
 * requests and returns the rest. app_dispatch_arguments() also queues that rest as one document
 * batch. The two queues are separate: tree_drain_open_requests() delivers addresses and
 * app_documents_drain() delivers batches, so a test must drain the one it wants to see.
 */
#include "vuro/core/documents.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/base/file.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/spec/pending_url.hpp"
#include "vuro/testing/support.hpp"

namespace vuro {
namespace documents_test {
namespace {

using ::testing::ElementsAre;
using Texts = std::vector<std::string>;

class DocumentsTest : public ::testing::Test {
protected:
    // The handler captures this, so it is registered under an owner that the destructor disposes.
    // The drain and clear then discard requests left over from before the test.
    DocumentsTest() {
        with_owner(owner, [&] {
            tree_on_open_url([this](std::string_view url) {
                opened.emplace_back(url);
                return true;
            });
        });
        tree_drain_open_requests();
        opened.clear();
    }
    // Handlers set by the tests refer to locals that are gone by now, so the stored one is
    // replaced with an empty one. A pending address is taken and dropped to keep it from the next
    // test.
    ~DocumentsTest() override {
        reactive_owner_dispose(owner);
        tree_core_state().documents_handler.replace({});
        spec_take_pending_url();
    }
    Texts drain_opened() {
        tree_drain_open_requests();
        // Empties the log while returning it, so each call reports only what arrived since the
        // last one.
        return std::exchange(opened, {});
    }

    OwnerKey owner = reactive_owner_new();
    Texts opened;
};

TEST_F(DocumentsTest, LaunchArgumentsKeepAddressesAndExistingFiles) {
    testing::TempDir dir;
    const std::string file = (dir.path() / "page.html").string();
    ASSERT_TRUE(write_file_atomic(file, "<p>").has_value());
    const std::string folder = dir.path().string();
    const std::string missing = folder + "/missing.html";
    struct Case {
        Texts arguments;
        Texts taken;
    };
    // Without a flag, an address or an existing file is kept, while options, plain words, folders
    // and missing files are dropped. --vuro-open-url and --vuro-open-file take the next argument
    // unchecked, even a missing file, and yield nothing if there is none. --vuro-open-files takes
    // everything after it, including empty strings and text that looks like a flag.
    const Case cases[] = {
        {{"https://example.com/a", "--verbose", "plain"}, {"https://example.com/a"}},
        {{"--vuro-open-url", "about:blank"}, {"about:blank"}},
        {{"--vuro-open-url"}, {}},
        {{file, folder, missing}, {file}},
        {{"--vuro-open-file", missing, "-x://y"}, {missing}},
        {{"a", "--vuro-open-files", "-x", "", "--vuro-open-url"}, {"-x", "", "--vuro-open-url"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app_launch_arguments_of(c.arguments), c.taken) << ::testing::PrintToString(c.arguments);
    }
}

TEST_F(DocumentsTest, AddressesBecomeOpenRequestsAndTheRestOneDocumentBatch) {
    std::vector<Texts> batches;
    tree_core_state().documents_handler.replace([&](Texts batch) { batches.push_back(std::move(batch)); });
    // A single letter before the colon is a drive, not a scheme, and file: counts as a document.
    // "/abs:path" and "a_b:c" stay because a scheme can't contain a slash or underscore. The empty
    // argument appears in neither result.
    const Texts left = app_split_launch_arguments(
        {"about:blank", "C:\\docs\\x.txt", "file:///c:/x", "", "x-custom:open", "mailto:a@b.c", "/abs:path", "a_b:c"});
    EXPECT_THAT(left, ElementsAre("C:\\docs\\x.txt", "file:///c:/x", "/abs:path", "a_b:c"));
    EXPECT_THAT(drain_opened(), ElementsAre("about:blank", "x-custom:open", "mailto:a@b.c"));

    app_dispatch_arguments({"https://x.test/", "C:\\a.html", "file:///C:/a.html"});
    app_dispatch_arguments({"https://y.test/"});  // nothing left: no empty batch
    EXPECT_THAT(drain_opened(), ElementsAre("https://x.test/", "https://y.test/"));
    app_documents_drain();
    // Two documents from one dispatch arrive together, in their original order.
    EXPECT_THAT(batches, ElementsAre(Texts{"C:\\a.html", "file:///C:/a.html"}));
    EXPECT_EQ(app_documents_queued(), 0u);
}

// Batches wait for the next drain; one without a handler drops them rather
// than let hand-offs pile up.
TEST_F(DocumentsTest, BatchesWaitForTheDrainAndNoHandlerDropsThem) {
    app_dispatch_arguments({"doc.txt"});
    app_dispatch_arguments({"other.txt"});
    EXPECT_EQ(app_documents_queued(), 2u);
    app_documents_drain();
    EXPECT_EQ(app_documents_queued(), 0u);
    // The handler arrives after the first two batches were dropped, so it must see just the third.
    Texts delivered;
    tree_core_state().documents_handler.replace([&](Texts batch) { delivered = std::move(batch); });
    app_dispatch_arguments({"next.txt"});
    app_documents_drain();
    EXPECT_THAT(delivered, ElementsAre("next.txt"));
}

TEST_F(DocumentsTest, AppLinksUseTheConfiguredScheme) {
    testing::ScopedEnv env;
    env.unset("VURO_APP_SCHEME");
    EXPECT_EQ(app_app_link("settings"), "pellix://settings");
    env.set("VURO_APP_SCHEME", "demo");
    EXPECT_EQ(app_app_link("settings"), "demo://settings");
    env.set("VURO_APP_SCHEME", "");
    // An empty variable counts as unset and gives the default scheme again.
    EXPECT_EQ(app_app_link("settings"), "pellix://settings");
}

}  // namespace
}  // namespace documents_test
}  // namespace vuro
