/*
 * Runs save_database and load_database by name with JSON arguments, then compares their answers
 * with what is on disk. A profile's text lives in profiles/<id>/database.json under the data
 * folder, and the tests read, replace or block that file directly to reach states that the
 * commands alone would not produce. Saving is expected to be all or nothing: the new text whole,
 * or the old one untouched, with no other file left beside it.
 */
#include "commands/database_mirror.h"

#include <gtest/gtest.h>

#include "commands/json_reader.h"
#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;
using testing::folder_names;
using testing::json_quoted;
using testing::read_bytes;
using testing::write_bytes;
using testing::FileSizeLimit;

class DatabaseMirrorTest : public CommandTest {
 protected:
  // Built by hand and not taken from the code under test, so a changed folder layout makes the
  // tests fail.
  fs::path mirror(const std::string& profile) const { return data_dir() / "profiles" / profile / "database.json"; }
  Answer save(const std::string& profile, std::string_view text) const {
    // The database text travels as a JSON string and not as nested JSON: `{}` is sent as "{}" in
    // quotes. That is why any text can be saved, even one that is not JSON.
    return answer("save_database", R"({"profileId":)" + json_quoted(profile) + R"(,"dataJson":)" + json_quoted(text) + "}");
  }
  Answer load(const std::string& profile) const {
    return answer("load_database", R"({"profileId":)" + json_quoted(profile) + "}");
  }
  /// The text of a load answer, decoded from its JSON string.
  static std::string loaded_text(const Answer& result) {
    Result<JsonDocument> value = parse_json(result.value);
    // An EXPECT does not stop the function, so the return below needs its own check before it
    // reads the value. The kind test also tells an empty string from null.
    EXPECT_TRUE(value.ok() && value.value().root.kind == JsonKind::string) << result.value;
    // Copied into a string because the parsed document is destroyed on return.
    return value.ok() ? std::string(value.value().root.text) : std::string();
  }
};

// A missing mirror is a success with null, which a caller can tell from a saved empty text.
// Loading does create the data folder, but not the profile's own.
TEST_F(DatabaseMirrorTest, LoadOfANeverSavedProfileIsNullAndCreatesOnlyTheDataFolder) {
  const Answer result = load("p1");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.value, "null");
  EXPECT_TRUE(fs::is_directory(data_dir()));
  EXPECT_FALSE(fs::exists(data_dir() / "profiles" / "p1"));
}

TEST_F(DatabaseMirrorTest, SaveThenLoadGivesTheTextBackByteForByte) {
  struct Case {
    const char* name;
    std::string text;
  };
  // All rows use the same profile, so each save also replaces the text of the row before. The text
  // is not parsed or tidied: line endings, outer white space and broken JSON come back unchanged.
  const Case cases[] = {
      {"database text", R"({"soc":[],"lit":[{"ref":"LIT-0001","objet":"Litige"}]})"},
      {"accents, euro sign and emoji", "{\"n\":\"Soci\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"}"},
      {"line breaks, quotes and control characters", "a\r\nb\t\"c\"\\\x01"},
      {"not JSON at all", "not json {"},
      {"empty text", ""},
      {"leading and trailing white space", "  {}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(save("p1", c.text).value, "true");
    EXPECT_EQ(read_bytes(mirror("p1")), c.text);
    const Answer result = load("p1");
    ASSERT_TRUE(result.ok) << result.value;
    EXPECT_EQ(loaded_text(result), c.text);
  }
}

// Writing over the old file without cutting it would leave 9995 old characters after "short".
TEST_F(DatabaseMirrorTest, AShorterSecondSaveLeavesOnlyTheShorterText) {
  save("p1", std::string(10000, 'x'));
  save("p1", "short");
  EXPECT_EQ(read_bytes(mirror("p1")), "short");
  EXPECT_EQ(folder_names(data_dir() / "profiles" / "p1"), std::vector<std::string>{"database.json"});
}

TEST_F(DatabaseMirrorTest, DefaultIsAnOrdinaryProfileFolder) {
  save("default", "{}");
  EXPECT_EQ(read_bytes(data_dir() / "profiles" / "default" / "database.json"), "{}");
}

TEST_F(DatabaseMirrorTest, AMirrorThatIsNotUtf8CannotBeLoaded) {
  save("p1", "{}");
  // Written straight to disk, after a save has made the folder. E9 is "é" in Latin-1, but in UTF-8
  // it opens a three-byte sequence, and the quote after it cannot continue one.
  write_bytes(mirror("p1"), "{\"n\":\"caf\xE9\"}");
  const Answer result = load("p1");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.value, "Cannot read database: stream did not contain valid UTF-8");
}

// The folder takes the very name of the file, so the mirror exists but cannot be read. This must
// be an error and not the null of a profile that was never saved.
TEST_F(DatabaseMirrorTest, AMirrorThatIsAFolderCannotBeLoaded) {
  fs::create_directories(mirror("p1"));
  const Answer result = load("p1");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.value, "Cannot read database: Is a directory");
}

// The id is checked before anything is created, so even the data folder is absent afterwards. If
// the check came after the folder was made, the last line would fail.
TEST_F(DatabaseMirrorTest, RefusedProfileIdsCreateNothing) {
  for (const char* id : {"a\\b", "..", "../p1", "x/..", "."}) {
    SCOPED_TRACE(id);
    const Answer result = save(id, "{}");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.value, "Invalid profile id: " + std::string(id));
  }
  EXPECT_FALSE(fs::exists(data_dir()));
}

TEST_F(DatabaseMirrorTest, FolderFailuresCarryTheirPrefix) {
  struct Case {
    const char* name;
    fs::path blocker;  // a file put where a folder must go
    std::string prefix;
  };
  // The blocker moves one step down the path from row to row, so each creating step fails in turn.
  // In the last row the file "x" makes database.json a folder that is not empty, which a file
  // cannot replace.
  const Case cases[] = {
      {"data folder is a file", data_dir(), "Cannot create data dir: "},
      {"profiles is a file", data_dir() / "profiles", "Cannot create dir: "},
      {"profile folder is a file", data_dir() / "profiles" / "p1", "Cannot create dir: "},
      {"database.json is a folder", mirror("p1") / "x", "Cannot write database: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the blocker of the row before: after the first row the data folder is itself a file,
    // and no folder could be made under it.
    fs::remove_all(data_dir());
    fs::create_directories(c.blocker.parent_path());
    write_bytes(c.blocker, "blocker");
    const Answer result = save("p1", "{}");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.value.rfind(c.prefix, 0), 0u) << result.value;
    EXPECT_GT(result.value.size(), c.prefix.size()) << "the system's text follows the prefix";
  }
}

// The old text of 3000 bytes fits under the limit of 4096 and the new one of 10000 does not, so
// the second save fails only after it has begun to write. Writing straight into the mirror would
// have destroyed the old text by then.
TEST_F(DatabaseMirrorTest, AWriteThatFailsHalfWayLeavesTheOldMirrorWhole) {
  const std::string old_text(3000, 'o');
  ASSERT_EQ(save("p1", old_text).value, "true");
  Answer result;
  {
    // Kept in a block of its own so that the limit covers the save alone and not the checks after
    // it; result is declared outside to outlive the block.
    FileSizeLimit limit(4096);
    result = save("p1", std::string(10000, 'n'));
  }
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.value, "Cannot write database: File too large");
  EXPECT_EQ(read_bytes(mirror("p1")), old_text);
  EXPECT_EQ(folder_names(mirror("p1").parent_path()), std::vector<std::string>{"database.json"})
      << "the temporary file is removed";
}

}  // namespace
}  // namespace tarnivo::commands
