#include "commands/folder_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // chmod

#include "commands/json_reader.h"
#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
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

  void install_opener(int exit_status) {
    const fs::path opener = bin_.path() / kOpenerProgram;
    write_bytes(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + record().string() + "'\necho chatter\nexit " +
                            std::to_string(exit_status) + "\n");
    ::chmod(opener.c_str(), 0755);
  }
  fs::path record() const { return bin_.path() / "argument"; }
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
    EXPECT_EQ(read_bytes(record()), c.handed);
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
  EXPECT_EQ(read_bytes(record()), folder);
}

TEST_F(FolderOpenerTest, Failures) {
  struct Case {
    const char* name;
    std::optional<int> opener_status;  // none: no opener in PATH
    std::string path;
    std::string error;
    bool started;
  };
  const Case cases[] = {
      {"double quote refused before anything starts", 0, "/tmp/a\"b", "Cannot open: /tmp/a\"b", false},
      {"NUL refused before anything starts", 0, std::string("/tmp/a\0b", 8),
       "Cannot open: file name contains a NUL character", false},
      {"opener fails", 4, "/tmp/x", "Cannot open: `xdg-open` exited with status 4", true},
      {"opener missing", std::nullopt, "/tmp/x", "Cannot open: No such file or directory", false},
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
    EXPECT_EQ(fs::exists(record()), c.started);
  }
}

}  // namespace
}  // namespace tarnivo::commands
