// A preference file of its own for each test: VURO_PREFS_DIR points at a
// scratch folder and VURO_APP_ID names the file.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "vuro/base/file.hpp"
#include "vuro/prefs/file.hpp"
#include "vuro/testing/support.hpp"

namespace vuro::testing {

class PrefsFileTest : public ::testing::Test {
protected:
    PrefsFileTest() { env.set("VURO_PREFS_DIR", dir.path().string()).set("VURO_APP_ID", "test.prefs"); }

    std::filesystem::path file() const { return dir.file("test.prefs.store"); }

    std::optional<std::string> bytes() const {
        auto text = read_file(file());
        if (!text) return std::nullopt;
        return *text;
    }

    // The file's identity: every save replaces it with a new file.
    ino_t inode() const {
        struct stat st {};
        return ::stat(file().c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // Makes the store read the file afresh, as a new process would: it keeps
    // what it knows of one path only.
    void reload() {
        {
            ScopedEnv elsewhere;
            elsewhere.set("VURO_PREFS_DIR", other.path().string());
            (void)prefs_file_get("");
        }
        (void)prefs_file_get("");
    }

    // Starts a test from a file written by hand.
    void write_by_hand(std::string_view content) {
        dir.write("test.prefs.store", content);
        reload();
    }

    TempDir dir;
    TempDir other;
    ScopedEnv env;
};

}  // namespace vuro::testing
