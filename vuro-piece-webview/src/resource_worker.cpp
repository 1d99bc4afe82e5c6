/*
 * Runs resource requests away from the caller's thread behind a C interface. A request is copied
 * into a job and queued; one of four detached workers resolves it and hands a heap-allocated
 * record to the job's callback, on that worker's thread. The receiver owns the record, reads it
 * through the accessors and ends it with the free function.
 */
#include "vuro/webview/resource_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "boundary_text.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/base/text.hpp"
#include "vuro/webview/resource_host.hpp"

// Pointers from the accessors lead into this record, so they hold until it is freed.
struct VuroResourceResponse {
    std::uint16_t status = 0;
    std::string content_type;
    std::string headers;
    vuro::webview::ResourceResponse response;
};

namespace vuro::webview {

namespace {

// A handler that blocks occupies one worker; four such handlers hold up the whole queue.
constexpr int kWorkerCount = 4;

struct ResourceJob {
    std::string url;
    std::string method;
    std::string range;
    VuroResourceDone done = nullptr;
    std::uint64_t id = 0;
    void* context = nullptr;
};

// Unbounded and first in, first out; workers hold the lock only to take a job.
class JobQueue {
public:
    void push(ResourceJob job) {
        {
            std::scoped_lock guard(lock_);
            jobs_.push_back(std::move(job));
        }
        // Notifying after the lock is released lets the woken worker take it at once.
        ready_.notify_one();
    }

    ResourceJob pop() {
        std::unique_lock guard(lock_);
        // The predicate covers wake-ups without a job as well as jobs pushed before the wait
        // began.
        ready_.wait(guard, [&] { return !jobs_.empty(); });
        ResourceJob job = std::move(jobs_.front());
        jobs_.pop_front();
        return job;
    }

private:
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<ResourceJob> jobs_;
};

// Null and ill-formed UTF-8 both become an empty string.
std::string copy_text(const char* text) {
    if (text == nullptr) return {};
    std::string_view view(text);
    return utf8_is_valid(view) ? std::string(view) : std::string();
}

// Flattens the headers into "name: value" lines, each ended by a line break. The texts are taken
// first, since the answer is moved into the record at the end.
VuroResourceResponse* make_record(ResourceResponse answer) {
    auto* record = new VuroResourceResponse();
    record->status = answer.status;
    record->content_type = detail::boundary_text(answer.content_type);
    std::string headers;
    for (const auto& [name, value] : answer.headers) {
        headers.append(name).append(": ").append(value).append("\r\n");
    }
    record->headers = detail::boundary_text(std::move(headers));
    record->response = std::move(answer);
    return record;
}

// The callback must not let an exception out: it would leave the thread function and end the
// process.
void run(ResourceJob job) {
    ResourceResponse answer = resolve_resource_request(job.id, job.url, job.method, job.range);
    job.done(job.context, make_record(std::move(answer)));
}

JobQueue& start_pool() {
    // The first request starts the workers; static initialisation makes concurrent first requests
    // wait for it.
    static JobQueue* queue = [] {
        auto* jobs = new JobQueue();  // lives as long as the detached workers
        try {
            for (int i = 0; i < kWorkerCount; ++i) {
                std::thread([jobs] {
                    while (true) run(jobs->pop());
                }).detach();
            }
        } catch (const std::system_error& error) {
            abort_process(std::string("vuro-piece-webview: cannot start the resource workers: ") + error.what());
        }
        return jobs;
    }();
    return *queue;
}

}  // namespace

}  // namespace vuro::webview

extern "C" {

void vuro_resource_request(uint64_t id, const char* url, const char* method, const char* range, void* context,
                           VuroResourceDone done) {
    using namespace vuro::webview;
    // The callback may run before this function returns.
    start_pool().push(ResourceJob{copy_text(url), copy_text(method), copy_text(range), done, id, context});
}

uint16_t vuro_resource_response_status(const VuroResourceResponse* response) { return response->status; }

const char* vuro_resource_response_content_type(const VuroResourceResponse* response) {
    return response->content_type.c_str();
}

const char* vuro_resource_response_headers(const VuroResourceResponse* response) { return response->headers.c_str(); }

const uint8_t* vuro_resource_response_body(const VuroResourceResponse* response) {
    return reinterpret_cast<const uint8_t*>(response->response.body_view().data());
}

size_t vuro_resource_response_body_len(const VuroResourceResponse* response) {
    return response->response.body_view().size();
}

void vuro_resource_response_free(VuroResourceResponse* response) { delete response; }
}
