#include "commands/temporary_files.h"

#include <gtest/gtest.h>

#include <chrono>  // std::chrono

#include "commands/file_io.h"
#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::TempFolder;
using testing::write_bytes;

// A host killed while writing is often started again at once: what it left is removed then, however new.
TEST(TemporaryFilesTest, RemovesTheTemporaryFilesOfTheHostsOwnFoldersThatNoWriterHolds) {
  struct Case {
    const char* name;
    fs::path file;  // under the data folder, written just before the clean-up
    bool removed;
  };
  const Case cases[] = {
      {"a database left by a crash", "profiles/p1/.partial.tmp-0a1b2c3d", true},
      {"an index left by a crash", "attachments/p1/.partial.tmp-ffff0000", true},
      {"an attachment left by a crash of an earlier build", "attachments/p2/.LIT-1_0a1b2c3d.pdf.tmp-12345678", true},
      {"the database itself", "profiles/p1/database.json", false},
      {"the index itself", "attachments/p1/_index.json", false},
      {"the index's lock file", "attachments/p1/_index.json.lock", false},
      {"a stored attachment", "attachments/p1/LIT-1_0a1b2c3d.tmp-0a1b2c3d", false},
      {"not the host's pattern", "profiles/p1/.database.json.tmp-XYZ", false},
      {"directly in the data folder", ".partial.tmp-0a1b2c3d", false},
      {"in a folder the host does not write", "keys/.seal.key.tmp-0a1b2c3d", false},
      {"one level too deep", "attachments/p1/sub/.a.tmp-0a1b2c3d", false},
  };
  TempFolder data;
  for (const Case& c : cases) {
    fs::create_directories((data.path() / c.file).parent_path());
    write_bytes(data.path() / c.file, "content");
  }
  EXPECT_EQ(remove_stale_temporary_files(data.path()), 3u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(data.path() / c.file), !c.removed);
  }
}

TEST(TemporaryFilesTest, LeavesAFileThatALiveWriterHolds) {
  TempFolder data;
  const fs::path folder = data.path() / "profiles" / "p1";
  fs::create_directories(folder);
  // A writer of another process that has not touched its file for long (a slow disk's flush, say).
  Result<ReplacementFile> writer = ReplacementFile::create(folder / "database.json");
  ASSERT_TRUE(writer.ok()) << writer.error();
  const std::vector<std::string> names = folder_names(folder);
  ASSERT_EQ(names.size(), 1u);
  fs::last_write_time(folder / names[0], fs::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_EQ(remove_stale_temporary_files(data.path()), 0u);
  EXPECT_EQ(folder_names(folder), names);
  // Once the writer is done with it (here: gone without finishing), nothing of it is left.
  { ReplacementFile dropped = std::move(writer.value()); }
  EXPECT_TRUE(folder_names(folder).empty());
}

TEST(TemporaryFilesTest, FollowsNoSymbolicLinkOutOfItsFolders) {
  TempFolder data;
  TempFolder elsewhere;
  const fs::path outside = elsewhere.path() / ".database.json.tmp-0a1b2c3d";
  write_bytes(outside, "not the host's");
  fs::create_directories(data.path() / "profiles" / "p1");
  fs::create_directory_symlink(elsewhere.path(), data.path() / "profiles" / "linked");
  fs::create_symlink(outside, data.path() / "profiles" / "p1" / ".database.json.tmp-99999999");
  EXPECT_EQ(remove_stale_temporary_files(data.path()), 0u);
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::is_symlink(data.path() / "profiles" / "p1" / ".database.json.tmp-99999999"));
}

// With `profiles` or `attachments` replaced by a link, the start once removed files named like temporary
// files in the folders it pointed to.
TEST(TemporaryFilesTest, AStoreFolderThatIsALinkIsNotEntered) {
  for (const char* linked : {"profiles", "attachments"}) {
    SCOPED_TRACE(linked);
    TempFolder data;
    TempFolder elsewhere;
    const std::vector<fs::path> outside_files = {elsewhere.path() / "p1" / ".notes.tmp-0123abcd",
                                                 elsewhere.path() / "p2" / ".report.tmp-89abcdef"};
    for (const fs::path& file : outside_files) {
      fs::create_directories(file.parent_path());
      write_bytes(file, "the user's");
    }
    fs::create_directory_symlink(elsewhere.path(), data.path() / linked);
    // The other folder is the store's own: what a crash left there still goes.
    const fs::path own = data.path() / (linked == std::string("profiles") ? "attachments" : "profiles") / "p1";
    fs::create_directories(own);
    write_bytes(own / ".partial.tmp-0a1b2c3d", "left by a crash");

    EXPECT_EQ(remove_stale_temporary_files(data.path()), 1u);
    for (const fs::path& file : outside_files) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(folder_names(own).empty());
  }
}

TEST(TemporaryFilesTest, TheDataFolderItselfMayBeALink) {
  TempFolder home;
  TempFolder other_disk;
  const fs::path stale = other_disk.path() / "profiles" / "p1" / ".partial.tmp-0a1b2c3d";
  fs::create_directories(stale.parent_path());
  write_bytes(stale, "left by a crash");
  fs::create_directory_symlink(other_disk.path(), home.path() / "data");
  EXPECT_EQ(remove_stale_temporary_files(home.path() / "data"), 1u);
  EXPECT_FALSE(fs::exists(stale));
}

TEST(TemporaryFilesTest, AMissingDataFolderHasNothingToRemove) {
  TempFolder home;
  EXPECT_EQ(remove_stale_temporary_files(home.path() / "absent"), 0u);
}

}  // namespace
}  // namespace tarnivo::commands
