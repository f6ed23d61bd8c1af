/*
 * Checks how the application's data folder is found and made. user_data_home picks a base folder
 * from sources passed in as plain values, so its order of choice is tested without touching the
 * environment. app_data_path adds the identifier to that base, and get_data_dir also creates the
 * folder. The later tests set real environment variables to cover the whole path.
 */
#include "commands/data_dir.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

TEST(DataDirTest, FindsTheDataHomeLikeGlib) {
  struct Case {
    const char* name;
    // In the order in which they are tried: XDG_DATA_HOME, HOME, the home folder from the user
    // database.
    HomeSources sources;
    std::string home;  // empty: no folder can be found
  };
  const std::optional<std::string> none;
  // XDG_DATA_HOME is used as it stands, while the two home folders get "/.local/share" appended. A
  // relative or empty XDG_DATA_HOME counts as unset, and an empty HOME passes the choice on to the
  // user database. In the last row all three are set but none is usable, which must be an error
  // and not a relative path.
  const Case cases[] = {
      {"XDG_DATA_HOME absolute", {"/data/x", "/home/u", "/home/pw"}, "/data/x"},
      {"XDG_DATA_HOME relative is ignored", {"rel/x", "/home/u", "/home/pw"}, "/home/u/.local/share"},
      {"XDG_DATA_HOME empty is ignored", {"", "/home/u", none}, "/home/u/.local/share"},
      {"HOME when XDG_DATA_HOME is unset", {none, "/home/u", none}, "/home/u/.local/share"},
      {"user database when HOME is empty", {none, "", "/home/pw"}, "/home/pw/.local/share"},
      {"user database when HOME is unset", {none, none, "/home/pw"}, "/home/pw/.local/share"},
      {"nothing found", {none, none, none}, ""},
      {"nothing usable", {"rel", "", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<fs::path> home = user_data_home(c.sources);
    if (c.home.empty()) {
      ASSERT_FALSE(home.ok());
      EXPECT_FALSE(home.error().empty());
    } else {
      ASSERT_TRUE(home.ok()) << home.error();
      EXPECT_EQ(home.value(), fs::path(c.home));
    }
  }
}

TEST(DataDirTest, TheDataFolderIsTheIdentifierUnderTheDataHome) {
  TempFolder home;
  ScopedEnv xdg("XDG_DATA_HOME", home.path().string());
  const AppHandle app{"com.example.test"};
  // Has to run before get_data_dir, which creates the folder and would make the check that nothing
  // exists yet fail.
  Result<fs::path> path = app_data_path(app);
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path.value(), home.path() / "com.example.test");
  EXPECT_FALSE(fs::exists(path.value())) << "resolving alone creates nothing";

  Result<fs::path> created = get_data_dir(app);
  ASSERT_TRUE(created.ok());
  EXPECT_TRUE(fs::is_directory(created.value()));
}

// Both variables are set, so the result shows which one was taken: the relative value must not be
// resolved against the working directory.
TEST(DataDirTest, FallsBackToHomeWhenXdgDataHomeIsRelative) {
  TempFolder home;
  ScopedEnv xdg("XDG_DATA_HOME", "relative/share");
  ScopedEnv home_env("HOME", home.path().string());
  Result<fs::path> path = get_data_dir(AppHandle{"com.example.test"});
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path.value(), home.path() / ".local" / "share" / "com.example.test");
  EXPECT_TRUE(fs::is_directory(path.value()));
}

// A path below an ordinary file cannot be created whatever the user's rights are, so this failure
// also occurs for a privileged user, unlike one made with file permissions.
TEST(DataDirTest, ADataHomeThatIsAFileCannotHoldTheDataFolder) {
  TempFolder home;
  testing::write_bytes(home.path() / "file", "x");
  ScopedEnv xdg("XDG_DATA_HOME", (home.path() / "file").string());
  Result<fs::path> path = get_data_dir(AppHandle{"com.example.test"});
  ASSERT_FALSE(path.ok());
  // rfind with position 0 looks only at the start of the text, so this means "begins with". The
  // system's own words after the prefix are left open.
  EXPECT_EQ(path.error().rfind("Cannot create data dir: ", 0), 0u) << path.error();
}

}  // namespace
}  // namespace tarnivo::commands
