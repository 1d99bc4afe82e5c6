// Requests that change how a node looks or scrolls, and the application-wide
// theme and badge choices the tree host forwards to the platform.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "vuro/base/callables.hpp"

namespace vuro {

enum class ThemeChoice : std::uint8_t { Light = 0, Dark = 1, System = 2 };

struct AppBadge {
    struct None {};
    struct Count {
        std::uint32_t count = 0;
    };
    struct Text {
        std::string text;
    };
    struct Dot {};
    std::variant<None, Count, Text, Dot> value;
};

struct ScrollTarget {
    struct Top {};
    struct Bottom {};
    struct Leading {};
    struct Trailing {};
    struct Offset {
        double x = 0;
        double y = 0;
    };
    struct Element {
        std::string element_id;
    };
    std::variant<Top, Bottom, Leading, Trailing, Offset, Element> value;
};

struct NodeTransform {
    double translate_x = 0;
    double translate_y = 0;
    double scale_x = 1;
    double scale_y = 1;
    double rotation = 0;  // degrees
    friend bool operator==(const NodeTransform&, const NodeTransform&) = default;
};

// A standard pointer kind, or a cursor named by the platform.
struct Cursor {
    std::variant<std::uint8_t, std::string> value;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};

// Called once on the next rendering tick with the frame time in seconds.
using FrameCallback = OnceFn<void(double)>;

// Owns one frame request: releasing it before the tick cancels the request.
// An inert handle cancels nothing.
class FrameRequestHandle {
public:
    FrameRequestHandle() = default;
    explicit FrameRequestHandle(OnceFn<void()> cancel) : cancel_(std::move(cancel)) {}
    FrameRequestHandle(FrameRequestHandle&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    FrameRequestHandle& operator=(FrameRequestHandle&& other) noexcept {
        if (this != &other) {
            release();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    ~FrameRequestHandle() { release(); }

    bool is_inert() const { return !cancel_; }
    void release() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }

private:
    OnceFn<void()> cancel_;
};

}  // namespace vuro
