/*
 * Checks export_attachment, which copies a file from a profile's attachment folder to a path the
 * caller picks. The fixture puts one stored file straight into the folder, with no index, so an
 * export depends on the file alone. Each test sends the command as JSON and then looks at the disk
 * as well as the answer, because a refused export must also leave the source whole and create
 * nothing on the way.
 */
#include "commands/attachment_export.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;
using testing::json_quoted;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

class AttachmentExportTest : public CommandTest {
 protected:
  AttachmentExportTest() {
    fs::create_directories(profile_folder());
    write_bytes(profile_folder() / "LIT-0001_abcdef01.pdf", "%PDF-1.4 content");
  }
  fs::path profile_folder() const { return data_dir() / "attachments" / "p1"; }
  Answer export_to(const std::string& stored_name, const fs::path& target) const {
    return answer("export_attachment", R"({"profileId":"p1","storedName":)" + json_quoted(stored_name) +
                                           R"(,"targetPath":)" + json_quoted(target.string()) + "}");
  }
  TempFolder out_;
};

TEST_F(AttachmentExportTest, CopiesOntoTheTargetReplacingAFileThere) {
  struct Case {
    const char* name;
    std::string existing;  // content already at the target, or empty for none
  };
  // The stored content is 16 bytes long. Over the 1000-byte file, a copy that did not cut the
  // target would leave 984 old bytes at the end.
  const Case cases[] = {{"new file", ""}, {"longer file replaced", std::string(1000, 'x')}, {"shorter file", "x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = out_.path() / "copy of report.pdf";
    // The cases share one target, so the copy made by the case before has to go first, or "new
    // file" would not be tested as such.
    fs::remove(target);
    if (!c.existing.empty()) write_bytes(target, c.existing);
    const Answer result = export_to("LIT-0001_abcdef01.pdf", target);
    EXPECT_EQ(result.value, "true");
    EXPECT_EQ(read_bytes(target), "%PDF-1.4 content");
  }
}

TEST_F(AttachmentExportTest, Failures) {
  struct Case {
    const char* name;
    std::string stored_name;
    fs::path target;
    std::string error;
  };
  const Case cases[] = {
      {"stored name not in the folder", "LIT-0001_00000000.pdf", out_.path() / "x.pdf",
       "Source file not found: LIT-0001_00000000.pdf"},
      {"target folder does not exist", "LIT-0001_abcdef01.pdf", out_.path() / "missing" / "x.pdf",
       "Cannot copy file: No such file or directory"},
      {"target is a folder", "LIT-0001_abcdef01.pdf", out_.path(), "Cannot copy file: "},
      {"empty target", "LIT-0001_abcdef01.pdf", "", "Cannot copy file: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer result = export_to(c.stored_name, c.target);
    EXPECT_FALSE(result.ok);
    // Only the length of the expected text is compared. Where it ends after "Cannot copy file: ",
    // the system's own reason is left open.
    EXPECT_EQ(result.value.substr(0, c.error.size()), c.error);
  }
  EXPECT_FALSE(fs::exists(out_.path() / "missing")) << "a missing folder on the way is not created";
}

TEST_F(AttachmentExportTest, ExportingAStoredFileOntoItselfLeavesItWhole) {
  const fs::path source = profile_folder() / "LIT-0001_abcdef01.pdf";
  // Opening the target for writing would empty the source before it is read, so source and target
  // being one file has to end in an error.
  const Answer result = export_to("LIT-0001_abcdef01.pdf", source);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.value.rfind("Cannot copy file: ", 0), 0u) << result.value;
  EXPECT_EQ(read_bytes(source), "%PDF-1.4 content");
}

TEST_F(AttachmentExportTest, ATargetPathHoldingANulIsNotCutShort) {
  const fs::path cut = out_.path() / "a";
  // The count 5 covers the NUL and ".pdf". Without it the string would end at the NUL and nothing
  // would be appended.
  const std::string target = cut.string() + std::string("\0.pdf", 5);
  const Answer result = answer("export_attachment", R"({"profileId":"p1","storedName":"LIT-0001_abcdef01.pdf",)"
                                                    R"("targetPath":)" + json_quoted(target) + "}");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.value, "Cannot copy file: file name contains a NUL character");
  // A path handed on as a C string would end at the NUL and create "a" instead.
  EXPECT_FALSE(fs::exists(cut));
}

}  // namespace
}  // namespace tarnivo::commands
