// The user's own folders get the user's modes even while the application's private mask is in force.
#include "commands/user_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // umask, lstat, chmod

#include "commands/private_files.h"
#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

mode_t mode_of(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

/// The user started the application under the usual mask 022; the application then made its own private.
class UserFoldersTest : public ::testing::Test {
 protected:
  UserFoldersTest() : previous_(::umask(022)) { make_new_files_private(); }
  ~UserFoldersTest() override { ::umask(previous_); }

  TempFolder home_;

 private:
  mode_t previous_;
};

TEST_F(UserFoldersTest, FoldersMadeAreTheUsersAndFoldersThereKeepTheirModes) {
  const fs::path kept = home_.path() / "kept";
  fs::create_directory(kept);
  ::chmod(kept.c_str(), 0750);
  ASSERT_TRUE(create_user_folders(kept / "Mes documents" / "Tarnivo").ok());
  EXPECT_EQ(mode_of(kept), 0750);
  EXPECT_EQ(mode_of(kept / "Mes documents"), 0755);
  EXPECT_EQ(mode_of(kept / "Mes documents" / "Tarnivo"), 0755);
  // Made again, nothing changes: a folder the user narrowed since stays so.
  ::chmod((kept / "Mes documents").c_str(), 0700);
  ASSERT_TRUE(create_user_folders(kept / "Mes documents" / "Tarnivo").ok());
  EXPECT_EQ(mode_of(kept / "Mes documents"), 0700);
}

TEST_F(UserFoldersTest, ALinkInPlaceOfTheFolderIsUsedAndItsTargetKeepsItsMode) {
  const fs::path elsewhere = home_.path() / "other-disk" / "Downloads";
  fs::create_directories(elsewhere);
  ::chmod(elsewhere.c_str(), 0700);
  fs::create_symlink(elsewhere, home_.path() / "Downloads");
  ASSERT_TRUE(create_user_folders(home_.path() / "Downloads" / "Relevés").ok());
  EXPECT_EQ(mode_of(elsewhere), 0700);
  EXPECT_EQ(mode_of(elsewhere / "Relevés"), 0755);
}

TEST_F(UserFoldersTest, AFileOnTheWayIsAFailure) {
  testing::write_bytes(home_.path() / "Downloads", "not a folder");
  const Status made = create_user_folders(home_.path() / "Downloads" / "Relevés");
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error(), "Not a directory");
}

}  // namespace
}  // namespace tarnivo::commands
