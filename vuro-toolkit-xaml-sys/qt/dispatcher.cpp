/*
 * Brings posted calls, delayed calls and frame ticks onto the thread of one QObject. Each wake
 * posts a Qt event, and each event takes at most one call from the shared post queue; while a wait
 * is open the events are only counted, then posted afresh when the outermost wait ends. A delayed
 * call pairs an entry in delayed_ with a QTimer under the same id. Apart from the atomic pointer
 * that wake reads, the members have no locking and belong to that one thread.
 */
#include "dispatcher.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include "common/contain.hpp"
#include "common/frame_requests.hpp"
#include "common/post_queue.hpp"

namespace vuro::xaml::qt {

namespace {

std::atomic<Dispatcher*> g_dispatcher{nullptr};

QEvent::Type wake_event_type() {
    // A local static, so the type is registered once even when two threads wake for the first time
    // together.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

constexpr int frame_interval_ms = 16;

}  // namespace

Dispatcher* Dispatcher::instance() {
    if (auto* dispatcher = g_dispatcher.load()) return dispatcher;
    auto* app = QCoreApplication::instance();
    if (app == nullptr) return nullptr;
    auto* dispatcher = new Dispatcher();
    // Torn down with the application, which ends the loop's ability to run calls.
    dispatcher->setParent(app);
    g_dispatcher.store(dispatcher);
    return dispatcher;
}

void Dispatcher::wake() {
    // Until instance() has made the dispatcher, and after its destructor, the pointer is null and
    // no event is posted. Qt owns the posted event.
    if (auto* dispatcher = g_dispatcher.load()) QCoreApplication::postEvent(dispatcher, new QEvent(wake_event_type()));
}

Dispatcher::Dispatcher() {
    frame_clock_ = new QTimer(this);
    frame_clock_->setInterval(frame_interval_ms);
    frame_clock_->setTimerType(Qt::PreciseTimer);
    connect(frame_clock_, &QTimer::timeout, this, [this] { on_frame_tick(); });
}

Dispatcher::~Dispatcher() {
    post_queue().detach_waker();
    g_dispatcher.store(nullptr);
}

Dispatcher::Wait::Wait() {
    if (auto* dispatcher = instance()) ++dispatcher->wait_depth_;
}

Dispatcher::Wait::~Wait() {
    // Reads the pointer rather than calling instance(), so a wait that ends after teardown does
    // not create a new dispatcher.
    auto* dispatcher = g_dispatcher.load();
    if (dispatcher == nullptr) return;
    // With two nested waits the inner one takes the depth from 2 to 1 and releases nothing; the
    // outer one reaches 0.
    if (--dispatcher->wait_depth_ == 0) dispatcher->release_held_wakes();
}

void Dispatcher::release_held_wakes() {
    for (; held_wakes_ > 0; --held_wakes_) QCoreApplication::postEvent(this, new QEvent(wake_event_type()));
}

void Dispatcher::pump_step() {
    auto* events = QAbstractEventDispatcher::instance(thread());
    bool handled = events != nullptr && events->processEvents(QEventLoop::AllEvents);
    if (!handled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool Dispatcher::event(QEvent* event) {
    if (event->type() != wake_event_type()) return QObject::event(event);
    if (wait_depth_ > 0) {
        // Only the event is used up here; its call stays in the post queue, and the count owes it
        // a new event.
        ++held_wakes_;
        return true;
    }
    run_one_posted_call();
    return true;
}

void Dispatcher::run_one_posted_call() {
    if (auto call = post_queue().take()) run_posted_call(*call);
}

void Dispatcher::run_calls_before_input() {
    if (wait_depth_ > 0) return;
    // Only what waits now: a call that posts again is not run without end.
    // Each taken call's wake later finds the queue without it.
    for (std::size_t waiting = post_queue().size(); waiting > 0; --waiting) run_one_posted_call();
}

// The timer's callback captures the id, not the timer, so on_delayed_timer can look up both the
// call and the timer by it.
void Dispatcher::arm_delayed(DelayedCall call) {
    const std::uint64_t id = next_timer_id_++;
    delayed_.insert(id, call);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id] { on_delayed_timer(id); });
    delayed_timers_[id] = timer;
    timer->start(timer_interval_ms(call.delay_ms));
}

void Dispatcher::on_delayed_timer(std::uint64_t id) {
    TimerOutcome outcome = delayed_.on_timer(id, monotonic_ns());
    auto timer = delayed_timers_.find(id);
    if (outcome.kind == TimerOutcome::Kind::Rearm && timer != delayed_timers_.end() && timer->second) {
        timer->second->start(timer_interval_ms(outcome.rearm_ms));
        return;
    }
    if (timer != delayed_timers_.end()) {
        // This runs inside the timer's own timeout signal, so the timer is deleted later, not
        // here.
        if (timer->second) timer->second->deleteLater();
        delayed_timers_.erase(timer);
    }
    // Runs last, when the timer's entry is already gone, so the call may arm or reset delayed
    // calls itself.
    if (outcome.kind == TimerOutcome::Kind::Run) run_posted_call({outcome.call.function, outcome.call.data});
}

void Dispatcher::frames_changed() {
    bool wanted = !frame_requests().empty() || tick_watchers_ > 0;
    // Starting an active QTimer would restart its interval, hence the check.
    if (wanted && !frame_clock_->isActive()) frame_clock_->start();
    if (!wanted && frame_clock_->isActive()) frame_clock_->stop();
}

std::size_t Dispatcher::armed_delayed_timers() const {
    return static_cast<std::size_t>(
        std::count_if(delayed_timers_.begin(), delayed_timers_.end(),
                      [](const auto& entry) { return entry.second && entry.second->isActive(); }));
}

bool Dispatcher::frame_clock_running() const { return frame_clock_->isActive(); }

void Dispatcher::watch_ticks(bool on) {
    tick_watchers_ += on ? 1 : -1;
    frames_changed();
}

double Dispatcher::frame_seconds() {
    static const auto epoch = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch).count();
}

void Dispatcher::on_frame_tick() {
    ++ticks_;
    frame_requests().tick(frame_seconds());
    // The tick may have ended the last request; asking again stops the clock.
    frames_changed();
}

void Dispatcher::reset() {
    for (auto& [id, timer] : delayed_timers_) {
        if (timer) timer->deleteLater();
    }
    delayed_timers_.clear();
    delayed_.clear();
    held_wakes_ = 0;
    frames_changed();
}

}  // namespace vuro::xaml::qt
