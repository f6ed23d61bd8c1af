/*
 * Checks the file reads and writes on real temporary folders. An atomic write must leave either
 * the complete new file or the untouched old one, which the tests judge by content, inode number
 * and folder listing. Failures come back as a status carrying the system's error text.
 */
#include "commands/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // stat

#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::folder_names;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

ino_t inode_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_ino;
}

// The inode tells a rename from an overwrite: the new file is made while the old one still exists,
// so the two cannot share a number.
TEST(FileIoTest, AnAtomicWriteReplacesTheFileByRenamingANewOne) {
  TempFolder folder;
  const fs::path file = folder.path() / "database.json";
  write_bytes(file, "old text that is longer");
  const ino_t before = inode_of(file);
  ASSERT_TRUE(write_file_atomically(file, "new").ok());
  EXPECT_EQ(read_bytes(file), "new");
  EXPECT_NE(inode_of(file), before) << "readers of the old file never see a mix";
  EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"database.json"});
}

// With a limit of 4096, part of the 65536 bytes can be written before the failure; with 0, not
// even the first byte can. Both ways the temporary file must be gone afterwards.
TEST(FileIoTest, AFailedAtomicWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  struct Case {
    const char* name;
    std::string content;
    rlim_t limit;
    std::string error;
  };
  const Case cases[] = {
      {"disk quota reached mid-write", std::string(64 * 1024, 'n'), 4096, "File too large"},
      {"nothing can be written", "n", 0, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path file = folder.path() / "_index.json";
    write_bytes(file, "[]");
    // Declared outside the block so that the outcome outlives the limit, which covers the write
    // alone.
    Status written = done();
    {
      FileSizeLimit limit(c.limit);
      written = write_file_atomically(file, c.content);
    }
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), c.error);
    EXPECT_EQ(read_bytes(file), "[]");
    EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"_index.json"});
  }
}

TEST(FileIoTest, AnAtomicWriteIntoAMissingFolderFails) {
  TempFolder folder;
  Status written = write_file_atomically(folder.path() / "missing" / "f", "x");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "No such file or directory");
}

TEST(FileIoTest, AnInPlaceWriteTruncatesFirst) {
  TempFolder folder;
  const fs::path file = folder.path() / "f.bin";
  write_bytes(file, "a longer old content");
  // Without truncation, 16 of the 20 old bytes would remain after the new four. The explicit
  // length keeps the NUL inside the content.
  ASSERT_TRUE(write_file(file, std::string("ab\0c", 4)).ok());
  EXPECT_EQ(read_bytes(file), std::string("ab\0c", 4));
}

TEST(FileIoTest, ReadsWholeFilesAsBytesOrAsText) {
  TempFolder folder;
  const fs::path file = folder.path() / "f";
  // The odd seven bytes make the size no multiple of a usual block, so the last read is a partial
  // one.
  const std::string big(3 * 1024 * 1024 + 7, 'z');
  write_bytes(file, big);
  EXPECT_EQ(read_file(file).value(), big);
  // In UTF-8 the byte E9 opens a three-byte sequence, and here nothing follows it: the byte read
  // returns it unchanged while the text read refuses it.
  write_bytes(file, "caf\xE9");
  EXPECT_EQ(read_file(file).value(), "caf\xE9");
  EXPECT_EQ(read_text_file(file).error(), "stream did not contain valid UTF-8");
  EXPECT_EQ(read_file(folder.path() / "none").error(), "No such file or directory");
}

}  // namespace
}  // namespace tarnivo::commands
