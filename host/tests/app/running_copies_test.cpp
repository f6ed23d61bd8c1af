#include "app/running_copies.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using tarnivo::app::another_copy_runs;

// A process table of a few processes: each a folder with the link to its program and its environment.
class running_copies : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tarnivo-proc-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    add_process("self", kProgram, "HOME=" + home("me"));
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string home(const std::string& name) const { return (root_ / "homes" / name).string(); }
  fs::path folder_of(const std::string& name) const { return fs::path(home(name)) / ".local/share/com.tarnivo.app"; }
  // The home's data home as a path relative to the working folder (it starts with "..", never with "/").
  std::string relative_data_home(const std::string& name) const {
    return fs::path(home(name) + "/.local/share").lexically_relative(fs::current_path()).string();
  }
  void add_process(const std::string& pid, const std::string& program, std::string environment) {
    fs::create_directories(root_ / pid);
    fs::create_symlink(program, root_ / pid / "exe");
    for (char& c : environment) c = c == '|' ? '\0' : c;
    std::ofstream(root_ / pid / "environ", std::ios::binary) << environment;
  }

  static constexpr char kProgram[] = "/opt/tarnivo/tarnivo";
  fs::path root_;
};

TEST_F(running_copies, only_this_program_on_the_same_data_folder_counts) {
  struct Case {
    const char* name;
    std::string program;
    std::string environment;  // entries separated by |
    bool counts;
  };
  const Case cases[] = {
      {"the same program and home", kProgram, "LANG=C|HOME=" + home("me") + "|PATH=/bin", true},
      {"the home spelt otherwise", kProgram, "HOME=" + home("me") + "/./", true},
      {"the data home named outright", kProgram, "HOME=/elsewhere|XDG_DATA_HOME=" + home("me") + "/.local/share", true},
      {"another home", kProgram, "HOME=" + home("you"), false},
      // Relative data homes: one that, read from this test's working folder, names my data home; the home
      // named beside it is what counts.
      {"a relative data home is not used", kProgram, "HOME=" + home("you") + "|XDG_DATA_HOME=" + relative_data_home("me"), false},
      {"a relative data home gives way to the home", kProgram, "HOME=" + home("me") + "|XDG_DATA_HOME=" + relative_data_home("you"), true},
      {"another program", "/usr/bin/sleep", "HOME=" + home("me"), false},
      {"a replaced program", std::string(kProgram) + " (deleted)", "HOME=" + home("me"), false},
  };
  int pid = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / std::to_string(pid));
    add_process(std::to_string(++pid), c.program, c.environment);
    EXPECT_EQ(another_copy_runs(folder_of("me"), root_), c.counts);
    fs::remove_all(root_ / std::to_string(pid));
  }
}

TEST_F(running_copies, this_process_and_no_process_table_count_for_nothing) {
  add_process(std::to_string(::getpid()), kProgram, "HOME=" + home("me"));
  EXPECT_FALSE(another_copy_runs(folder_of("me"), root_));
  EXPECT_FALSE(another_copy_runs(folder_of("me"), root_ / "absent"));
}

}  // namespace
