/*
 * Checks the file count, byte total and paths reported for a profile's attachment folder. Some
 * tests send the command through answer and compare its JSON, while others call get_storage_stats
 * directly through the fixture and look at the numbers. Files are laid out by hand where a save
 * could not produce the situation.
 */
#include "commands/storage_stats.h"

#include <gtest/gtest.h>

#include "commands/json_reader.h"
#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;
using testing::read_bytes;
using testing::write_bytes;

class StorageStatsTest : public CommandTest {
 protected:
  fs::path profile_folder() const { return data_dir() / "attachments" / "p1"; }
  // A failure is recorded and then answered with empty statistics, so the calling test continues
  // and its own expectations fail too.
  StorageStats stats(const std::string& profile = "p1") const {
    Result<StorageStats> result = get_storage_stats(AppHandle{std::string(kAppIdentifier)}, profile);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
    return result.ok() ? result.value() : StorageStats{};
  }
};

TEST_F(StorageStatsTest, AProfileThatNeverStoredAFileHasNothingAndGetsNoFolder) {
  const Answer result = answer("get_storage_stats", R"({"profileId":"p1"})");
  ASSERT_TRUE(result.ok) << result.value;
  EXPECT_EQ(result.value, R"({"total_files":0,"total_size_bytes":0,"attachments_path":)" +
                              testing::json_quoted(profile_folder().string()) + R"(,"data_path":)" +
                              testing::json_quoted(data_dir().string()) + "}");
  // Asking creates the shared attachments folder but must not create one for the profile.
  EXPECT_TRUE(fs::is_directory(data_dir() / "attachments"));
  EXPECT_FALSE(fs::exists(profile_folder()));
}

TEST_F(StorageStatsTest, CountsTheStoredFileAndTheIndex) {
  const Answer saved = answer("save_attachment", R"({"profileId":"p1","litigeRef":"L","eventId":"","fileName":"a.txt",)"
                                                 R"("fileDataBase64":"Zm9v","mimeType":"text/plain"})");
  ASSERT_TRUE(saved.ok) << saved.value;
  const StorageStats counted = stats();
  // The stored file and the index make 2. The lock file that a save leaves beside the index is not
  // counted.
  EXPECT_EQ(counted.total_files, 2u);
  EXPECT_EQ(counted.total_size_bytes, 3u + read_bytes(profile_folder() / "_index.json").size());
}

// The expected 35 bytes are 10 + 20 + 5, so hidden files count. The 100 bytes in the subfolder do
// not, nor does link.bin, which would add another 10 if it were followed.
TEST_F(StorageStatsTest, CountsOnlyRegularFilesDirectlyInTheFolder) {
  fs::create_directories(profile_folder() / "by-hand" / "deeper");
  write_bytes(profile_folder() / "by-hand" / "inside.bin", std::string(100, 'x'));
  write_bytes(profile_folder() / "one.bin", std::string(10, 'x'));
  write_bytes(profile_folder() / "two.bin", std::string(20, 'x'));
  write_bytes(profile_folder() / ".hidden", std::string(5, 'x'));
  fs::create_symlink(profile_folder() / "one.bin", profile_folder() / "link.bin");
  // A link to nowhere must be passed over without making the whole listing fail.
  fs::create_symlink("/nowhere", profile_folder() / "dangling");
  const StorageStats counted = stats();
  EXPECT_EQ(counted.total_files, 3u);
  EXPECT_EQ(counted.total_size_bytes, 35u);
}

TEST_F(StorageStatsTest, AProfileFolderThatIsAFileCannotBeListed) {
  fs::create_directories(profile_folder().parent_path());
  // A plain file takes the folder's place, so the path exists but cannot be listed. The error must
  // come back instead of a count of zero.
  write_bytes(profile_folder(), "not a folder");
  const Answer result = answer("get_storage_stats", R"({"profileId":"p1"})");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.value, "Not a directory");
}

TEST_F(StorageStatsTest, PathsThatAreNotValidTextUseTheReplacementCharacter) {
  // The byte E9 alone is not valid UTF-8, yet it is a legal file name on Linux. The folder is used
  // under its real name, and only the reported text has the byte replaced by U+FFFD.
  const fs::path odd_home = home() / "caf\xE9";
  fs::create_directories(odd_home);
  testing::ScopedEnv xdg("XDG_DATA_HOME", odd_home.string());
  const Answer result = answer("get_storage_stats", R"({"profileId":"p1"})");
  ASSERT_TRUE(result.ok) << result.value;
  Result<JsonDocument> parsed = parse_json(result.value);
  ASSERT_TRUE(parsed.ok()) << "the answer stays valid JSON";
  const std::string expected_data = home().string() + "/caf\xEF\xBF\xBD/" + std::string(kAppIdentifier);
  EXPECT_EQ(find_member(parsed.value().root, "data_path")->text, expected_data);
  EXPECT_EQ(find_member(parsed.value().root, "attachments_path")->text, expected_data + "/attachments/p1");
}

TEST_F(StorageStatsTest, KeysAreInTheirFixedOrder) {
  // The comparison is on the whole string, so reordering the keys fails here even though the JSON
  // would mean the same. The quotes in the first path also show that paths are escaped.
  EXPECT_EQ(storage_stats_json(StorageStats{7, 1234, "/a \"b\"", "/d"}),
            R"({"total_files":7,"total_size_bytes":1234,"attachments_path":"/a \"b\"","data_path":"/d"})");
}

}  // namespace
}  // namespace tarnivo::commands
