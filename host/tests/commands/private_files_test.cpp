// What the store creates is readable by its owner alone, whatever the process's creation mask; an exported
// copy is the user's, with the user's usual mode.
#include "commands/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // stat
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, _exit

#include "../scoped_umask.h"
#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;
using testing::json_quoted;
using testing::TempFolder;
using tarnivo::tests::ScopedUmask;

mode_t mode_of(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

/// Runs the test under the usual mask, which lets everyone read what is created; the tests after it get the
/// mask back that they would have had.
class PrivateFilesTest : public CommandTest {
 private:
  ScopedUmask usual_mask_{022};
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
// The narrowing and the user's mask it remembers last as long as the process: the start is played in a child
// process of its own, so the tests after this one run under the mask they had.
TEST_F(PrivateFilesTest, AnExportedCopyHasTheUsersUsualModeUnderTheApplicationsMask) {
  TempFolder out;
  const fs::path target = out.path() / "copie.pdf";
  const pid_t application = ::fork();
  ASSERT_GE(application, 0);
  if (application == 0) {
    make_new_files_private();
    const Answer saved = answer("save_attachment", R"({"profileId":"p1","litigeRef":"LIT-0001","eventId":"",)"
                                                   R"("fileName":"a.pdf","fileDataBase64":"Zm9v","mimeType":"x"})");
    const std::size_t at = saved.value.find("LIT-0001_");
    const std::string stored_name = saved.value.substr(at, saved.value.find('"', at) - at);
    const Answer exported = answer("export_attachment", R"({"profileId":"p1","storedName":)" + json_quoted(stored_name) +
                                                            R"(,"targetPath":)" + json_quoted(target.string()) + "}");
    ::_exit(saved.ok && exported.value == "true" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(application, &status, 0), application);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save and the export answered ok";
  int stored = 0;
  for (const auto& entry : fs::directory_iterator(data_dir() / "attachments" / "p1")) {
    if (!entry.path().filename().string().starts_with("LIT-0001_")) continue;
    ++stored;
    EXPECT_EQ(mode_of(entry.path()), 0600) << entry.path();
  }
  EXPECT_EQ(stored, 1);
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
