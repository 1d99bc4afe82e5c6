// Helpers shared by the libraries' tests: per-thread state made fresh by
// running a body on a new thread, the text of a stop, scoped environment
// variables and scratch folders. Test code only.
#pragma once

#include <stdlib.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "vuro/base/panic.hpp"

namespace vuro::testing {

// Runs `body` on a new thread, so it starts with that thread's own fresh
// per-thread state (reactive runtime, registries), and rethrows what it threw.
template <class F>
void on_fresh_thread(F&& body) {
    std::exception_ptr error;
    std::thread([&] {
        try {
            body();
        } catch (...) {
            error = std::current_exception();
        }
    }).join();
    if (error) std::rethrow_exception(error);
}

// The stop raised by `f`, if any.
template <class F>
std::optional<Panic> stop_of(F&& f) {
    try {
        f();
    } catch (const Panic& p) {
        return p;
    }
    return std::nullopt;
}

// The message of the stop raised by `f`, if any.
template <class F>
std::optional<std::string> stop_text(F&& f) {
    auto stop = stop_of(std::forward<F>(f));
    if (!stop) return std::nullopt;
    return stop->message();
}

// A waker target that counts how often it was woken.
struct CountingWaker {
    int wakes = 0;
    void wake() { ++wakes; }
};

// Sets or unsets variables for the scope; restores every touched variable.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    ScopedEnv& set(const std::string& name, const std::string& value) {
        remember(name);
        ::setenv(name.c_str(), value.c_str(), 1);
        return *this;
    }
    ScopedEnv& unset(const std::string& name) {
        remember(name);
        ::unsetenv(name.c_str());
        return *this;
    }
    // Sets `name` to `value`, or unsets it when there is none.
    ScopedEnv& assign(const std::string& name, const std::optional<std::string>& value) {
        return value ? set(name, *value) : unset(name);
    }

private:
    void remember(const std::string& name) {
        if (saved_.contains(name)) return;
        const char* value = std::getenv(name.c_str());
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// A fresh folder with a unique name, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vuro-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the folder (nothing is created).
    std::filesystem::path file(const std::filesystem::path& name) const { return path_ / name; }
    // Writes a file (making its folders) and answers its path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view content = "x") const {
        const auto target = path_ / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
        return target;
    }
    // Makes a folder (and its parents) and answers its path.
    std::filesystem::path folder(const std::filesystem::path& relative) const {
        const auto dir = path_ / relative;
        std::filesystem::create_directories(dir);
        return dir;
    }

private:
    std::filesystem::path path_;
};

}  // namespace vuro::testing
