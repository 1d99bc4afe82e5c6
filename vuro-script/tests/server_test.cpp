// The script server over real loopback sockets, with steps handed to a
// stand-in user-interface thread and a fake interpreter.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vuro/base/panic.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/script/hand_off.hpp"
#include "vuro/script/server.hpp"
#include "vuro/script/token_check.hpp"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using vuro::Step;
using vuro::StepReply;
namespace script = vuro::script;

// Runs posted jobs in order on one thread of its own, for the whole test run.
class UiThread {
public:
    // Creates the thread on the first call and makes it the target of main-thread posts. The
    // object is never deleted, because its detached thread uses the members until the process
    // ends.
    static UiThread& get() {
        static UiThread* ui = [] {
            auto* created = new UiThread;
            // The lambda captures the local pointer, since the static one is not set until this
            // initializer returns.
            vuro::reactive_install_main_poster([created](vuro::OnceFn<void()> job) { created->post(std::move(job)); });
            return created;
        }();
        return *ui;
    }
    // The id is stored before the first job is taken, so a job that asks for it on this thread
    // gets the right one.
    std::thread::id id() const { return id_.load(); }
    // Pausing holds back queued jobs only; one that is already running goes on to its end.
    void set_paused(bool paused) {
        {
            std::lock_guard lock(mutex_);
            paused_ = paused;
        }
        changed_.notify_all();
    }

private:
    UiThread() : thread_([this] { run(); }) { thread_.detach(); }
    void post(vuro::OnceFn<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        changed_.notify_all();
    }
    void run() {
        // This has to come before the loop, as jobs compare their own thread with the stored id.
        id_.store(std::this_thread::get_id());
        for (;;) {
            vuro::OnceFn<void()> job;
            {
                std::unique_lock lock(mutex_);
                // The condition is tested before waiting and after each wake-up, so a post made
                // before this point is not missed and a wake-up while paused takes no job.
                changed_.wait(lock, [&] { return !paused_ && !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // The job runs after the lock is released, so it may post another job, and a test may
            // pause the thread meanwhile, without a deadlock.
            job();
        }
    }
    // Guards the queue and the paused flag. The thread id is atomic instead, because it is read
    // without this lock.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<vuro::OnceFn<void()>> jobs_;
    bool paused_ = false;
    std::atomic<std::thread::id> id_;
    // Declared last so that the mutex, the queue and the flags are initialized before the new
    // thread enters run().
    std::thread thread_;
};

// Answers every step on the user-interface thread and notes what it saw.
struct FakeInterpreter {
    // One entry stands for one attempt, so a step that is retried appears several times with the
    // same sequence number.
    struct Seen {
        std::string op;
        std::uint32_t sequence;
        bool on_ui_thread;
    };
    // The list and the failure counter are changed on the user-interface thread, so tests lock
    // this before they read the list.
    std::mutex mutex;
    std::vector<Seen> seen;
    int fail_first = 0;  // this many retryable failures before success

    // Returns the callable that runs a step together with the one that tells whether the app is
    // ready. The first keeps a pointer to this object, which therefore has to outlive each server
    // or hand-off using it.
    script::MainHandOff hand_off(bool ready = true) {
        return {[this](Step step, std::uint32_t sequence) {
                    std::lock_guard lock(mutex);
                    seen.push_back({std::string(vuro::ser_step_op_name(step)), sequence,
                                    std::this_thread::get_id() == UiThread::get().id()});
                    if (fail_first > 0) {
                        --fail_first;
                        auto reply = StepReply::failure("no element x", true);
                        reply.quick_retry = true;
                        return reply;
                    }
                    auto reply = StepReply::success();
                    // Sending the step's name back as data lets a test see which request a reply
                    // belongs to.
                    reply.data = vuro::JsonValue(std::string(vuro::ser_step_op_name(step)));
                    return reply;
                },
                [ready] { return ready; }};
    }
};

// One client connection, closed with the object. It keeps received bytes between calls, so replies
// that arrive together are still handed out one line at a time.
class Driver {
public:
    explicit Driver(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        // A reply that never comes, or a server that stops reading, fails the test
        // instead of hanging it.
        timeval limit{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // ASSERT_EQ cannot be used in a constructor because it returns a value-less result, so
        // this is an EXPECT. The connection succeeds once the system has queued it, which may be
        // well before the server accepts it.
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    ~Driver() { ::close(fd_); }
    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL makes writing to a closed connection return an error instead of killing
            // the test process with SIGPIPE. A call may take only part of the bytes, hence the
            // loop.
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return;  // the server may close early on a long line
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // The next line without its line feed, or nothing once the server closed.
    std::optional<std::string> line() {
        for (;;) {
            // Buffered bytes are searched before the socket is read, since one receive can bring
            // several lines and the second would otherwise wait for data that never comes.
            if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
                std::string out = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return out;
            }
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // A receive time-out also returns nothing, as a closed connection does. The recorded
            // failure keeps a test that expects a close from passing on a server that merely
            // hangs.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ADD_FAILURE() << "no line within 10 s";
            if (n <= 0) return std::nullopt;
            pending_.append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_;
    std::string pending_;
};

// The start of a successful reply, up to its data. For wait_idle, ok_with appends "wait_idle" in
// quotes and the closing brace.
constexpr std::string_view kOk = R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"data":)";

std::string ok_with(std::string_view op) { return std::string(kOk) + "\"" + std::string(op) + "\"}"; }

class ScriptServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port, which the tests read back through server->port().
    // The thread is created first because the hand-off needs its poster in place.
    void start(script::MainHandOff hand_off, std::chrono::milliseconds receive_timeout = 30s) {
        UiThread::get();
        auto started = script::ScriptServer::start({0, "s3cret", receive_timeout}, [hand_off](const Step& step) {
            return script::script_run_on_main(step, hand_off);
        });
        ASSERT_TRUE(started.has_value()) << started.error();
        server = std::move(*started);
    }
    // Declared before the server so that it is destroyed after it; the server's handler still
    // refers to this object.
    FakeInterpreter fake;
    std::unique_ptr<script::ScriptServer> server;
};

TEST_F(ScriptServerTest, StepsRunOnTheUiThreadInOrderAndRepliesAreExact) {
    start(fake.hand_off());
    Driver driver(server->port());
    // Two requests in one packet, the second ended by CR LF.
    driver.send(R"({"token":"s3cret","step":{"op":"wait_idle"}})"
                "\n"
                R"({"token":"s3cret","step":{"op":"tap","id":"ok"}})"
                "\r\n");
    EXPECT_EQ(driver.line(), ok_with("wait_idle"));
    EXPECT_EQ(driver.line(), ok_with("tap"));
    // This request uses the array form, with the token first and the step second, and its line is
    // completed by a separate send.
    driver.send(R"(["s3cret",{"op":"id_mounted"}])");  // a last line without a line feed
    driver.send("\n");
    EXPECT_EQ(driver.line(), ok_with("id_mounted"));

    // All three replies have been read, so the interpreter has already noted each step.
    std::lock_guard lock(fake.mutex);
    ASSERT_EQ(fake.seen.size(), 3u);
    EXPECT_EQ(fake.seen[0].op, "wait_idle");
    EXPECT_EQ(fake.seen[1].op, "tap");
    EXPECT_EQ(fake.seen[2].op, "id_mounted");
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(fake.seen[i].on_ui_thread);
        if (i > 0) {
            // Only the distance between neighbours is checked, since the test does not rely on
            // where the numbering starts.
            EXPECT_EQ(fake.seen[i].sequence, fake.seen[i - 1].sequence + 1);
        }
    }
}

TEST_F(ScriptServerTest, RetryableFailuresAreRetriedUnderOneSequenceNumber) {
    // Two failures and one success make three attempts, yet the driver reads a single reply, the
    // final one.
    fake.fail_first = 2;
    start(fake.hand_off());
    Driver driver(server->port());
    driver.send(R"({"token":"s3cret","step":{"op":"tap","id":"later"}})"
                "\n");
    EXPECT_EQ(driver.line(), ok_with("tap"));
    std::lock_guard lock(fake.mutex);
    ASSERT_EQ(fake.seen.size(), 3u);
    EXPECT_EQ(fake.seen[0].sequence, fake.seen[2].sequence);
}

TEST_F(ScriptServerTest, RefusedRequestsLeaveTheConnectionOpen) {
    start(fake.hand_off());
    Driver driver(server->port());
    const struct {
        std::string_view line;
        std::string_view reply_prefix;
    } cases[] = {
        {R"({"token":"s3cre","step":{"op":"tap","id":"a"}})", R"({"ok":false,"error":"bad token",)"},
        {R"({"token":"s3cret!","step":{"op":"tap","id":"a"}})", R"({"ok":false,"error":"bad token",)"},
        {"", R"({"ok":false,"error":"bad request: )"},
        {R"({"token":"s3cret","step":{"op":"memory_watch","interval_ms":99}})",
         R"({"ok":false,"error":"memory_watch interval must be 0 or 100..60000 ms",)"},
        {R"({"token":"s3cret","step":{"op":"memory_watch","interval_ms":0}})", R"({"ok":true,)"},
    };
    // All cases share one connection, so each answer after the first shows that the refusal before
    // it left the connection open. The wrong tokens are one character short and one too long, and
    // 99 lies just below the smallest interval.
    for (const auto& c : cases) {
        driver.send(std::string(c.line) + "\n");
        const auto reply = driver.line();
        ASSERT_TRUE(reply.has_value()) << c.line;
        EXPECT_TRUE(reply->starts_with(c.reply_prefix)) << c.line << " -> " << *reply;
    }
    std::lock_guard lock(fake.mutex);
    // Even the accepted memory_watch is absent here, because the server answers that step without
    // handing it to the interpreter.
    EXPECT_TRUE(fake.seen.empty());
}

TEST_F(ScriptServerTest, AnOversizedLineIsRefusedAndClosesTheConnection) {
    start(fake.hand_off());
    {
        Driver driver(server->port());
        // The opening text makes the line longer than the limit, and no line feed follows. The
        // server has to refuse it by length alone, without waiting for its end.
        driver.send(std::string(R"({"token":"s3cret","step":{"op":"tap","id":")") +
                    std::string(script::kMaxRequestLine, 'x'));
        EXPECT_EQ(
            driver.line(),
            R"({"ok":false,"error":"bad request: line longer than 1 MiB","retryable":false,"screenshot_unsupported":false})");
        EXPECT_EQ(driver.line(), std::nullopt);
    }
    // The server goes on with the next driver.
    Driver next(server->port());
    next.send(R"({"token":"s3cret","step":{"op":"wait_idle"}})"
              "\n");
    EXPECT_EQ(next.line(), ok_with("wait_idle"));
}

TEST_F(ScriptServerTest, MemoryWatchSamplesComeBetweenReplies) {
    start(fake.hand_off());
    Driver driver(server->port());
    // Checks only the fixed text on both sides, because the number of bytes differs from run to
    // run.
    const auto is_sample = [](const std::optional<std::string>& line) {
        return line &&
               line->starts_with(
                   R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"memory_sample":{"bytes":)") &&
               line->ends_with(R"(,"metric":"working_set"}})");
    };
    constexpr std::string_view kDone = R"({"ok":true,"retryable":false,"screenshot_unsupported":false})";
    driver.send(R"({"token":"s3cret","step":{"op":"memory_watch","interval_ms":100}})"
                "\n");
    EXPECT_TRUE(is_sample(driver.line()));  // the first sample comes before the reply
    EXPECT_EQ(driver.line(), kDone);
    EXPECT_TRUE(is_sample(driver.line()));  // then one per interval
    driver.send(R"({"token":"s3cret","step":{"op":"memory_watch","interval_ms":0}})"
                "\n");
    // Samples may still arrive until the stop; the last one precedes the reply.
    std::optional<std::string> line;
    // The loop stops at the first line that is not a sample, which then has to be the reply to the
    // stop.
    int samples = 0;
    while ((line = driver.line()) && is_sample(line)) ++samples;
    EXPECT_GE(samples, 1);
    EXPECT_EQ(line, kDone);
}

// One connection holds the server, so one that never shows the token, or
// stalls halfway through a line, must not hold it for long.
TEST_F(ScriptServerTest, AStalledConnectionIsClosedAndTheNextDriverServed) {
    // A time-out of 200 ms lets the server give up on the holder well within the 10 s a driver
    // waits for its line.
    start(fake.hand_off(), 200ms);
    const std::string_view stalls[] = {
        "",                                                               // silent
        R"({"tok)",                                                       // stops mid-line
        "[\"wrong\",{\"op\":\"tap\",\"id\":\"a\"}]\n",                    // refused, then silent
        "[\"s3cret\",{\"op\":\"wait_idle\"}]\n[\"s3cret\",{\"op\":\"ta",  // served, then stops mid-line
    };
    for (const std::string_view stall : stalls) {
        // The holder connects first, so the next driver has to wait until this connection is given
        // up.
        Driver holder(server->port());
        holder.send(stall);
        Driver next(server->port());
        next.send(R"({"token":"s3cret","step":{"op":"id_mounted"}})"
                  "\n");
        EXPECT_EQ(next.line(), ok_with("id_mounted")) << stall;
        // The holder had its whole lines answered, then the connection ended.
        std::optional<std::string> line;
        while ((line = holder.line())) EXPECT_TRUE(line->starts_with("{")) << stall;
    }
}

TEST_F(ScriptServerTest, AConnectionThatNeverReadsIsClosedAndTheNextDriverServed) {
    start(fake.hand_off(), 200ms);
    // The flood is 2^21 = 2,097,152 bare line feeds, each an empty request with a refusal of its
    // own. It is sent from another thread because sending blocks once the server stops reading.
    Driver holder(server->port());
    // Far more replies than the socket buffers hold, never read.
    std::thread flood([&] { holder.send(std::string(std::size_t{1} << 21, '\n')); });
    Driver next(server->port());
    next.send(R"({"token":"s3cret","step":{"op":"id_mounted"}})"
              "\n");
    EXPECT_EQ(next.line(), ok_with("id_mounted"));
    // Once the server has closed the connection, the blocked send fails and the thread ends. It
    // has to be joined before the holder it uses is destroyed.
    flood.join();
}

// Idle connections queued ahead of a driver give way to it: ones without the
// token at once (the long receive time-out here would fail the driver's
// wait), one that showed it once it has been idle for the time-out.
TEST_F(ScriptServerTest, IdleConnectionsGiveWayToAWaitingDriver) {
    start(fake.hand_off(), 30s);
    {
        std::vector<std::unique_ptr<Driver>> silent;
        // The drivers are held by pointer, since copying one as the vector grows would close its
        // socket while another still uses it.
        for (int i = 0; i < 4; ++i) silent.push_back(std::make_unique<Driver>(server->port()));
        Driver next(server->port());
        next.send(R"({"token":"s3cret","step":{"op":"id_mounted"}})"
                  "\n");
        EXPECT_EQ(next.line(), ok_with("id_mounted"));
        for (auto& holder : silent) EXPECT_EQ(holder->line(), std::nullopt);
    }
    // Ends the first server before the next one starts with a short time-out.
    server.reset();
    start(fake.hand_off(), 200ms);
    Driver verified(server->port());
    verified.send(R"({"token":"s3cret","step":{"op":"wait_idle"}})"
                  "\n");
    // Reading this reply makes certain that the token was accepted before the next driver
    // connects.
    EXPECT_EQ(verified.line(), ok_with("wait_idle"));
    Driver next(server->port());
    next.send(R"({"token":"s3cret","step":{"op":"id_mounted"}})"
              "\n");
    EXPECT_EQ(next.line(), ok_with("id_mounted"));
    EXPECT_EQ(verified.line(), std::nullopt);
}

// A driver that showed the token and then floods requests without reading
// the replies is closed once a reply line cannot be sent within the send time-out.
TEST_F(ScriptServerTest, AVerifiedConnectionThatNeverReadsIsClosed) {
    // start() sets no send time-out, so this server is made by hand with 30 s for receiving and
    // 200 ms for sending. The long one exceeds a driver's wait, so only the short one can free the
    // server in time.
    UiThread::get();
    auto hand_off = fake.hand_off();
    auto started = script::ScriptServer::start(
        {0, "s3cret", 30s, 200ms}, [hand_off](const Step& step) { return script::script_run_on_main(step, hand_off); });
    ASSERT_TRUE(started.has_value()) << started.error();
    server = std::move(*started);
    Driver holder(server->port());
    holder.send(R"({"token":"s3cret","step":{"op":"wait_idle"}})"
                "\n");
    EXPECT_EQ(holder.line(), ok_with("wait_idle"));
    // Far more refusals than the socket buffers hold, never read.
    std::thread flood([&] { holder.send(std::string(std::size_t{1} << 21, '\n')); });
    Driver next(server->port());
    next.send(R"({"token":"s3cret","step":{"op":"id_mounted"}})"
              "\n");
    EXPECT_EQ(next.line(), ok_with("id_mounted"));
    flood.join();
}

TEST_F(ScriptServerTest, APausedWrongTokenGivesWayToAWaitingDriver) {
    start(fake.hand_off());
    Driver guesser(server->port());
    constexpr std::string_view kWrong = R"({"token":"guess","step":{"op":"tap","id":"a"}})"
                                        "\n";
    // Uses up the failures that are answered without a delay, so that the next wrong token is the
    // first to be held back.
    for (int i = 0; i < script::FailedTokenPacer::kFreeFailures; ++i) {
        guesser.send(kWrong);
        EXPECT_EQ(guesser.line(),
                  R"({"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false})");
    }
    guesser.send(kWrong);  // paced from here on
    Driver next(server->port());
    next.send(R"({"token":"s3cret","step":{"op":"id_mounted"}})"
              "\n");
    // The delayed refusal is still delivered, and only then is the connection closed in favour of
    // the waiting driver.
    EXPECT_EQ(guesser.line(), R"({"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false})");
    EXPECT_EQ(guesser.line(), std::nullopt);
    EXPECT_EQ(next.line(), ok_with("id_mounted"));
}

TEST_F(ScriptServerTest, InvalidUtf8ClosesWithoutAReply) {
    start(fake.hand_off());
    Driver driver(server->port());
    // The byte 0xff cannot occur in UTF-8, so the line is refused before its content matters.
    driver.send("{\"token\":\"\xff\"}\n");
    EXPECT_EQ(driver.line(), std::nullopt);
}

TEST_F(ScriptServerTest, BeforeTheTreeExistsStepsAreRetriedThenReportedAsStarting) {
    // The hand-off reports that it is not ready, so the step is retried until its own 0.2 s have
    // passed. The last failure is then sent with its retryable flag still set.
    start(fake.hand_off(false));
    Driver driver(server->port());
    driver.send(R"({"token":"s3cret","step":{"op":"wait_for","id":"a","timeout_secs":0.2}})"
                "\n");
    EXPECT_EQ(driver.line(),
              R"({"ok":false,"error":"the app is still starting","retryable":true,"screenshot_unsupported":false})");
}

TEST(ScriptServerStart, AStepThatBreaksDoesNotStopTheServer) {
    // The handler answers directly, without the user-interface thread, so the panic happens in the
    // server's own call.
    auto started = script::ScriptServer::start({0, "t"}, [](const Step& step) {
        if (std::holds_alternative<vuro::step::Undo>(step)) vuro::panic("boom");
        return StepReply::success();
    });
    ASSERT_TRUE(started.has_value());
    Driver driver((*started)->port());
    // Both requests are sent at once on one connection, so the second reply shows that the
    // connection outlived the broken step as well.
    driver.send("[\"t\",{\"op\":\"undo\"}]\n[\"t\",{\"op\":\"redo\"}]\n");
    EXPECT_EQ(driver.line(),
              R"({"ok":false,"error":"step failed unexpectedly","retryable":false,"screenshot_unsupported":false})");
    EXPECT_EQ(driver.line(), R"({"ok":true,"retryable":false,"screenshot_unsupported":false})");
}

// A server without a token would have nothing to check requests against, so starting reports an
// error instead.
TEST(ScriptServerStart, AnEmptyTokenRefusesToStart) {
    auto started = script::ScriptServer::start({0, ""}, [](const Step&) { return StepReply::success(); });
    EXPECT_FALSE(started.has_value());
}

// Programs the browser starts inherit its environment; the token must not
// reach them, whether or not the server could start with it.
TEST(ScriptServerStart, StartUpTakesTheTokenOutOfTheEnvironment) {
    // Neither value is a usable port: one is not a number, the other is one above 65535.
    for (const char* port : {"not a port", "65536"}) {
        setenv("VUROSCRIPT_PORT", port, 1);
        setenv("VUROSCRIPT_TOKEN", "secret", 1);
        script::script_install(script::MainHandOff{});
        EXPECT_EQ(std::getenv("VUROSCRIPT_TOKEN"), nullptr) << port;
    }
    unsetenv("VUROSCRIPT_PORT");
}

TEST(ScriptHandOff, AStalledUiThreadIsReportedAndTheAbandonedStepNeverRuns) {
    UiThread& ui = UiThread::get();
    FakeInterpreter fake;
    // Paused before the step is posted, so that its job stays in the queue until the wait has run
    // out.
    ui.set_paused(true);
    setenv("VURO_SCRIPT_MAIN_TIMEOUT_SECS", "0.05", 1);
    const StepReply reply = script::script_run_on_main(vuro::step::WaitFor{"a", 0.05}, fake.hand_off());
    // Removed at once so that later hand-offs in this process get the default time-out back.
    unsetenv("VURO_SCRIPT_MAIN_TIMEOUT_SECS");
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.main_thread_stalled);
    EXPECT_FALSE(reply.retryable);
    // The message gives whole seconds, so a wait this short reads as 0s.
    EXPECT_EQ(reply.error,
              "main thread did not respond within 0s — raise VURO_SCRIPT_MAIN_TIMEOUT_SECS if this "
              "machine is just slow");
    ui.set_paused(false);
    // A later step runs, and only it: the abandoned one was dropped unexecuted.
    const StepReply next = script::script_run_on_main(vuro::step::WaitIdle{}, fake.hand_off());
    EXPECT_TRUE(next.ok);
    std::lock_guard lock(fake.mutex);
    // Jobs run in the order posted, so the abandoned one left the queue before this step ran. A
    // single entry therefore shows that it was dropped and is not just late.
    ASSERT_EQ(fake.seen.size(), 1u);
    EXPECT_EQ(fake.seen[0].op, "wait_idle");
}

// Waits too long for the clock are waits without end, not an overflow that
// reports a stalled thread at once.
TEST(ScriptHandOff, HugeTimeOutsWaitForTheReply) {
    UiThread::get();
    FakeInterpreter fake;
    // Counted in nanoseconds this is 1e21, far above the 9.2e18 that a signed 64-bit number holds.
    // The 1e10 s used further down make 1e19, which is also too many.
    const StepReply own = script::script_run_on_main(vuro::step::WaitFor{"a", 1e12}, fake.hand_off());
    EXPECT_TRUE(own.ok) << own.error.value_or("");
    EXPECT_FALSE(own.main_thread_stalled);
    setenv("VURO_SCRIPT_MAIN_TIMEOUT_SECS", "1e10", 1);
    const StepReply main = script::script_run_on_main(vuro::step::WaitIdle{}, fake.hand_off());
    unsetenv("VURO_SCRIPT_MAIN_TIMEOUT_SECS");
    EXPECT_TRUE(main.ok) << main.error.value_or("");
    EXPECT_FALSE(main.main_thread_stalled);
}

TEST(ScriptHandOff, TimeOuts) {
    // Text that is not entirely a positive, finite decimal number gives the default of 30 s. That
    // covers blanks around the number, hexadecimal digits and values too large for a double.
    for (const char* text : {"0", "-1", "abc", "inf", "nan", "", " 5", "5 ", "0x10", "1e999"})
        EXPECT_EQ(script::main_timeout_secs(text), 30) << text;
    EXPECT_EQ(script::main_timeout_secs(std::nullopt), 30);
    EXPECT_EQ(script::main_timeout_secs("0.5"), 0.5);
    EXPECT_EQ(script::main_timeout_secs("+2.5e1"), 25);
    EXPECT_EQ(script::step_timeout_secs(vuro::step::WaitFor{"a", 60.0}), 60);
    // A time-out of zero counts as none, so the step gets the same 5 s as one that has no time-out
    // field.
    EXPECT_EQ(script::step_timeout_secs(vuro::step::WaitFor{"a", 0.0}), 5);
    EXPECT_EQ(script::step_timeout_secs(vuro::step::WaitIdle{}), 5);
}

TEST(ScriptServerConfig, Ports) {
    EXPECT_EQ(script::parse_port("+8080"), 8080);
    EXPECT_EQ(script::parse_port("65535"), 65535);
    EXPECT_EQ(script::parse_port("008080"), 8080);
    // The value sets the limit and not the length: leading zeros and one plus sign are accepted.
    EXPECT_EQ(script::parse_port("+0000000000000065535"), 65535);
    // The last number is too large even for 64 bits, so it has to be refused rather than wrapped
    // into a valid port.
    for (const char* bad : {"-1", "65536", " 8080", "8080 ", "", "+", "0x10", "123456", "99999999999999999999"})
        EXPECT_EQ(script::parse_port(bad), std::nullopt) << bad;
}

TEST(ScriptTokenCheck, ComparesWholeTokensAndPacesFailures) {
    EXPECT_TRUE(script::tokens_equal("abc", "abc"));
    // Each token is a prefix of the other in one of these two checks, so comparing only the
    // shorter length would let one through.
    EXPECT_FALSE(script::tokens_equal("ab", "abc"));
    EXPECT_FALSE(script::tokens_equal("abcd", "abc"));
    EXPECT_FALSE(script::tokens_equal("abd", "abc"));
    EXPECT_FALSE(script::tokens_equal("", "abc"));

    script::FailedTokenPacer pacer;
    // The free failures cost no delay; the next two cost 1 s and 2 s, and after ten more the delay
    // is at its cap.
    for (int i = 0; i < script::FailedTokenPacer::kFreeFailures; ++i) EXPECT_EQ(pacer.on_failure(), 0s);
    EXPECT_EQ(pacer.on_failure(), 1s);
    EXPECT_EQ(pacer.on_failure(), 2s);
    for (int i = 0; i < 10; ++i) pacer.on_failure();
    EXPECT_EQ(pacer.on_failure(), script::FailedTokenPacer::kMaxDelay);
    // A success also gives back the free failures, so the next wrong token is again answered
    // without a delay.
    pacer.on_success();
    EXPECT_EQ(pacer.on_failure(), 0s);
}

}  // namespace
}  // namespace server_test
