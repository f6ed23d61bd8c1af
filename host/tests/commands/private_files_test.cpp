// What the store creates is readable by its owner alone, whatever the process's creation mask; an exported
// copy is the user's, with the user's usual mode.
#include "commands/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // umask, stat

#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;
using testing::json_quoted;
using testing::TempFolder;

mode_t mode_of(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

/// Runs the test under the usual mask, which lets everyone read what is created.
class PrivateFilesTest : public CommandTest {
 protected:
  PrivateFilesTest() : previous_(::umask(022)) {}
  ~PrivateFilesTest() override { ::umask(previous_); }

 private:
  mode_t previous_;
};

TEST_F(PrivateFilesTest, TheStoresFoldersAndFilesAreTheOwnersAlone) {
  ASSERT_EQ(answer("save_database", R"({"profileId":"p1","dataJson":"{}"})").value, "true");
  const Answer saved = answer("save_attachment", R"({"profileId":"p1","litigeRef":"LIT-0001","eventId":"",)"
                                                 R"("fileName":"a.pdf","fileDataBase64":"Zm9v","mimeType":"x"})");
  ASSERT_TRUE(saved.ok) << saved.value;
  const std::size_t at = saved.value.find("LIT-0001_");
  const std::string stored_name = saved.value.substr(at, saved.value.find('"', at) - at);
  struct Case {
    fs::path path;  // under the data folder
    mode_t mode;
  };
  const Case cases[] = {
      {"", 0700},
      {"profiles", 0700},
      {"profiles/p1", 0700},
      {"profiles/p1/database.json", 0600},
      {"attachments", 0700},
      {"attachments/p1", 0700},
      {"attachments/p1/_index.json", 0600},
      {"attachments/p1/_index.json.lock", 0600},
      {fs::path("attachments/p1") / stored_name, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(mode_of(data_dir() / c.path), c.mode);
  }
}

// The application narrows its mask at start, so that the web view's own files are private too; a copy for
// the user still gets the mode that the user's mask gives.
TEST_F(PrivateFilesTest, AnExportedCopyHasTheUsersUsualModeUnderTheApplicationsMask) {
  make_new_files_private();
  const Answer saved = answer("save_attachment", R"({"profileId":"p1","litigeRef":"LIT-0001","eventId":"",)"
                                                 R"("fileName":"a.pdf","fileDataBase64":"Zm9v","mimeType":"x"})");
  const std::size_t at = saved.value.find("LIT-0001_");
  const std::string stored_name = saved.value.substr(at, saved.value.find('"', at) - at);
  TempFolder out;
  const fs::path target = out.path() / "copie.pdf";
  EXPECT_EQ(answer("export_attachment", R"({"profileId":"p1","storedName":)" + json_quoted(stored_name) +
                                            R"(,"targetPath":)" + json_quoted(target.string()) + "}")
                .value,
            "true");
  EXPECT_EQ(mode_of(data_dir() / "attachments" / "p1" / stored_name), 0600);
  EXPECT_EQ(mode_of(target), 0644);
}

TEST(PrivateFolderTest, AnExistingFolderIsMadeTheOwnersAlone) {
  TempFolder home;
  const fs::path folder = home.path() / "from-an-earlier-build";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms(0755));
  EXPECT_TRUE(make_folder_private(folder).ok());
  EXPECT_EQ(mode_of(folder), 0700);
  EXPECT_TRUE(make_folder_private(home.path() / "absent").ok());
}

// With the web view's folder a link, the start once narrowed the folder it pointed to.
TEST(PrivateFolderTest, ALinkInAFoldersPlaceLeavesTheFolderItPointsTo) {
  TempFolder home;
  TempFolder elsewhere;
  fs::permissions(elsewhere.path(), fs::perms(0755));
  fs::create_directory_symlink(elsewhere.path(), home.path() / "linked");
  EXPECT_TRUE(make_folder_private(home.path() / "linked").ok());
  EXPECT_EQ(mode_of(elsewhere.path()), 0755);
  EXPECT_TRUE(fs::is_symlink(home.path() / "linked"));
}

}  // namespace
}  // namespace tarnivo::commands
