/*
 * Tests how the app's folders, id and temporary folder follow from environment variables, and how
 * private folders are created on disk. The folder tests clear the variables first and then set
 * only what they need, so that values inherited from the shell cannot change a result. A small
 * helper resolves the three folders together for comparison.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "test_support.hpp"
#include "vuro/spec/app_dirs.hpp"

namespace vuro {
namespace app_dirs_test {
namespace {

using test::ScopedEnv;
using Path = std::optional<std::filesystem::path>;

// Every variable the folders read, unset.
void clear_all(ScopedEnv& env) {
    for (const char* name : {"VURO_APP_ID", "VURO_DATA_DIR", "VURO_CACHE_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                             "XDG_CACHE_HOME", "HOME", "TMPDIR"})
        env.unset(name);
}

struct Folders {
    Path local, cache, data;
};
// Braced initialisers run in order, so these calls must follow the field order local, cache, data.
Folders resolve() { return {spec_local_data_dir(), spec_cache_dir(), spec_data_dir()}; }

TEST(AppDirs, XdgBasesWithTheDefaultId) {
    ScopedEnv env;
    clear_all(env);
    // Three different bases make a mixed-up variable visible. The data folder comes from the
    // config base, and only the cache folder gets a further "cache" level.
    env.set("XDG_DATA_HOME", "/x/share").set("XDG_CONFIG_HOME", "/x/config").set("XDG_CACHE_HOME", "/x/cache");
    const Folders f = resolve();
    EXPECT_EQ(f.local, Path("/x/share/org.Kestrum.app.Pellix"));
    EXPECT_EQ(f.cache, Path("/x/cache/org.Kestrum.app.Pellix/cache"));
    EXPECT_EQ(f.data, Path("/x/config/org.Kestrum.app.Pellix"));
}

TEST(AppDirs, HomeStandsInForMissingXdgBases) {
    ScopedEnv env;
    clear_all(env);
    // A relative base counts as missing, so the local folder falls back to HOME just like the two
    // that are unset.
    env.set("HOME", "/home/u").set("XDG_DATA_HOME", "relative/share");
    const Folders f = resolve();
    EXPECT_EQ(f.local, Path("/home/u/.local/share/org.Kestrum.app.Pellix"));
    EXPECT_EQ(f.cache, Path("/home/u/.cache/org.Kestrum.app.Pellix/cache"));
    EXPECT_EQ(f.data, Path("/home/u/.config/org.Kestrum.app.Pellix"));
    // These are the bare bases, without the app id; an unknown name gives no folder.
    EXPECT_EQ(spec_profile_app_data("Local"), Path("/home/u/.local/share"));
    EXPECT_EQ(spec_profile_app_data("Roaming"), Path("/home/u/.config"));
    EXPECT_EQ(spec_profile_app_data("Other"), std::nullopt);
}

TEST(AppDirs, DataDirOverridesAllThreeWithoutTheId) {
    ScopedEnv env;
    clear_all(env);
    // HOME and the id are set to show that the override wins over both: "/d" is used as it stands,
    // with cache and config below it.
    env.set("HOME", "/home/u").set("VURO_APP_ID", "other").set("VURO_DATA_DIR", "/d");
    Folders f = resolve();
    EXPECT_EQ(f.local, Path("/d"));
    EXPECT_EQ(f.cache, Path("/d/cache"));
    EXPECT_EQ(f.data, Path("/d/config"));

    // Replaces the cache folder alone and is taken as given, without a "cache" level added.
    env.set("VURO_CACHE_DIR", "/c");
    f = resolve();
    EXPECT_EQ(f.cache, Path("/c"));
    EXPECT_EQ(f.local, Path("/d"));
    EXPECT_EQ(f.data, Path("/d/config"));
}

TEST(AppDirs, RelativeOverridesAreIgnored) {
    ScopedEnv env;
    clear_all(env);
    env.set("HOME", "/home/u").set("VURO_DATA_DIR", "data").set("VURO_CACHE_DIR", "cache");
    const Folders f = resolve();
    EXPECT_EQ(f.local, Path("/home/u/.local/share/org.Kestrum.app.Pellix"));
    EXPECT_EQ(f.cache, Path("/home/u/.cache/org.Kestrum.app.Pellix/cache"));
}

TEST(AppDirs, NothingUsableGivesAbsentFolders) {
    ScopedEnv env;
    clear_all(env);
    // With a relative HOME as the only value, the folders must be absent, not relative to the
    // working folder.
    env.set("HOME", "not/absolute");
    const Folders f = resolve();
    EXPECT_EQ(f.local, std::nullopt);
    EXPECT_EQ(f.cache, std::nullopt);
    EXPECT_EQ(f.data, std::nullopt);
}

TEST(AppDirs, AppIdSanitising) {
    struct Case {
        std::optional<std::string> value;
        std::string id;
    };
    // Unset, empty and invalid UTF-8 values give the default id, while a name that is only dots
    // after trimming gives "vuro-app". Unsuitable characters each become one underscore. "\tapp"
    // gives "_app" and not "app", so a tab is replaced and not trimmed away like the outer spaces;
    // U+0085 is replaced too, but the trailing no-break space is trimmed.
    const Case cases[] = {
        {std::nullopt, "org.Kestrum.app.Pellix"},
        {"", "org.Kestrum.app.Pellix"},
        {"my:app?", "my_app_"},
        {"  a b  ", "a b"},
        {"\tapp", "_app"},
        {" . ", "vuro-app"},
        {"..", "vuro-app"},
        {"a/b\\c|d\"e*f<g>h", "a_b_c_d_e_f_g_h"},
        {"x\u0085y\u00a0", "x_y"},
        {"caf\u00e9", "caf\u00e9"},
        {"\xff\xfe", "org.Kestrum.app.Pellix"},
    };
    for (const Case& c : cases) {
        ScopedEnv env;
        if (c.value)
            env.set("VURO_APP_ID", *c.value);
        else
            env.unset("VURO_APP_ID");
        EXPECT_EQ(spec_app_id(), c.id) << c.value.value_or("<unset>");
    }
}

TEST(AppDirs, EnvironmentIsReadAfreshEachCall) {
    ScopedEnv env;
    clear_all(env);
    env.set("VURO_DATA_DIR", "/one");
    EXPECT_EQ(spec_local_data_dir(), Path("/one"));
    // A value cached by the first call would still give "/one" below.
    env.set("VURO_DATA_DIR", "/two");
    EXPECT_EQ(spec_local_data_dir(), Path("/two"));
}

TEST(AppDirs, TempDir) {
    ScopedEnv env;
    env.set("TMPDIR", "/var/tmp/u");
    EXPECT_EQ(spec_temp_dir(), std::filesystem::path("/var/tmp/u"));
    env.set("TMPDIR", "relative");
    EXPECT_EQ(spec_temp_dir(), std::filesystem::path("/tmp"));
}

TEST(AppDirs, PrivateDirCreatesMissingFoldersOwnerOnly) {
    test::ScratchDir scratch;
    const auto existing = scratch.folder("shared");
    // Set explicitly so that the umask has no say in the mode compared at the end.
    std::filesystem::permissions(existing, std::filesystem::perms(0755));
    const auto target = existing / "app" / "cache";
    ASSERT_TRUE(spec_ensure_private_dir(target));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions. The folder in between is
    // checked as well as the last one, and the existing parent must keep its mode.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((existing / "app").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(existing.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_TRUE(spec_ensure_private_dir(target));

    // A plain file is in the way, first as the target itself and then as its parent.
    const auto file = scratch.write("plain-file");
    EXPECT_FALSE(spec_ensure_private_dir(file));
    EXPECT_FALSE(spec_ensure_private_dir(file / "below"));
}

}  // namespace
}  // namespace app_dirs_test
}  // namespace vuro
