// Whether the desktop's settings are asked for over a session bus: only
// where D-Bus could find one.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "desktop_settings.hpp"

namespace desktop_settings_test {

namespace qt = vuro::xaml::qt;

// Sets or clears a variable for one test and puts the old value back.
class ScopedVariable {
public:
    // A null value clears the variable, while an empty string sets it to empty; the address cases
    // need the two kept apart.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string because the pointer from getenv may not survive
        // the setenv or unsetenv below. Staying empty means the variable was not set, so the
        // destructor clears it again.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as the literals below do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DesktopSettings, TheSessionBusIsLookedForWhereverDBusWouldFindOne) {
    const std::filesystem::path runtime =
        std::filesystem::temp_directory_path() / ("vuro-desktop-settings-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(runtime);
    std::filesystem::create_directories(runtime);
    const std::string with_bus = (runtime / "with-bus").string();
    std::filesystem::create_directories(with_bus);
    // An ordinary file, with nothing listening on it: the case that expects true here rests on the
    // path alone.
    std::ofstream(runtime / "with-bus" / "bus").put('\n');
    const std::string without_bus = (runtime / "without-bus").string();
    std::filesystem::create_directories(without_bus);

    struct Case {
        const char* what;
        const char* address;
        const char* display;
        const char* runtime_dir;
        bool expected;
    };
    // The without-bus folder exists but holds no bus entry, so its first case fails for want of
    // that entry and not of the folder.
    const Case cases[] = {
        {"nothing to find it by", nullptr, nullptr, without_bus.c_str(), false},
        {"no runtime folder either", nullptr, nullptr, nullptr, false},
        {"an address", "unix:path=/nowhere", nullptr, without_bus.c_str(), true},
        {"an empty address, which D-Bus still tries", "", nullptr, nullptr, true},
        {"the user's bus", nullptr, nullptr, with_bus.c_str(), true},
        {"an X display to start one for", nullptr, ":7", without_bus.c_str(), true},
    };
    for (const Case& c : cases) {
        // All three variables are set or cleared in each case, so the real session's values can't
        // sway a result; they come back at the end of each pass.
        ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
        ScopedVariable display("DISPLAY", c.display);
        ScopedVariable runtime_dir("XDG_RUNTIME_DIR", c.runtime_dir);
        EXPECT_EQ(qt::session_bus_may_exist(), c.expected) << c.what;
    }
    std::filesystem::remove_all(runtime);
}

}  // namespace desktop_settings_test
