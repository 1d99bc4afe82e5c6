// The user-interface thread's dispatcher: the object that posted calls,
// delayed calls and frame ticks are delivered to. A post from any thread
// becomes one posted event to it; each such event runs the oldest queued
// call. While a wait pumps events (window creation, the presentation wait)
// posted calls are held back and run after it, in order.
//
// Timers re-arm against the monotonic clock until their deadline has
// passed. The frame clock ticks every 16 ms, and only while a frame request
// or a tick watcher is subscribed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QObject>
#include <QPointer>

#include "common/delayed_calls.hpp"

class QTimer;

namespace vuro::xaml::qt {

class Dispatcher final : public QObject {
public:
    // The dispatcher of the application's thread, made on first use; null
    // without an application. User-interface thread only.
    static Dispatcher* instance();

    // Any thread (called under the post queue's lock): one more call waits.
    static void wake();

    ~Dispatcher() override;

    // Holds posted calls back while alive; nests.
    class Wait {
    public:
        Wait();
        ~Wait();
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;
    };

    // One step of a wait: handles the pending events, or sleeps 1 ms when there were none.
    void pump_step();

    // Runs the calls queued now, before the window system's next key is
    // routed: the platform hands a thread its posted messages before its
    // input, so a focus move or a selection that one key asked for is in
    // place for the next. Nothing runs while a wait holds calls back.
    void run_calls_before_input();

    void arm_delayed(DelayedCall call);
    std::size_t delayed_count() const { return delayed_.size(); }
    // Delayed calls whose platform timer is running.
    std::size_t armed_delayed_timers() const;

    // Starts or stops the frame clock after the frame requests changed.
    void frames_changed();
    bool frame_clock_running() const;
    // Ticks of the frame clock so far.
    std::uint64_t ticks() const { return ticks_; }
    void watch_ticks(bool on);

    // Seconds of the frame clock: time since the process first asked for it.
    static double frame_seconds();

    // Drops delayed calls and holds (tests).
    void reset();

protected:
    bool event(QEvent* event) override;

private:
    Dispatcher();
    void run_one_posted_call();
    void on_delayed_timer(std::uint64_t id);
    void on_frame_tick();
    void release_held_wakes();

    int wait_depth_ = 0;
    std::size_t held_wakes_ = 0;
    DelayedCalls delayed_;
    std::map<std::uint64_t, QPointer<QTimer>> delayed_timers_;
    std::uint64_t next_timer_id_ = 1;
    QTimer* frame_clock_ = nullptr;
    int tick_watchers_ = 0;
    std::uint64_t ticks_ = 0;
};

}  // namespace vuro::xaml::qt
