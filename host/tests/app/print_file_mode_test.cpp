// A print gives the user's mode to the file it created, and to nothing else.
#include "app/print_file_mode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // chmod, lstat, mkfifo
#include <unistd.h>    // getpid

#include <filesystem>  // std::filesystem
#include <fstream>     // std::ofstream
#include <functional>  // std::function
#include <string>      // std::string

namespace {

namespace fs = std::filesystem;
using tarnivo::app::give_new_print_file_mode;
using tarnivo::app::print_file_output;
using tarnivo::app::PrintFileOutput;

constexpr mode_t kUserMode = 0644;

mode_t mode_of(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

/// Writes a file with a mode, as the web view's processes (mask 077) or the user made it.
void write_file(const fs::path& path, mode_t mode) {
  std::ofstream(path) << "%PDF-1.4";
  ::chmod(path.c_str(), mode);
}

class print_file_mode : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tarnivo-print-mode-test-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Documents");
    fs::create_directories(root_ / "outside");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(print_file_mode, only_the_file_the_print_created_gets_the_users_mode) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& output, const fs::path& outside)> before;  // when the dialog is answered
    bool to_file;                                                                 // false: to a printer
    std::function<void(const fs::path& output, const fs::path& outside)> print;   // what the print leaves
    mode_t output_mode;   // of the output path itself (a link's own mode for a link)
    mode_t outside_mode;  // of the file a link leads to
    bool ok;
  };
  const auto nothing = [](const fs::path&, const fs::path&) {};
  const auto new_private_file = [](const fs::path& output, const fs::path&) { write_file(output, 0600); };
  const auto link_out = [](const fs::path& output, const fs::path& outside) {
    write_file(outside, 0600);
    fs::create_symlink(outside, output);
  };
  const Case cases[] = {
      {"a new file", nothing, true, new_private_file, kUserMode, 0, true},
      // The print replaces the file's contents; the file keeps the mode the user gave it.
      {"a file overwritten with mode 0640", [](const fs::path& o, const fs::path&) { write_file(o, 0640); }, true,
       [](const fs::path& o, const fs::path&) { std::ofstream(o) << "%PDF-1.7"; }, 0640, 0, true},
      {"a link to a file outside, chosen in the dialog", link_out, true,
       [](const fs::path& o, const fs::path&) { std::ofstream(o) << "%PDF-1.7"; }, 0777, 0600, true},
      {"a link to a file outside, put in place while printing", nothing, true, link_out, 0777, 0600, false},
      {"a pipe in place of the file", nothing, true,
       [](const fs::path& o, const fs::path&) { ::mkfifo(o.c_str(), 0600); }, 0600, 0, true},
      // The offered file of an earlier print stays as it was.
      {"a print to a printer", new_private_file, false, nothing, 0600, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path output = root_ / "Documents" / "Fiche LIT-0001.pdf";
    const fs::path outside = root_ / "outside" / "notes.pdf";
    fs::remove(output);
    fs::remove(outside);
    c.before(output, outside);
    const std::optional<PrintFileOutput> answered =
        c.to_file ? std::optional(print_file_output(output)) : std::nullopt;
    c.print(output, outside);

    const auto given = give_new_print_file_mode(answered, kUserMode);
    EXPECT_EQ(given.ok(), c.ok) << (given.ok() ? "" : given.error());
    EXPECT_EQ(mode_of(output), c.output_mode);
    if (c.outside_mode) {
      EXPECT_EQ(mode_of(outside), c.outside_mode);
    }
  }
}

TEST_F(print_file_mode, the_output_is_looked_at_without_following_a_link) {
  const fs::path dangling = root_ / "Documents" / "dangling.pdf";
  fs::create_symlink(root_ / "outside" / "absent.pdf", dangling);
  EXPECT_TRUE(print_file_output(dangling).existed);
  EXPECT_FALSE(print_file_output(root_ / "Documents" / "absent.pdf").existed);
}

}  // namespace
