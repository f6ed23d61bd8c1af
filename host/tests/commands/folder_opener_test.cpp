#include "commands/folder_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // chmod, mkfifo
#include <sys/wait.h>  // waitpid

#include <cerrno>   // errno, ECHILD
#include <chrono>   // std::chrono_literals
#include <fstream>  // std::ofstream
#include <future>   // std::async
#include <thread>   // std::this_thread::sleep_for

#include "commands/json_reader.h"
#include "commands/private_files.h"
#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::CommandTest;
using testing::json_quoted;
using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::write_bytes;

/// PATH holds only a stand-in opener that records the argument it was given and ends with a chosen status.
class FolderOpenerTest : public CommandTest {
 protected:
  FolderOpenerTest() : path_("PATH", bin_.path().string() + ":/usr/bin:/bin") {}

  /// `before` runs in the opener before it records its argument.
  void install_opener(int exit_status, const std::string& before = "") {
    const fs::path opener = bin_.path() / kOpenerProgram;
    write_bytes(opener, "#!/bin/sh\n" + before + "printf '%s' \"$1\" > '" + record().string() + ".part'\nmv '" +
                            record().string() + ".part' '" + record().string() + "'\necho chatter\nexit " +
                            std::to_string(exit_status) + "\n");
    ::chmod(opener.c_str(), 0755);
  }
  fs::path record() const { return bin_.path() / "argument"; }
  /// What the opener recorded; the command does not wait for the opener, so this does (at most 20 s).
  std::string recorded() const {
    for (int i = 0; i < 2000 && !fs::exists(record()); ++i) std::this_thread::sleep_for(10ms);
    return fs::exists(record()) ? read_bytes(record()) : "(nothing recorded)";
  }
  Answer open(const std::string& path) const {
    return answer("open_in_explorer", R"({"path":)" + json_quoted(path) + "}");
  }

  TempFolder bin_;
  ScopedEnv path_;
};

TEST_F(FolderOpenerTest, HandsThePathOverAsOneArgumentThatIsNeverAnOption) {
  install_opener(0);
  struct Case {
    std::string path;
    std::string handed;  // what the opener receives
  };
  const Case cases[] = {
      {"/tmp/plain", "/tmp/plain"},
      {"/tmp/with space/and 'quote'", "/tmp/with space/and 'quote'"},
      {"/tmp/$(touch pwned);`id`|&>x", "/tmp/$(touch pwned);`id`|&>x"},
      {"/tmp/d\xC3\xA9" "cision", "/tmp/d\xC3\xA9" "cision"},
      {"relative/-dash-inside", "relative/-dash-inside"},
      {"https://example.org/-x", "https://example.org/-x"},
      {"", ""},
      // A leading dash would be read as an option: the same file is named from the working folder instead.
      {"-starts-with-dash", "./-starts-with-dash"},
      {"--help", "./--help"},
      {"-", "./-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    fs::remove(record());
    const Answer result = open(c.path);
    EXPECT_TRUE(result.ok) << result.value;
    EXPECT_EQ(result.value, "true");
    EXPECT_EQ(recorded(), c.handed);
  }
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(FolderOpenerTest, OpensTheAttachmentFolderThatTheStatisticsName) {
  install_opener(0);
  const Answer stats = answer("get_storage_stats", R"({"profileId":"p1"})");
  Result<JsonDocument> parsed = parse_json(stats.value);
  ASSERT_TRUE(parsed.ok());
  const std::string folder(find_member(parsed.value().root, "attachments_path")->text);
  EXPECT_EQ(open(folder).value, "true");
  EXPECT_EQ(recorded(), folder);
}

TEST_F(FolderOpenerTest, Failures) {
  struct Case {
    const char* name;
    std::optional<int> opener_status;  // none: no opener in PATH
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"double quote refused before anything starts", 0, "/tmp/a\"b", "Cannot open: /tmp/a\"b"},
      {"NUL refused before anything starts", 0, std::string("/tmp/a\0b", 8),
       "Cannot open: file name contains a NUL character"},
      {"opener missing", std::nullopt, "/tmp/x", "Cannot open: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(record());
    fs::remove(bin_.path() / kOpenerProgram);
    if (c.opener_status) install_opener(*c.opener_status);
    ScopedEnv only_bin("PATH", bin_.path().string());
    const Answer result = open(c.path);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.value, c.error);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(fs::exists(record()));
  }
}

TEST_F(FolderOpenerTest, AnOpenerThatCannotRunIsReported) {
  const fs::path opener = bin_.path() / kOpenerProgram;
  write_bytes(opener, "#!/bin/sh\n");
  ::chmod(opener.c_str(), 0644);  // not executable
  ScopedEnv only_bin("PATH", bin_.path().string());
  EXPECT_EQ(open("/tmp/x").value, "Cannot open: Permission denied");
}

// The opener hands the path to a handler, which may take its time (a dialog, a slow program): the command
// answers once the opener runs, and the opener's end is not this process's to wait for.
TEST_F(FolderOpenerTest, AnswersAtOnceWhileTheOpenerStillRunsAndLeavesNoChildBehind) {
  const fs::path gate = bin_.path() / "gate";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  install_opener(0, "read line < '" + gate.string() + "'\n");  // waits until the test opens the gate
  auto answered = std::async(std::launch::async, [&] { return open("/tmp/slow"); });
  const bool answered_while_waiting = answered.wait_for(20s) == std::future_status::ready;
  EXPECT_TRUE(answered_while_waiting);
  EXPECT_FALSE(fs::exists(record()));  // the opener is still at its gate
  {
    std::ofstream open_gate(gate);  // lets the opener go on
    open_gate << "go\n";
  }
  EXPECT_EQ(answered.get().value, "true");
  EXPECT_EQ(recorded(), "/tmp/slow");
  // Nothing left for this process to reap: the opener was never its child, the one between was reaped.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// The application runs under a private mask; the opener, and the file manager it starts, are the user's and
// get the mask the user started the application with.
TEST_F(FolderOpenerTest, TheOpenerRunsUnderTheUsersMaskNotTheApplications) {
  const mode_t before = ::umask(022);
  make_new_files_private();
  const fs::path mask_record = bin_.path() / "mask";
  install_opener(0, "umask > '" + mask_record.string() + "'\n");
  EXPECT_EQ(open("/tmp/shared").value, "true");
  EXPECT_EQ(recorded(), "/tmp/shared");
  EXPECT_EQ(read_bytes(mask_record), "0022\n");
  // The application itself keeps its private mask.
  EXPECT_EQ(::umask(before), 077);
}

}  // namespace
}  // namespace tarnivo::commands
