// Symbolic links inside the data folder never lead the store's commands to files outside it.
#include <gtest/gtest.h>

#include "commands/file_lock.h"
#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;
using testing::folder_names;
using testing::json_quoted;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// This is the C library's English text for ELOOP, and the tests compare it literally.
constexpr std::string_view kLinkRefused = "Too many levels of symbolic links";

// Gives each test a real attachment folder and, in a separate temporary folder, a file that no
// command may read, change or delete through a link.
class StoreLinksTest : public CommandTest {
 protected:
  // The member outside_ is built before this body runs, although it is declared last, so secret()
  // already has a folder to write into.
  StoreLinksTest() {
    write_bytes(secret(), "outside content");
    fs::create_directories(attachments());
  }
  fs::path secret() const { return outside_.path() / "secret.pdf"; }
  fs::path attachments() const { return data_dir() / "attachments" / "p1"; }
  // The object is left open on purpose: callers append either the closing brace or further fields
  // and then the brace.
  std::string stored_args(std::string_view stored_name) const {
    return R"({"profileId":"p1","storedName":)" + json_quoted(stored_name);
  }
  Answer save_attachment() const {
    return answer("save_attachment", R"({"profileId":"p1","litigeRef":"LIT-0001","eventId":"","fileName":"a.pdf",)"
                                     R"("fileDataBase64":"Zm9v","mimeType":"application/pdf"})");
  }

  TempFolder outside_;
};

TEST_F(StoreLinksTest, ALinkInTheAttachmentFolderIsNeitherReadNorExported) {
  // The link has the form of an ordinary stored name, so it is not the name that gets the commands
  // refused but the link itself.
  fs::create_symlink(secret(), attachments() / "LIT-0001_0a1b2c3d.pdf");
  const fs::path target = outside_.path() / "exported.pdf";

  const Answer read = answer("read_attachment", stored_args("LIT-0001_0a1b2c3d.pdf") + "}");
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.value, "Cannot read file: " + std::string(kLinkRefused));

  const Answer exported = answer("export_attachment", stored_args("LIT-0001_0a1b2c3d.pdf") +
                                                          R"(,"targetPath":)" + json_quoted(target.string()) + "}");
  EXPECT_EQ(exported.value, "Cannot copy file: " + std::string(kLinkRefused));
  // A refused export must not leave an empty or partial copy behind.
  EXPECT_FALSE(fs::exists(target));

  // Deleting takes the link away, never the file it points to.
  EXPECT_EQ(answer("delete_attachment", stored_args("LIT-0001_0a1b2c3d.pdf") + R"(,"attachmentId":"x"})").value,
            "true");
  // The check looks at the link itself; fs::exists would follow it and answer for the secret file
  // instead.
  EXPECT_FALSE(fs::is_symlink(attachments() / "LIT-0001_0a1b2c3d.pdf"));
  EXPECT_EQ(read_bytes(secret()), "outside content");
}

// Here the last folder on the path is the link, not the file, so refusing links only for the final
// file name would not be enough. Both the attachment and the database folder of the profile point
// outside.
TEST_F(StoreLinksTest, AProfileFolderThatIsALinkIsRefused) {
  // The link needs the folder's place, and the removal works because the fixture left the folder
  // empty.
  fs::remove(attachments());
  fs::create_directory_symlink(outside_.path(), attachments());
  fs::create_directories(data_dir() / "profiles");
  fs::create_directory_symlink(outside_.path(), data_dir() / "profiles" / "p1");
  struct Case {
    const char* command;
    std::string args;
    std::string error;
  };
  // The file secret.pdf really exists behind the link, so a command that followed it would succeed
  // and fail the test. Statistics and listing report the bare system text, hence their empty
  // prefix.
  const Case cases[] = {
      {"read_attachment", stored_args("secret.pdf") + "}", "Cannot read file: "},
      {"export_attachment", stored_args("secret.pdf") + R"(,"targetPath":")" + (outside_.path() / "x").string() + "\"}",
       "Cannot copy file: "},
      {"delete_attachment", stored_args("secret.pdf") + R"(,"attachmentId":"x"})", "Cannot delete file: "},
      {"get_storage_stats", R"({"profileId":"p1"})", ""},
      {"list_attachments", R"({"profileId":"p1"})", ""},
      {"save_attachment", R"({"profileId":"p1","litigeRef":"LIT-0001","eventId":"","fileName":"a.pdf",)"
                          R"("fileDataBase64":"Zm9v","mimeType":"application/pdf"})",
       "Cannot create profile dir: "},
      {"save_database", R"({"profileId":"p1","dataJson":"{}"})", "Cannot create dir: "},
      {"load_database", R"({"profileId":"p1"})", "Cannot read database: "},
  };
  // Without this file load_database would have nothing to find through the link, and the case
  // would not show that the link was refused.
  write_bytes(outside_.path() / "database.json", "{\"outside\":1}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Answer result = answer(c.command, c.args);
    EXPECT_FALSE(result.ok) << result.value;
    EXPECT_EQ(result.value, c.error + std::string(kLinkRefused));
  }
  // The exact list proves that neither the saves nor the export left an index, lock file,
  // attachment or copy in the outside folder.
  EXPECT_EQ(folder_names(outside_.path()), (std::vector<std::string>{"database.json", "secret.pdf"}));
  EXPECT_EQ(read_bytes(secret()), "outside content");
}

// The links point to a file that does not exist, because opening such a link for creation would
// make the file at its target. Even commands that only read are tried.
TEST_F(StoreLinksTest, TheStoresOwnFilesAsLinksCreateNothingWhereTheyPoint) {
  struct Case {
    const char* name;
    fs::path link;  // under the data folder, pointing to a file that does not exist
    const char* command;
    std::string args;
  };
  // Empty args select the fixture's save_attachment helper, as only a save needs the longer
  // argument text.
  const Case cases[] = {
      {"the index's lock file", "attachments/p1/_index.json.lock", "save_attachment", ""},
      {"the index", "attachments/p1/_index.json", "list_attachments", R"({"profileId":"p1"})"},
      {"the database mirror", "profiles/p1/database.json", "load_database", R"({"profileId":"p1"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = outside_.path() / "created-by-the-host";
    // The fixture made only the attachment folder, so the profile's database folder has to be
    // created before a link can be put in it.
    fs::create_directories((data_dir() / c.link).parent_path());
    fs::create_symlink(target, data_dir() / c.link);
    const Answer result = c.args.empty() ? save_attachment() : answer(c.command, c.args);
    EXPECT_FALSE(result.ok) << result.value;
    // The commands put different texts before the system's message, so only its presence is
    // checked.
    EXPECT_NE(result.value.find(kLinkRefused), std::string::npos) << result.value;
    EXPECT_FALSE(fs::exists(target));
    // This removes the link itself. If it stayed, the lock-file link would still be there when the
    // next case runs.
    fs::remove(data_dir() / c.link);
  }
}

// Covers the lock class directly, without a command around it. Both ways of locking must fail at
// once on a link, and neither may create the file it points to.
TEST_F(StoreLinksTest, ALockFileThatIsALinkIsNeitherFollowedNorCreated) {
  const fs::path target = outside_.path() / "instance.lock";
  fs::create_symlink(target, outside_.path() / "link.lock");
  const auto waiting = FileLock::exclusive(outside_.path() / "link.lock");
  EXPECT_FALSE(waiting.ok());
  const auto trying = FileLock::try_exclusive(outside_.path() / "link.lock");
  ASSERT_FALSE(trying.ok());
  EXPECT_EQ(trying.error(), kLinkRefused);
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace tarnivo::commands
