#include "keys/key_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../scoped_umask.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using tarnivo::keys::create_key_file;
using tarnivo::keys::random_seal_key;
using tarnivo::keys::read_key_file;
using tarnivo::keys::seal_key_to_text;

class KeyFile : public ::testing::Test {
 protected:
  KeyFile() {
    std::string pattern = (fs::temp_directory_path() / "tarnivo-keys-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~KeyFile() override { fs::remove_all(root_); }

  fs::path folder() const { return root_ / "com.tarnivo.app" / "keys"; }
  fs::path file() const { return folder() / "seal.key"; }

  static unsigned mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

  fs::path root_;
};

TEST_F(KeyFile, NoFileReadsAsNoKey) {
  const auto read = read_key_file(folder());
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_FALSE(read.value().has_value());
}

TEST_F(KeyFile, CreatedWithPrivateModesAndReadBack) {
  const tarnivo::tests::ScopedUmask usual_mask(0022);  // the usual mask would leave others able to read
  const auto key = random_seal_key();
  const auto created = create_key_file(folder(), key);
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_EQ(created.value(), key);
  EXPECT_EQ(mode_of(folder()), 0700u);
  EXPECT_EQ(mode_of(file()), 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1) << "a temporary file stayed";
  const auto read = read_key_file(folder());
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), key);
}

TEST_F(KeyFile, AKeyAlreadyThereIsKept) {
  const auto first = random_seal_key();
  ASSERT_TRUE(create_key_file(folder(), first).ok());
  const auto second = create_key_file(folder(), random_seal_key());
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(second.value(), first);
}

TEST_F(KeyFile, AFileHoldingNoKeyIsReplaced) {
  fs::create_directories(folder());
  write(file(), "damaged");
  const auto read = read_key_file(folder());
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_FALSE(read.value().has_value());
  const auto key = random_seal_key();
  const auto created = create_key_file(folder(), key);
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_EQ(created.value(), key);
  EXPECT_EQ(read_key_file(folder()).value(), key);
  EXPECT_EQ(mode_of(file()), 0600u);
}

// Opening a pipe for reading waits for a writer: the call, and the window, waited for ever.
TEST_F(KeyFile, APipeInPlaceOfTheFileHoldsNoKeyAndIsReplaced) {
  fs::create_directories(folder());
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
  ::alarm(20);  // a read that waits ends the test (SIGALRM) instead of holding it
  const auto read = read_key_file(folder());
  ::alarm(0);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_FALSE(read.value().has_value());
  const auto key = random_seal_key();
  ASSERT_TRUE(create_key_file(folder(), key).ok());
  EXPECT_TRUE(fs::is_regular_file(file()));
  EXPECT_EQ(read_key_file(folder()).value(), key);
}

TEST_F(KeyFile, OpenModesAreNarrowedWhenRead) {
  const auto key = random_seal_key();
  fs::create_directories(folder());
  write(file(), seal_key_to_text(key) + "\n");
  ::chmod(folder().c_str(), 0755);
  ::chmod(file().c_str(), 0644);
  const auto read = read_key_file(folder());
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), key);
  EXPECT_EQ(mode_of(folder()), 0700u);
  EXPECT_EQ(mode_of(file()), 0600u);
}

TEST_F(KeyFile, ALinkInPlaceOfTheFileIsRefused) {
  fs::create_directories(folder());
  const auto elsewhere = root_ / "elsewhere.key";
  write(elsewhere, seal_key_to_text(random_seal_key()));
  fs::create_symlink(elsewhere, file());
  const auto read = read_key_file(folder());
  ASSERT_FALSE(read.ok());
  EXPECT_TRUE(read.error().starts_with("Cannot read the key file: ")) << read.error();
}

TEST_F(KeyFile, AFolderThatCannotBeMadeIsReported) {
  write(root_ / "com.tarnivo.app", "a file where the folder should be");
  const auto created = create_key_file(folder(), random_seal_key());
  ASSERT_FALSE(created.ok());
  EXPECT_TRUE(created.error().starts_with("Cannot write the key file: ")) << created.error();
}

}  // namespace
