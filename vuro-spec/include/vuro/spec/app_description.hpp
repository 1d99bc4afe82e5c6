// The application description: what the main window (or a secondary window)
// looks like and how the application's text is localized. Applications start
// from `spec_app_default` and override fields; start-up consumes the record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"

namespace vuro {

struct WindowSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// Initial placement: the system chooses, centred, or at a point given in
// device-independent pixels.
struct WindowPosition {
    struct Default {};
    struct Centered {};
    struct At {
        double x = 0;
        double y = 0;
    };
    std::variant<Default, Centered, At> value;
};

// One translation catalog: a locale code and its Fluent text, both static.
struct AppCatalog {
    std::string_view locale;
    std::string_view ftl;
};

struct AppDescription {
    std::optional<WindowSize> min_size;
    std::optional<WindowSize> max_size;
    WindowPosition position;
    std::string name = "Vuro";
    std::optional<std::string> identity_name;  // the name stands in when absent
    std::optional<std::string> version;
    std::optional<std::string> frame_key;  // remembers the window frame under this key
    std::optional<std::string> window_id;  // secondary windows: re-activated by id
    WindowSize window_size{480, 640};
    std::optional<std::string_view> default_locale;
    std::vector<AppCatalog> catalogs;
    // Writes the displayed application title; when present its text replaces `name`.
    std::optional<SharedFn<void(std::string&)>> title_callback;
    std::uint8_t fit_height = 0;
    std::uint8_t shadow = 1;
    std::uint8_t resizable = 1;
    std::uint8_t title_bar = 0;
    std::uint8_t auxiliary = 0;
    std::uint8_t backdrop = 3;
};

AppDescription spec_app_default();

}  // namespace vuro
