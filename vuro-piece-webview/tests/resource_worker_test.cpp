/*
 * Checks the C interface that answers resource requests on worker threads. A request passes a
 * context pointer and a callback; the callback stores the finished record in a Completions, and
 * the test waits for the expected number before reading them. The receiver owns the records, and
 * Completions frees them at its end. A test must therefore wait for as many records as it
 * requested before its Completions goes away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "vuro/webview/resource_host.hpp"
#include "vuro/webview/resource_worker.h"

namespace resource_worker_test {
namespace {

using namespace vuro::webview;

// Collects the records handed back by the workers.
struct Completions {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<VuroResourceResponse*> records;

    // A static member fits the plain function pointer of the C interface, and the context carries
    // the object it lacks.
    static void done(void* context, VuroResourceResponse* response) {
        auto* self = static_cast<Completions*>(context);
        {
            // Several workers may finish at once, so the list is changed under the lock; the block
            // releases it before the waiter is woken.
            std::scoped_lock guard(self->lock);
            self->records.push_back(response);
        }
        self->arrived.notify_all();
    }

    void wait_for(std::size_t count) {
        std::unique_lock guard(lock);
        // Testing the count also covers records that arrived before the wait began.
        arrived.wait(guard, [&] { return records.size() >= count; });
    }

    ~Completions() {
        for (auto* record : records) vuro_resource_response_free(record);
    }
};

TEST(ResourceWorker, AnswersComeBackAsRecords) {
    auto registration = register_resource_handler([](ResourceRequest) {
        ResourceResponse answer;
        answer.content_type = "text/html";
        answer.body = std::make_shared<const std::string>("<p>hi</p>");
        return answer;
    });
    const std::string url = registration.base_url() + "index.html";
    Completions completions;
    // A null range asks for the whole body.
    vuro_resource_request(registration.id(), url.c_str(), "GET", nullptr, &completions, &Completions::done);
    completions.wait_for(1);
    const VuroResourceResponse* record = completions.records[0];
    EXPECT_EQ(vuro_resource_response_status(record), 200);
    EXPECT_STREQ(vuro_resource_response_content_type(record), "text/html");
    // The content type is read through its own call and is not repeated in this text.
    EXPECT_STREQ(vuro_resource_response_headers(record),
                 "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nAccept-Ranges: bytes\r\n"
                 "Content-Length: 9\r\n");
    // The body comes as a pointer and a length, so the string is built from both rather than up to
    // a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(vuro_resource_response_body(record)),
                          vuro_resource_response_body_len(record)),
              "<p>hi</p>");
}

TEST(ResourceWorker, MissingAndIllFormedTextsReadAsEmpty) {
    auto registration = register_resource_handler([](ResourceRequest) { return ResourceResponse::with_status(200); });
    const std::string url = registration.base_url();
    Completions completions;
    // A null method reads as empty and gives 405; it does not default to GET. The URL "\xff" is
    // not UTF-8, reads as empty and gives 400.
    vuro_resource_request(registration.id(), url.c_str(), nullptr, "bytes=0-", &completions, &Completions::done);
    vuro_resource_request(registration.id(), "\xff", "GET", nullptr, &completions, &Completions::done);
    completions.wait_for(2);
    std::vector<std::uint16_t> statuses;
    for (auto* record : completions.records) statuses.push_back(vuro_resource_response_status(record));
    // Workers may finish in either order, so the statuses are sorted before they are compared.
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<std::uint16_t>{400, 405}));
    for (auto* record : completions.records) EXPECT_STREQ(vuro_resource_response_headers(record), "");
    // Freeing a null record is allowed and does nothing.
    vuro_resource_response_free(nullptr);
}

TEST(ResourceWorker, FourHandlersRunAtOnce) {
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    bool release = false;
    auto registration = register_resource_handler([&](ResourceRequest) {
        std::unique_lock guard(lock);
        ++running;
        changed.notify_all();
        // Waiting releases the lock, so further handlers can enter and be counted while this one
        // is held.
        changed.wait(guard, [&] { return release; });
        return ResourceResponse::with_status(200);
    });
    const std::string url = registration.base_url();
    Completions completions;
    // One request more than the four that must overlap; whether the fifth starts before the
    // release is left open.
    for (int i = 0; i < 5; ++i) {
        vuro_resource_request(registration.id(), url.c_str(), "GET", "", &completions, &Completions::done);
    }
    {
        std::unique_lock guard(lock);
        // With fewer than four handlers at once this wait would not end, because none of them can
        // return before the release.
        changed.wait(guard, [&] { return running >= 4; });
        release = true;
    }
    changed.notify_all();
    // The handlers use this test's locals by reference, so all five must be finished before the
    // test returns.
    completions.wait_for(5);
    EXPECT_EQ(running, 5);
}

}  // namespace
}  // namespace resource_worker_test
