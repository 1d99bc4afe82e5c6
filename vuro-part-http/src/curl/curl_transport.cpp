// The platform transport over libcurl. One driver thread runs a multi handle
// on `curl_multi_poll` for every transport held at the time (per limit of
// connections to a server, which is the multi handle's); each transport's
// connections stay its own. Every call into libcurl happens on that thread,
// loading the library and setting a request up included, so a caller on the
// user-interface thread never waits for them. Other threads reach it through
// a command queue and a wakeup.
// libcurl follows no redirects, keeps no cookies and decodes no content:
// the exchange above does all three. Response data waits in libcurl
// (paused transfer) until the client grants a credit, so a slow reader holds
// the connection back. Dropping the transport waits for that thread to end
// its requests and close its connections (and, for the last transport, to
// let go of the TLS library), so none of its work is left to race the
// process's exit.
#include <curl/curl.h>
#include <pthread.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "beast_websocket.hpp"
#include "client_identity.hpp"
#include "curl_library.hpp"
#include "tls_module.hpp"
#include "transport_error.hpp"
#include "vuro/async/thread.hpp"
#include "vuro/base/ascii.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/base/text.hpp"
#include "vuro/http/curl_transport.hpp"

namespace vuro::http {

namespace {

using Clock = std::chrono::steady_clock;
using detail::curl_api;
constexpr std::size_t kReadPiece = 64 * 1024;
constexpr std::string_view kLogTarget = "vuro_part_http::curl";

class NoopRequestHandle final : public RequestHandle {
public:
    void grant_credit(std::uint32_t) override {}
    void answer(std::uint64_t, TransportVerdict) override {}
    void cancel() override {}
};

std::shared_ptr<RequestHandle> fail_at_once(const TransportSink& sink, HttpError error) {
    sink(TransportFailed{std::move(error)});
    return std::make_shared<NoopRequestHandle>();
}

// An optional "+" and decimal digits that fit 64 bits.
std::optional<std::uint64_t> parse_length(std::string_view text) {
    text = trim_white_space(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The body length a head declares, unless it is content-coded.
std::optional<std::uint64_t> declared_body_length(const HeaderList& headers) {
    std::optional<std::string_view> encoding = http_response_header(headers, "content-encoding");
    if (encoding && !ascii_iequals(*encoding, "identity")) return std::nullopt;
    std::optional<std::string_view> length = http_response_header(headers, "content-length");
    return length ? parse_length(*length) : std::nullopt;
}

// Where an upload's bytes come from.
struct UploadSource {
    SharedBytes shared;
    std::size_t position = 0;
    std::unique_ptr<BodyReader> reader;
};

class CurlDriver;

class CurlRequest final : public RequestHandle, public std::enable_shared_from_this<CurlRequest> {
public:
    CurlRequest(std::shared_ptr<CurlDriver> driver, TransportSink sink, std::string url,
                std::chrono::nanoseconds timeout)
        : driver_(std::move(driver)), sink_(std::move(sink)), url_(std::move(url)), timeout_(timeout) {}
    ~CurlRequest() override;

    void grant_credit(std::uint32_t n) override;
    void answer(std::uint64_t id, TransportVerdict verdict) override;
    void cancel() override;

    // Driver thread only below.
    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t on_write(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t on_read(char* data, std::size_t size, std::size_t count, void* self);
    static CURLcode on_ssl_context(CURL*, void* ssl_ctx, void* self);
    static int on_verify(X509_STORE_CTX* store, void* self);

    // Whether the handshake that just ended was refused to wait for a trust
    // verdict (asked once per refusal); whether that verdict is in.
    bool take_awaiting_verdict();
    bool has_verdict();
    // Back to the state before the transfer started, for another attempt.
    void restart();

    void on_done(CURLcode code);
    void resume_if_granted();
    bool timed_out(Clock::time_point now) const;
    std::optional<Clock::time_point> deadline() const;
    void fail(HttpError error);
    // Failed or cancelled: nothing more reaches the sink.
    bool ended();

    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    UploadSource upload;
    std::optional<std::uint64_t> upload_total;
    std::shared_ptr<const detail::LoadedIdentity> identity;
    std::uint64_t owner = 0;  // the transport that started it
    bool ask_trust = false;
    bool head_request = false;
    std::string host;

private:
    void deliver(TransportEvent event);
    void deliver_head();
    void ask_trust_question(std::vector<Bytes> chain, bool platform_rejected);

    std::weak_ptr<CurlDriver> driver_;
    // Held while an event goes to the sink; recursive, since the sink may
    // cancel the request from inside a delivery.
    std::recursive_mutex delivery_;
    std::mutex lock_;
    std::optional<TransportSink> sink_;
    std::uint32_t credits_ = 0;
    bool paused_ = false;
    std::optional<TransportVerdict> verdict_;
    std::uint64_t asked_ = 0;
    std::vector<Bytes> asked_chain_;  // the chain the latest question was about
    bool awaiting_verdict_ = false;

    // Driver thread only.
    std::string url_;
    std::chrono::nanoseconds timeout_;
    Clock::time_point started_at_ = Clock::now();
    Clock::time_point last_activity_ = started_at_;
    std::optional<std::chrono::nanoseconds> time_to_headers_;
    std::uint16_t status_ = 0;
    HeaderList headers_;
    bool header_line_taken_ = false;  // a folded line may continue it
    bool head_delivered_ = false;
    std::optional<std::uint64_t> expected_length_;
    std::uint64_t received_ = 0;
    std::uint64_t sent_ = 0;
};

// The driver thread keeps its state alive; the last transport to let go of
// it asks it to stop.
class CurlDriver final : public std::enable_shared_from_this<CurlDriver> {
public:
    // libcurl and the multi handle are made by the thread itself.
    explicit CurlDriver(std::optional<long> max_host_connections) : max_host_connections_(max_host_connections) {}

    // The running driver for this limit, or a new one, held by one more
    // transport: a driver of its own gave each client (the favicon fetches',
    // the filter lists') a thread, a multi handle and the memory that
    // thread's allocations keep.
    static std::shared_ptr<CurlDriver> hold(std::optional<long> max_host_connections) {
        std::lock_guard guard(holds_lock());
        Held& held = holds()[max_host_connections];
        if (!held.driver) held.driver = std::make_shared<CurlDriver>(max_host_connections);
        ++held.holders;
        return held.driver;
    }

    // A transport lets go: the last one stops the thread, any other has its
    // own requests and connections ended.
    void release(std::uint64_t owner) {
        bool last = false;
        {
            std::lock_guard guard(holds_lock());
            auto held = holds().find(max_host_connections_);
            last = held != holds().end() && --held->second.holders == 0;
            if (last) holds().erase(held);
        }
        if (last) {
            stop();
        } else {
            forget(owner);
        }
    }

    // Runs `command` on the driver thread, starting it on first use. False,
    // with `error` set, when libcurl could not be loaded: the command is
    // dropped unrun.
    bool post(OnceFn<void()> command, std::string* error = nullptr) {
        bool start = false;
        {
            std::lock_guard guard(lock_);
            if (unusable_) {
                if (error != nullptr) *error = *unusable_;
                return false;
            }
            if (stopping_) return true;
            commands_.push_back(std::move(command));
            start = !started_;
            started_ = true;
        }
        if (start &&
            !spawn_detached_thread("vuro-curl", kBackgroundStackSize, [self = shared_from_this()] { self->run(); })) {
            panic("the network driver thread could not be started");
        }
        std::lock_guard guard(lock_);
        // Before the thread has made its multi handle it has not waited yet:
        // it runs the queued commands first.
        if (!ended_ && multi_ != nullptr) curl_api().multi_wakeup(multi_);
        return true;
    }

    // Ends the thread and, unless called on it, waits until it has let go of
    // its connections and of the TLS library's state.
    void stop() {
        std::unique_lock guard(lock_);
        stopping_ = true;
        if (!started_ || ended_) return;
        if (multi_ != nullptr) curl_api().multi_wakeup(multi_);
        if (std::this_thread::get_id() == thread_id_) return;
        ended_changed_.wait(guard, [&] { return ended_; });
    }

    void add(std::shared_ptr<CurlRequest> request) {
        CURL* easy = request->easy;
        // Connections come from the request's own transport's pool, which
        // the handle takes as it joins the multi handle.
        if (CURLSH* pool = pool_of(request->owner)) curl_api().easy_setopt(easy, CURLOPT_SHARE, pool);
        active_.emplace(easy, std::move(request));
        curl_api().multi_add_handle(multi_, easy);
    }

    void remove(CURL* easy) {
        parked_.erase(easy);
        auto found = active_.find(easy);
        if (found == active_.end()) return;
        curl_api().multi_remove_handle(multi_, easy);
        // A pool is closed only once no handle refers to it.
        curl_api().easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(nullptr));
        active_.erase(found);
    }

    // A request whose trust verdict came in while it was parked starts again.
    void resume(const std::shared_ptr<CurlRequest>& request) {
        if (parked_.erase(request->easy) > 0) add(request);
    }

private:
    struct Held {
        std::shared_ptr<CurlDriver> driver;
        std::size_t holders = 0;
    };
    static std::mutex& holds_lock() {
        static std::mutex* lock = new std::mutex;  // never destroyed: transports may go at exit
        return *lock;
    }
    static std::map<std::optional<long>, Held>& holds() {
        static auto* held = new std::map<std::optional<long>, Held>;
        return *held;
    }

    // Ends one transport's requests and closes its connections; waits for
    // that unless called on the thread.
    void forget(std::uint64_t owner) {
        std::promise<void> done;
        std::future<void> forgotten = done.get_future();
        bool on_thread = false;
        {
            std::lock_guard guard(lock_);
            on_thread = started_ && std::this_thread::get_id() == thread_id_;
        }
        // A command dropped unrun (libcurl missing, the thread stopping)
        // breaks the promise, which ends the wait as well.
        post([this, owner, done = std::move(done)]() mutable {
            drop_owner(owner);
            done.set_value();
        });
        if (!on_thread) forgotten.wait();
    }

    void drop_owner(std::uint64_t owner) {
        std::vector<std::shared_ptr<CurlRequest>> left;
        for (const auto* requests : {&active_, &parked_}) {
            for (const auto& [easy, request] : *requests) {
                if (request->owner == owner) left.push_back(request);
            }
        }
        for (const auto& request : left) {
            remove(request->easy);
            request->fail(HttpError::cancelled());
        }
        if (auto pool = pools_.find(owner); pool != pools_.end()) {
            curl_api().share_cleanup(pool->second);
            pools_.erase(pool);
        }
    }

    // The transport's connection pool, made with its first request.
    CURLSH* pool_of(std::uint64_t owner) {
        auto found = pools_.find(owner);
        if (found != pools_.end()) return found->second;
        CURLSH* pool = curl_api().share_init();
        if (pool == nullptr) return nullptr;
        if (curl_api().share_setopt(pool, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK) {
            curl_api().share_cleanup(pool);
            return nullptr;
        }
        pools_.emplace(owner, pool);
        return pool;
    }

    void run() {
        // TLS writes to a peer that went away raise SIGPIPE on this thread;
        // kept blocked here, they only make the write fail.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        std::string load_error;
        const bool loaded = detail::curl_library_load(&load_error) != nullptr;
        {
            std::lock_guard guard(lock_);
            thread_id_ = std::this_thread::get_id();
            if (loaded) {
                multi_ = curl_api().multi_init();
                if (max_host_connections_)
                    curl_api().multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, *max_host_connections_);
            } else {
                unusable_ = load_error;
            }
        }
        if (!loaded) {
            end_unusable();
            return;
        }
        for (;;) {
            std::deque<OnceFn<void()>> commands;
            {
                std::lock_guard guard(lock_);
                if (stopping_) break;
                commands.swap(commands_);
            }
            for (OnceFn<void()>& command : commands) command();
            int running = 0;
            curl_api().multi_perform(multi_, &running);
            finish_done();
            expire_idle();
            curl_api().multi_poll(multi_, nullptr, 0, poll_timeout_ms(), nullptr);
        }
        std::vector<std::shared_ptr<CurlRequest>> left;
        for (auto& [easy, request] : active_) left.push_back(request);
        for (auto& [easy, request] : parked_) left.push_back(request);
        for (const auto& request : left) {
            remove(request->easy);
            request->fail(HttpError::cancelled());
        }
        left.clear();
        // Commands that never ran hold the driver and their requests; dropped
        // here, they no longer keep each other alive.
        std::deque<OnceFn<void()>> unrun;
        {
            std::lock_guard guard(lock_);
            unrun.swap(commands_);
        }
        unrun.clear();
        for (const auto& [owner, pool] : pools_) curl_api().share_cleanup(pool);
        pools_.clear();
        std::lock_guard guard(lock_);
        curl_api().multi_cleanup(std::exchange(multi_, nullptr));
        detail::tls_api().thread_stop();
        ended_ = true;
        ended_changed_.notify_all();
    }

    // Without libcurl the requests already queued fail with its load error,
    // and later ones are refused by `post`.
    void end_unusable() {
        std::deque<OnceFn<void()>> unrun;
        {
            std::lock_guard guard(lock_);
            unrun.swap(commands_);
        }
        for (OnceFn<void()>& command : unrun) command();
        unrun.clear();
        std::lock_guard guard(lock_);
        ended_ = true;
        ended_changed_.notify_all();
    }

    void finish_done() {
        int left = 0;
        while (CURLMsg* message = curl_api().multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto found = active_.find(message->easy_handle);
            if (found == active_.end()) continue;
            std::shared_ptr<CurlRequest> request = found->second;
            CURLcode code = message->data.result;
            remove(message->easy_handle);
            if (request->take_awaiting_verdict()) {
                park(request);
                continue;
            }
            request->on_done(code);
        }
    }

    // Holds a request back until its trust verdict comes, then starts it again.
    void park(const std::shared_ptr<CurlRequest>& request) {
        request->restart();
        if (request->has_verdict()) {
            add(request);
        } else {
            parked_.emplace(request->easy, request);
        }
    }

    void expire_idle() {
        Clock::time_point now = Clock::now();
        std::vector<std::shared_ptr<CurlRequest>> expired;
        for (const auto* requests : {&active_, &parked_}) {
            for (const auto& [easy, request] : *requests) {
                if (request->timed_out(now)) expired.push_back(request);
            }
        }
        for (const auto& request : expired) {
            remove(request->easy);
            request->fail(HttpError::timeout());
        }
    }

    int poll_timeout_ms() const {
        Clock::time_point now = Clock::now();
        auto wait = std::chrono::milliseconds(1000);
        for (const auto* requests : {&active_, &parked_}) {
            for (const auto& [easy, request] : *requests) {
                if (std::optional<Clock::time_point> due = request->deadline()) {
                    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*due - now) +
                                std::chrono::milliseconds(1);
                    wait = std::clamp(left, std::chrono::milliseconds(0), wait);
                }
            }
        }
        return static_cast<int>(wait.count());
    }

    const std::optional<long> max_host_connections_;
    CURLM* multi_ = nullptr;
    std::optional<std::string> unusable_;  // libcurl's load error, once the thread tried
    std::mutex lock_;
    std::deque<OnceFn<void()>> commands_;
    bool started_ = false;
    bool stopping_ = false;
    bool ended_ = false;  // the thread let go of the multi handle
    std::thread::id thread_id_;
    std::condition_variable ended_changed_;
    std::map<CURL*, std::shared_ptr<CurlRequest>> active_;  // driver thread only
    std::map<CURL*, std::shared_ptr<CurlRequest>> parked_;  // waiting for a trust verdict; driver thread only
    std::map<std::uint64_t, CURLSH*> pools_;                // each transport's connections; driver thread only
};

CurlRequest::~CurlRequest() {
    // Both are only ever made once libcurl is loaded.
    if (easy) curl_api().easy_cleanup(easy);
    if (header_list) curl_api().slist_free_all(header_list);
}

void CurlRequest::deliver(TransportEvent event) {
    std::lock_guard delivering(delivery_);
    std::optional<TransportSink> sink;
    {
        std::lock_guard guard(lock_);
        sink = sink_;
    }
    if (sink) (*sink)(std::move(event));
}

void CurlRequest::fail(HttpError error) {
    {
        std::lock_guard guard(lock_);
        verdict_ = TransportVerdict::of(TransportVerdict::Kind::Abort);
    }
    // Waits for a delivery under way on the driver thread, so nothing
    // reaches the sink after its Failed.
    std::lock_guard delivering(delivery_);
    std::optional<TransportSink> sink;
    {
        std::lock_guard guard(lock_);
        sink = std::exchange(sink_, std::nullopt);
    }
    if (sink) (*sink)(TransportFailed{std::move(error)});
}

bool CurlRequest::ended() {
    std::lock_guard guard(lock_);
    return !sink_;
}

void CurlRequest::grant_credit(std::uint32_t n) {
    {
        std::lock_guard guard(lock_);
        credits_ = add_credit(credits_, n);
        if (!paused_) return;
    }
    if (std::shared_ptr<CurlDriver> driver = driver_.lock()) {
        driver->post([self = shared_from_this()] { self->resume_if_granted(); });
    }
}

void CurlRequest::answer(std::uint64_t id, TransportVerdict verdict) {
    {
        std::lock_guard guard(lock_);
        if (id != asked_ || verdict_) return;
        verdict_ = std::move(verdict);
    }
    if (std::shared_ptr<CurlDriver> driver = driver_.lock()) {
        driver->post([self = shared_from_this(), driver] { driver->resume(self); });
    }
}

void CurlRequest::cancel() {
    fail(HttpError::cancelled());
    if (std::shared_ptr<CurlDriver> driver = driver_.lock()) {
        driver->post([self = shared_from_this(), driver] { driver->remove(self->easy); });
    }
}

void CurlRequest::resume_if_granted() {
    {
        std::lock_guard guard(lock_);
        if (!paused_ || credits_ == 0) return;
        paused_ = false;
    }
    last_activity_ = Clock::now();
    curl_api().easy_pause(easy, CURLPAUSE_CONT);
}

std::optional<Clock::time_point> CurlRequest::deadline() const {
    if (paused_) return std::nullopt;  // the client holds the body back; no read is outstanding
    return last_activity_ + std::chrono::duration_cast<Clock::duration>(timeout_);
}

bool CurlRequest::timed_out(Clock::time_point now) const {
    std::optional<Clock::time_point> due = deadline();
    return due && now >= *due;
}

void CurlRequest::deliver_head() {
    head_delivered_ = true;
    time_to_headers_ = Clock::now() - started_at_;
    std::optional<std::uint64_t> length = declared_body_length(headers_);
    bool bodiless = head_request || (status_ >= 100 && status_ < 200) || status_ == 204 || status_ == 304;
    if (!bodiless) expected_length_ = length;
    deliver(TransportHead{length, std::move(headers_), url_, status_});
    headers_.clear();
}

std::size_t CurlRequest::on_header(char* data, std::size_t size, std::size_t count, void* self_ptr) {
    auto* self = static_cast<CurlRequest*>(self_ptr);
    std::string_view line(data, size * count);
    self->last_activity_ = Clock::now();
    if (line.starts_with("HTTP/")) {
        self->headers_.clear();
        self->header_line_taken_ = false;
        std::size_t space = line.find(' ');
        std::uint16_t status = 0;
        if (space != std::string_view::npos) {
            std::from_chars(line.data() + space + 1, line.data() + line.size(), status);
        }
        self->status_ = status;
        return line.size();
    }
    if (line == "\r\n" || line == "\n") {
        // An interim answer (100 Continue) is followed by the real one.
        bool interim = self->status_ >= 100 && self->status_ < 200;
        if (!interim && !self->head_delivered_) self->deliver_head();
        return line.size();
    }
    self->header_line_taken_ = http_header_line_add(self->headers_, line, self->header_line_taken_);
    return line.size();
}

std::size_t CurlRequest::on_write(char* data, std::size_t size, std::size_t count, void* self_ptr) {
    auto* self = static_cast<CurlRequest*>(self_ptr);
    std::size_t n = size * count;
    if (!self->head_delivered_) self->deliver_head();
    {
        std::lock_guard guard(self->lock_);
        if (!self->sink_) return 0;  // cancelled: end the transfer
        if (self->credits_ == 0) {
            self->paused_ = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        --self->credits_;
    }
    self->received_ += n;
    self->last_activity_ = Clock::now();
    self->deliver(TransportData{Bytes(data, data + n)});
    return n;
}

std::size_t CurlRequest::on_read(char* data, std::size_t size, std::size_t count, void* self_ptr) {
    auto* self = static_cast<CurlRequest*>(self_ptr);
    std::size_t room = std::min(size * count, kReadPiece);
    // Exactly the declared length goes out: bytes past it would reach the
    // server as the start of another request on a kept-alive connection.
    if (self->upload_total)
        room = static_cast<std::size_t>(std::min<std::uint64_t>(room, *self->upload_total - self->sent_));
    std::span<std::uint8_t> buffer(reinterpret_cast<std::uint8_t*>(data), room);
    UploadSource& source = self->upload;
    std::size_t n = 0;
    if (source.shared) {
        n = std::min(buffer.size(), source.shared->size() - source.position);
        std::copy_n(source.shared->data() + source.position, n, buffer.data());
        source.position += n;
    } else if (source.reader && !buffer.empty()) {
        for (;;) {
            std::expected<std::size_t, std::error_code> read = source.reader->read(buffer);
            if (read) {
                n = *read;
                break;
            }
            if (read.error() == std::errc::interrupted) continue;
            self->fail(HttpError::other(read.error().message()));
            return CURL_READFUNC_ABORT;
        }
    }
    self->last_activity_ = Clock::now();
    if (n > 0) {
        self->sent_ += n;
        self->deliver(UploadProgress{self->upload_total, self->sent_});
    } else if (self->upload_total && self->sent_ < *self->upload_total) {
        self->fail(HttpError::other("the request body ended before its declared length"));
        return CURL_READFUNC_ABORT;
    }
    return n;
}

CURLcode CurlRequest::on_ssl_context(CURL*, void* ssl_ctx, void* self_ptr) {
    auto* self = static_cast<CurlRequest*>(self_ptr);
    auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
    const detail::TlsApi& tls = detail::tls_api();
    if (self->identity && !tls.use_identity(ctx, self->identity->contents())) return CURLE_SSL_CERTPROBLEM;
    if (self->ask_trust) tls.verify_with(ctx, &CurlRequest::on_verify, self);
    return CURLE_OK;
}

// Asks the client about the server's chain. Pins answer inside the
// question's delivery. A trust hook answers later: this handshake is then
// refused at once and the driver parks the request, so its other transfers go
// on, and starts it again with the verdict in hand (the same chain gets it).
int CurlRequest::on_verify(X509_STORE_CTX* store, void* self_ptr) {
    auto* self = static_cast<CurlRequest*>(self_ptr);
    const detail::TlsApi& tls = detail::tls_api();
    const bool platform_ok = tls.platform_verify(store);
    std::vector<Bytes> chain = tls.chain_of(store);
    std::optional<TransportVerdict::Kind> verdict;
    {
        std::lock_guard guard(self->lock_);
        if (self->verdict_ && self->asked_chain_ == chain) verdict = self->verdict_->kind;
    }
    if (!verdict) {
        self->ask_trust_question(chain, !platform_ok);
        std::lock_guard guard(self->lock_);
        if (self->verdict_) {
            verdict = self->verdict_->kind;
        } else {
            self->awaiting_verdict_ = true;
        }
    }
    if (!verdict) return tls.reject_chain(store);
    switch (*verdict) {
        case TransportVerdict::Kind::Accept: return tls.accept_chain(store);
        case TransportVerdict::Kind::Continue: return platform_ok ? 1 : 0;
        default: return tls.reject_chain(store);
    }
}

void CurlRequest::ask_trust_question(std::vector<Bytes> chain, bool platform_rejected) {
    ServerTrust trust;
    trust.host = host;
    trust.platform_rejected = platform_rejected;
    trust.chain = chain;
    {
        std::lock_guard guard(lock_);
        trust.id = ++asked_;
        verdict_.reset();
        asked_chain_ = std::move(chain);
    }
    deliver(TransportQuestion{std::move(trust)});
}

bool CurlRequest::take_awaiting_verdict() {
    std::lock_guard guard(lock_);
    return std::exchange(awaiting_verdict_, false);
}

bool CurlRequest::has_verdict() {
    std::lock_guard guard(lock_);
    return verdict_.has_value();
}

void CurlRequest::restart() {
    status_ = 0;
    headers_.clear();
    header_line_taken_ = false;
    head_delivered_ = false;
    expected_length_.reset();
    received_ = 0;
    sent_ = 0;
    upload.position = 0;
    started_at_ = last_activity_ = Clock::now();
}

void CurlRequest::on_done(CURLcode code) {
    if (code != CURLE_OK) {
        if (code == CURLE_PARTIAL_FILE && expected_length_ && received_ < *expected_length_) {
            fail(HttpError::other(
                fmt::format("the connection closed after {} of {} body bytes", received_, *expected_length_)));
            return;
        }
        log_debug(kLogTarget, "transfer failed: {}", curl_api().easy_strerror(code));
        fail(detail::platform_error(detail::platform_error_number(code)));
        return;
    }
    if (!head_delivered_) deliver_head();
    ExchangeReport report;
    report.bytes_sent = sent_;
    report.bytes_received = received_;
    long version = 0;
    curl_api().easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
    if (version == CURL_HTTP_VERSION_3)
        report.protocol = "h3";
    else if (version == CURL_HTTP_VERSION_2_0)
        report.protocol = "h2";
    else if (version != 0)
        report.protocol = "http/1.1";
    report.timings[ExchangeReport::kTimeToHeaders] = time_to_headers_;
    report.timings[ExchangeReport::kTotalTime] = Clock::now() - started_at_;
    std::lock_guard delivering(delivery_);
    std::optional<TransportSink> sink;
    {
        std::lock_guard guard(lock_);
        sink = std::exchange(sink_, std::nullopt);
    }
    if (!sink) return;
    (*sink)(ExchangeReportRecord{std::move(report), 0, {0, 2, 2}});
    (*sink)(TransportEnd{});
}

// The request's URL for libcurl: any user-info is left out, so credentials
// only ever go through the client's own sign-in.
std::optional<std::string> transfer_url(const std::string& url, std::string& host) {
    CURLU* parts = curl_api().url();
    std::optional<std::string> out;
    if (curl_api().url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        curl_api().url_set(parts, CURLUPART_USER, nullptr, 0);
        curl_api().url_set(parts, CURLUPART_PASSWORD, nullptr, 0);
        char* text = nullptr;
        char* host_text = nullptr;
        if (curl_api().url_get(parts, CURLUPART_URL, &text, 0) == CURLUE_OK &&
            curl_api().url_get(parts, CURLUPART_HOST, &host_text, 0) == CURLUE_OK) {
            out = text;
            host = ascii_lower(host_text);
            if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
        }
        curl_api().free(text);
        curl_api().free(host_text);
    }
    curl_api().url_cleanup(parts);
    return out;
}

// Only http and https are carried, also after redirects.
bool is_web_scheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string scheme = ascii_lower(url.substr(0, colon));
    return scheme == "http" || scheme == "https";
}

std::string method_upper(std::string_view method) {
    std::string upper(method);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// What a request needs to be set up on the driver thread.
struct TransferPlan {
    TransportRequest request;
    std::string method;  // upper case
    bool has_body = false;
    std::optional<std::uint64_t> length;
    std::string user_agent;
    bool ask_trust = false;
};

void configure(CurlRequest& r, const std::string& url, const TransferPlan& plan) {
    const TransportRequest& request = plan.request;
    CURL* easy = r.easy = curl_api().easy_init();
    curl_api().easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_api().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_api().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_api().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Through a proxy tunnel the proxy's own answer to CONNECT is not
    // the response: only the origin's head reaches the header callback.
    curl_api().easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_api().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A transfer given up while its name is still being looked up leaves the
    // lookup's thread to end by itself, where libcurl waited for it on this
    // one thread, and every other request with it, as long as a name server
    // that does not answer took.
    curl_api().easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_api().easy_setopt(easy, CURLOPT_USERAGENT, plan.user_agent.c_str());
    curl_api().easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS);
    curl_api().easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(kReadPiece));
    curl_api().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlRequest::on_header);
    curl_api().easy_setopt(easy, CURLOPT_HEADERDATA, &r);
    curl_api().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlRequest::on_write);
    curl_api().easy_setopt(easy, CURLOPT_WRITEDATA, &r);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(request.timeout).count();
    curl_api().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::clamp<long long>(ms, 1, INT32_MAX)));
    // libcurl reads a certificate bundle whole into each connection's trust
    // store (Debian's 144 certificates: 0.9 MiB, parsed again for every
    // connection and held while it is pooled). Where it also knows the
    // system's hashed directory of the same certificates, that alone is
    // used: OpenSSL then reads only those a verification looks up.
    char* ca_directory = nullptr;
    if (curl_api().easy_getinfo(easy, CURLINFO_CAPATH, &ca_directory) == CURLE_OK && ca_directory != nullptr &&
        *ca_directory != '\0') {
        curl_api().easy_setopt(easy, CURLOPT_CAINFO, static_cast<char*>(nullptr));
    }
    if (r.identity || r.ask_trust) {
        curl_api().easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &CurlRequest::on_ssl_context);
        curl_api().easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &r);
    }

    if (plan.method == "HEAD") {
        curl_api().easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (plan.has_body || plan.method == "POST" || plan.method == "PUT" || plan.method == "PATCH") {
        // libcurl frames a body of unknown length as chunked itself (or
        // as HTTP/2 data frames), so no framing is written here.
        curl_api().easy_setopt(easy, CURLOPT_POST, 1L);
        curl_api().easy_setopt(easy, CURLOPT_READFUNCTION, &CurlRequest::on_read);
        curl_api().easy_setopt(easy, CURLOPT_READDATA, &r);
        curl_api().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                               plan.length ? static_cast<curl_off_t>(*plan.length) : static_cast<curl_off_t>(-1));
        if (plan.method != "POST") curl_api().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, plan.method.c_str());
    } else if (plan.method != "GET") {
        curl_api().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, plan.method.c_str());
    }

    curl_slist* list = nullptr;
    for (const Header& h : request.headers) {
        if (header_name_equals(h.first, "transfer-encoding") || header_name_equals(h.first, "content-length")) continue;
        // "Name;" sends a header with an empty value; "Name:" would remove it.
        std::string line = h.second.empty() ? h.first + ";" : h.first + ": " + h.second;
        list = curl_api().slist_append(list, line.c_str());
    }
    // libcurl's own additions that the client never asked for.
    for (const char* own : {"Content-Type", "Expect", "Accept"}) {
        if (!http_response_header(request.headers, own))
            list = curl_api().slist_append(list, fmt::format("{}:", own).c_str());
    }
    r.header_list = list;
    curl_api().easy_setopt(easy, CURLOPT_HTTPHEADER, list);
}

// On the driver thread: the request's easy handle, made and added to the
// multi handle, unless it was cancelled first or cannot be sent.
void begin_transfer(CurlDriver& driver, const std::shared_ptr<CurlRequest>& r, const TransferPlan& plan) {
    if (r->ended()) return;
    std::string load_error;
    if (detail::curl_library_load(&load_error) == nullptr) return r->fail(HttpError::other(load_error));
    std::optional<std::string> url = transfer_url(plan.request.url, r->host);
    if (!url || !is_web_scheme(*url)) return r->fail(HttpError::bad_url(plan.request.url));
    r->ask_trust = plan.ask_trust && ascii_lower(std::string_view(*url).substr(0, 6)) == "https:";
    configure(*r, *url, plan);
    driver.add(r);
}

class CurlTransport final : public HttpTransport {
public:
    CurlTransport(const TransportSettings& settings, std::string user_agent)
        : user_agent_(std::move(user_agent)), ask_trust_(settings.needs_server_trust) {
        if (!http_header_value_valid(user_agent_) || user_agent_.find_first_of("\r\n") != std::string::npos) {
            setup_error_ = HttpError::other("the user agent holds CR, LF or NUL");
        }
        if (settings.client_identity) {
            auto identity = detail::client_identity_read(*settings.client_identity);
            if (identity)
                identity_ = std::move(*identity);
            else if (!setup_error_)
                setup_error_ = std::move(identity.error());
        }
        if (settings.max_connections_per_server) {
            max_host_connections_ = std::max<long>(1, *settings.max_connections_per_server);
        }
    }

    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;
    ~CurlTransport() override {
        if (driver_) driver_->release(id_);
    }

    TransportCapabilities capabilities() const override { return curl_transport_capabilities(); }

    std::shared_ptr<RequestHandle> start_request(TransportRequest request, TransportSink sink) override {
        if (setup_error_) return fail_at_once(sink, *setup_error_);
        // Known without libcurl, so refused at once; an address libcurl
        // cannot read fails from the driver thread.
        if (!is_web_scheme(request.url)) return fail_at_once(sink, HttpError::bad_url(request.url));
        const std::shared_ptr<CurlDriver>& driver = made_driver();
        auto r = std::make_shared<CurlRequest>(driver, sink, request.url, request.timeout);
        r->identity = identity_;
        r->owner = id_;
        std::optional<std::uint64_t> length;
        bool has_body = false;
        if (auto* shared = std::get_if<TransportBody::Shared>(&request.body)) {
            r->upload.shared = shared->bytes;
            length = shared->bytes->size();
            has_body = true;
        } else if (auto* file = std::get_if<TransportBody::File>(&request.body)) {
            auto reader = FileReader::open(file->path);
            if (!reader) return fail_at_once(sink, HttpError::other(reader.error().message()));
            r->upload.reader = std::move(*reader);
            length = file->length;
            has_body = true;
        } else if (auto* stream = std::get_if<TransportBody::Stream>(&request.body)) {
            r->upload.reader = stream->reader->take();
            if (!r->upload.reader)
                return fail_at_once(sink, HttpError::other("the request body stream was already sent"));
            length = stream->length;
            has_body = true;
        } else {
            length = 0;
        }
        r->upload_total = length;
        std::string method = method_upper(request.method);
        TransferPlan plan{std::move(request), std::move(method), has_body, length, user_agent_, ask_trust_};
        r->head_request = plan.method == "HEAD";
        std::string load_error;
        if (!driver->post([driver, r, plan = std::move(plan)] { begin_transfer(*driver, r, plan); }, &load_error))
            return fail_at_once(sink, HttpError::other(load_error));
        return r;
    }

    std::shared_ptr<WebSocketHandle> open_websocket(TransportRequest request, WebSocketSink sink) override {
        if (setup_error_) {
            sink(WebSocketFailed{*setup_error_});
            return detail::failed_websocket_handle();
        }
        return detail::beast_websocket_open(std::move(request), std::move(sink), identity_, user_agent_);
    }

private:
    // libcurl's global state, the multi handle and its thread are made by
    // the first request: a transport that is only held costs nothing.
    const std::shared_ptr<CurlDriver>& made_driver() {
        std::call_once(driver_made_, [this] { driver_ = CurlDriver::hold(max_host_connections_); });
        return driver_;
    }
    static std::uint64_t next_id() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }
    const std::uint64_t id_ = next_id();
    std::string user_agent_;
    bool ask_trust_ = false;
    std::optional<HttpError> setup_error_;
    std::shared_ptr<const detail::LoadedIdentity> identity_;
    std::optional<long> max_host_connections_;
    std::once_flag driver_made_;
    std::shared_ptr<CurlDriver> driver_;
};

}  // namespace

TransportCapabilities curl_transport_capabilities() {
    TransportCapabilities caps;
    caps.flags[TransportCapabilities::ReportsUploadProgress] = true;
    caps.flags[TransportCapabilities::ClientFollowsRedirects] = true;
    caps.flags[TransportCapabilities::ServerTrustQuestions] = true;
    caps.flags[TransportCapabilities::ClientCertificates] = true;
    caps.flags[TransportCapabilities::WebSockets] = true;
    return caps;
}

std::shared_ptr<HttpTransport> curl_transport_new(const TransportSettings& settings, std::string user_agent) {
    return std::make_shared<CurlTransport>(settings, std::move(user_agent));
}

}  // namespace vuro::http
