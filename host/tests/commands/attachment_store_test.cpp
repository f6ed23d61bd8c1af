/*
 * Drives the save, list, read, delete, export and storage statistics commands by name with JSON
 * arguments, then compares their answers with what lies on disk. Each profile has a folder below
 * "attachments" holding the stored files, _index.json and its lock file. A save writes the stored
 * file before it reads and rewrites the index, so a failure at the index must take the new file
 * away again. A delete removes the file first and the record second. The tests rely on that order
 * when they damage the index, block a folder or limit the file size.
 */
#include "commands/attachment_store.h"

#include <gtest/gtest.h>

#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, _exit

#include <regex>  // std::regex

#include "commands/base64.h"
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

// The fixed 4 opens the third group and one of 8, 9, a or b opens the fourth, which is the form of
// a random version 4 UUID in lower case.
const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
// The fraction of a second may be absent or have exactly 3, 6 or 9 digits, and the offset has to
// be written as +00:00, not as Z.
const std::regex kCreatedAt(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.(\d{3}|\d{6}|\d{9}))?\+00:00)");

// Builds the command arguments and reads records back in two ways: index_records goes to the file
// on disk, while listed goes through the list command. A test can thus tell a wrong index from a
// wrong answer.
class AttachmentStoreTest : public CommandTest {
 protected:
  fs::path profile_folder(const std::string& profile = "p1") const { return data_dir() / "attachments" / profile; }
  fs::path index_file(const std::string& profile = "p1") const { return profile_folder(profile) / "_index.json"; }

  // Gives back the raw answer, so tests of failures can look at the error text. The event id and
  // MIME type are fixed, and the other values are quoted as JSON because some hold line breaks or
  // non-ASCII text.
  Answer save(std::string_view base64, std::string_view file_name = "a.txt", std::string_view litige = "LIT-0001",
              std::string_view profile = "p1") const {
    return answer("save_attachment", R"({"profileId":)" + json_quoted(profile) + R"(,"litigeRef":)" + json_quoted(litige) +
                                         R"(,"eventId":"ev-1","fileName":)" + json_quoted(file_name) +
                                         R"(,"fileDataBase64":)" + json_quoted(base64) + R"(,"mimeType":"text/plain"})");
  }
  /// Saves and gives the record of the answer, read back with the index rules.
  AttachmentInfo saved(std::string_view base64, std::string_view file_name = "a.txt",
                       std::string_view litige = "LIT-0001") const {
    const Answer result = save(base64, file_name, litige);
    EXPECT_TRUE(result.ok) << result.value;
    // The answer is a single object, and the brackets turn it into a list of one that parse_index
    // accepts. The record is therefore held to the same rules as the index file.
    Result<std::vector<AttachmentInfo>> records = parse_index("[" + result.value + "]");
    EXPECT_TRUE(records.ok()) << result.value;
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value. The failure is
    // recorded above and an empty record lets the test go on.
    return records.ok() ? records.value().at(0) : AttachmentInfo{};
  }
  std::vector<AttachmentInfo> index_records(const std::string& profile = "p1") const {
    Result<std::vector<AttachmentInfo>> records = parse_index(read_bytes(index_file(profile)));
    EXPECT_TRUE(records.ok()) << records.error();
    return records.ok() ? records.value() : std::vector<AttachmentInfo>{};
  }
  std::vector<AttachmentInfo> listed(const std::string& args) const {
    const Answer result = answer("list_attachments", args);
    EXPECT_TRUE(result.ok) << result.value;
    Result<std::vector<AttachmentInfo>> records = parse_index(result.value);
    EXPECT_TRUE(records.ok()) << result.value;
    return records.ok() ? records.value() : std::vector<AttachmentInfo>{};
  }
};

TEST_F(AttachmentStoreTest, SavingStoresTheBytesAndAppendsTheSameRecordToTheIndex) {
  const AttachmentInfo record = saved("Zm9v");
  EXPECT_TRUE(std::regex_match(record.id, kUuid)) << record.id;
  EXPECT_EQ(record.original_name, "a.txt");
  // The stored name joins the reference, the first 8 digits of the id and the extension of the
  // original name, such as LIT-0001_0f8fad5b.txt.
  EXPECT_EQ(record.stored_name, "LIT-0001_" + record.id.substr(0, 8) + ".txt");
  EXPECT_EQ(record.size, 3u);
  EXPECT_EQ(record.mime_type, "text/plain");
  EXPECT_TRUE(std::regex_match(record.created_at, kCreatedAt)) << record.created_at;
  EXPECT_EQ(record.litige_ref, "LIT-0001");
  EXPECT_EQ(record.event_id, "ev-1");
  EXPECT_EQ(read_bytes(profile_folder() / record.stored_name), "foo");
  EXPECT_EQ(index_records(), std::vector<AttachmentInfo>{record});
}

TEST_F(AttachmentStoreTest, DecodesLenientBase64IntoTheStoredFile) {
  struct Case {
    const char* name;
    std::string base64;
    std::string bytes;
  };
  // The white space case holds U+00A0, U+3000 and U+2028. A lone "Z" has the value 25, whose six
  // bits filled up with zeros make 100, the letter d. For "Zg=A" the expected text needs its
  // length of 2, since its second byte is a NUL.
  const Case cases[] = {
      {"line breaks and spaces", "Zm\r\n9 v\n", "foo"},
      {"unicode white space", "Z\xC2\xA0m9\xE3\x80\x80v\xE2\x80\xA8", "foo"},
      {"padded", "Zg==", "f"},
      {"unpadded", "Zg", "f"},
      {"single character", "Z", "d"},
      {"third '=' then a character", "Zg=A", std::string("f\0", 2)},
      {"empty content", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AttachmentInfo record = saved(c.base64);
    EXPECT_EQ(read_bytes(profile_folder() / record.stored_name), c.bytes);
    EXPECT_EQ(record.size, c.bytes.size());
  }
}

TEST_F(AttachmentStoreTest, ALargeFileIsStoredWhole) {
  // 3 MiB divides evenly into groups of three bytes and the 5 extra bytes leave two over, so the
  // encoded text ends with one padding character.
  std::string bytes(3 * 1024 * 1024 + 5, '\0');
  // The bytes vary with their position, so a block that is lost or slightly shifted changes the
  // content. A constant fill would hide that.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  const AttachmentInfo record = saved(encode_base64(bytes), "big.bin");
  EXPECT_EQ(record.size, bytes.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 3 MiB.
  EXPECT_TRUE(read_bytes(profile_folder() / record.stored_name) == bytes);
}

TEST_F(AttachmentStoreTest, ContentThatIsNotBase64WritesNothing) {
  struct Case {
    const char* name;
    std::string base64;
    std::string error;
  };
  // The error names the first byte that does not fit, taken as a code point of its own. For the e
  // acute, stored as C3 A9, that is U+00C3, which is written in UTF-8 as C3 83.
  const Case cases[] = {
      {"asterisk", "Zm9v*", "Invalid base64 char: *"},
      {"e acute names U+00C3", "Zm9v\xC3\xA9", "Invalid base64 char: \xC3\x83"},
      {"zero-width space is not white space", "Zm9v\xE2\x80\x8B", "Invalid base64 char: \xC3\xA2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer result = save(c.base64);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.value, c.error);
    // Not even the lock file is there, so the content is decoded before the index is touched.
    EXPECT_TRUE(folder_names(profile_folder()).empty()) << "no file and no index";
  }
}

TEST_F(AttachmentStoreTest, TheStoredNameTakesTheExtensionAfterTheLastDot) {
  struct Case {
    const char* file_name;
    const char* suffix;
  };
  // The extension runs from the last dot to the end and keeps its letter case. A name without a
  // dot, the empty one included, gets ".pdf", while a final dot counts as an extension of its own
  // and gives just ".".
  const Case cases[] = {{"scan", ".pdf"},          {"archive.tar.gz", ".gz"}, {"Rapport final.PDF", ".PDF"},
                        {"ends with dot.", "."},   {".hidden", ".hidden"},   {"", ".pdf"},
                        {"d\xC3\xA9" "cision.\xC3\xA9t\xC3\xA9", ".\xC3\xA9t\xC3\xA9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_name);
    const AttachmentInfo record = saved("Zm9v", c.file_name);
    EXPECT_EQ(record.stored_name, "LIT-0001_" + record.id.substr(0, 8) + c.suffix);
    EXPECT_EQ(record.original_name, c.file_name);
    EXPECT_TRUE(fs::is_regular_file(profile_folder() / record.stored_name));
  }
}

TEST_F(AttachmentStoreTest, AStoredNameThatFailsTheCheckIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* name;
    std::string litige;
    std::string file_name;
  };
  const Case cases[] = {{"reference climbing up", "../../x", "a.pdf"},
                        {"slash in the extension", "LIT-0001", "a.b/c"},
                        {"double dot in the reference", "LIT..0001", "a.pdf"},
                        {"colon in the reference", "C:", "a.pdf"}};
  // The refused name already has its 8 digits and extension, so the check sees the complete name.
  // That is how a slash coming from the file name is caught as well as one from the reference.
  const std::regex refusal(R"(Invalid stored name: .*_[0-9a-f]{8}\..*)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer result = save("Zm9v", c.file_name, c.litige);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(std::regex_match(result.value, refusal)) << result.value;
    EXPECT_EQ(result.value.rfind("Invalid stored name: " + c.litige + "_", 0), 0u) << result.value;
    EXPECT_TRUE(folder_names(profile_folder()).empty());
  }
  // A refused save still leaves the profile's folder behind, but no other entry next to it.
  EXPECT_EQ(folder_names(data_dir() / "attachments"), std::vector<std::string>{"p1"});
}

// The file system takes names of up to 255 bytes; writing through a temporary name must not shorten that.
TEST_F(AttachmentStoreTest, StoredNamesUpToTheFileSystemsLimitAreWrittenAndReadBack) {
  for (const std::size_t length : {242u, 250u, 255u}) {
    SCOPED_TRACE(length);
    // The reference, "_", 8 digits, "." and "pdf".
    const std::string reference = "LIT-" + std::string(length - 13 - 4, 'x');
    // "scan" has no dot, so ".pdf" is added. For length 250 the reference has 4 + 233 = 237
    // characters, and "_", 8 digits and ".pdf" bring the name to 250.
    const AttachmentInfo record = saved("Zm9v", "scan", reference);
    ASSERT_EQ(record.stored_name.size(), length);
    EXPECT_EQ(read_bytes(profile_folder() / record.stored_name), "foo");
    EXPECT_EQ(answer("read_attachment", R"({"profileId":"p1","storedName":)" + json_quoted(record.stored_name) + "}").value,
              "\"Zm9v\"");
  }
  // At 256 bytes the name is one over the limit, and the system's refusal comes back as the error.
  const Answer too_long = save("Zm9v", "scan", "LIT-" + std::string(256 - 13 - 4, 'x'));
  EXPECT_EQ(too_long.value, "Cannot write file: File name too long");
}

TEST_F(AttachmentStoreTest, TwoSavesOfOneFileGiveTwoRecordsAndTwoFiles) {
  const AttachmentInfo first = saved("Zm9v");
  const AttachmentInfo second = saved("Zm9v");
  EXPECT_NE(first.id, second.id);
  EXPECT_NE(first.stored_name, second.stored_name);
  // New records go to the end, so the index keeps the order of the saves.
  EXPECT_EQ(index_records(), (std::vector<AttachmentInfo>{first, second}));
  EXPECT_EQ(folder_names(profile_folder()).size(), 4u) << "two files, the index and its lock file";
}

TEST_F(AttachmentStoreTest, ListingFiltersByTheExactReference) {
  const AttachmentInfo upper = saved("Zm9v", "a.txt", "LIT-0001");
  const AttachmentInfo other = saved("Zm9v", "b.txt", "LIT-0002");
  const AttachmentInfo upper_again = saved("Zm9v", "c.txt", "LIT-0001");
  struct Case {
    const char* name;
    std::string args;
    std::vector<AttachmentInfo> records;
  };
  // A missing key and null both mean no filter. An empty string is a filter like any other and
  // matches only records whose reference is empty, of which there are none here.
  const Case cases[] = {
      {"no litigeRef key", R"({"profileId":"p1"})", {upper, other, upper_again}},
      {"litigeRef null", R"({"profileId":"p1","litigeRef":null})", {upper, other, upper_again}},
      {"one reference", R"({"profileId":"p1","litigeRef":"LIT-0001"})", {upper, upper_again}},
      {"other letter case", R"({"profileId":"p1","litigeRef":"lit-0001"})", {}},
      {"empty reference matches none", R"({"profileId":"p1","litigeRef":""})", {}},
      {"another profile", R"({"profileId":"p2"})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listed(c.args), c.records);
  }
  EXPECT_TRUE(fs::is_directory(profile_folder("p2"))) << "listing creates the profile's folder";
  EXPECT_FALSE(fs::exists(index_file("p2"))) << "but not its index";
}

TEST_F(AttachmentStoreTest, ReadingGivesTheFileBackInStandardBase64) {
  // All 256 byte values are covered, so a NUL, a line break or a byte above 127 that got lost in
  // reading or encoding would show.
  std::string every_byte;
  for (int i = 0; i < 256; ++i) every_byte.push_back(static_cast<char>(i));
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> base64;  // none: only the round trip is checked
  };
  const Case cases[] = {{"foo", "foo", "Zm9v"}, {"one byte", "f", "Zg=="}, {"empty", "", ""},
                        {"every byte", every_byte, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(profile_folder());
    // The file is written straight into the folder and has no record, so reading must find it by
    // its stored name alone.
    write_bytes(profile_folder() / "stored.bin", c.bytes);
    const Answer result = answer("read_attachment", R"({"profileId":"p1","storedName":"stored.bin"})");
    ASSERT_TRUE(result.ok) << result.value;
    Result<JsonDocument> text = parse_json(result.value);
    ASSERT_TRUE(text.ok());
    if (c.base64) {
      EXPECT_EQ(text.value().root.text, *c.base64);
    }
    // Saving the text that was read closes the circle: decoding it again has to give the bytes of
    // the first file.
    const Answer back = save(text.value().root.text);
    Result<std::vector<AttachmentInfo>> record = parse_index("[" + back.value + "]");
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(read_bytes(profile_folder() / record.value()[0].stored_name), c.bytes);
  }
}

TEST_F(AttachmentStoreTest, ReadingFailures) {
  fs::create_directories(profile_folder() / "a-folder");
  struct Case {
    const char* name;
    std::string args;
    std::string error;
  };
  // The third case names the folder made above. It exists, so the failure comes from reading it
  // and carries the system's reason instead of "File not found".
  const Case cases[] = {
      {"name not in the folder", R"({"profileId":"p1","storedName":"missing.pdf"})", "File not found: missing.pdf"},
      {"profile without a folder", R"({"profileId":"p9","storedName":"x.pdf"})", "File not found: x.pdf"},
      {"a folder is no file", R"({"profileId":"p1","storedName":"a-folder"})", "Cannot read file: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer result = answer("read_attachment", c.args);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.value, c.error);
  }
  EXPECT_FALSE(fs::exists(profile_folder("p9"))) << "reading does not create the profile's folder";
}

// The three deletes build on each other. After the first, the file of target is gone but its
// record is still listed; the second removes that record through its id; the third takes away the
// last file and record together.
TEST_F(AttachmentStoreTest, DeletingGoesByStoredNameForTheFileAndByIdForTheRecord) {
  const AttachmentInfo kept = saved("Zm9v", "a.txt");
  const AttachmentInfo target = saved("YmFy", "b.txt");
  const std::string index_before = read_bytes(index_file());

  // An id that matches no record: the file goes, the index is rewritten unchanged.
  Answer result = answer("delete_attachment", R"({"profileId":"p1","storedName":)" + json_quoted(target.stored_name) +
                                                  R"(,"attachmentId":"no-such-id"})");
  EXPECT_EQ(result.value, "true");
  EXPECT_FALSE(fs::exists(profile_folder() / target.stored_name));
  EXPECT_EQ(read_bytes(index_file()), index_before);

  // A stored name that does not exist: the matching record still goes.
  result = answer("delete_attachment", R"({"profileId":"p1","storedName":"gone.pdf","attachmentId":)" +
                                           json_quoted(target.id) + "}");
  EXPECT_EQ(result.value, "true");
  EXPECT_EQ(index_records(), std::vector<AttachmentInfo>{kept});
  EXPECT_TRUE(fs::exists(profile_folder() / kept.stored_name));

  // The last record: the index becomes "[]".
  result = answer("delete_attachment", R"({"profileId":"p1","storedName":)" + json_quoted(kept.stored_name) +
                                           R"(,"attachmentId":)" + json_quoted(kept.id) + "}");
  EXPECT_EQ(result.value, "true");
  EXPECT_EQ(read_bytes(index_file()), "[]");
  // The lock file outlives the last record. It belongs to the folder and not to any one
  // attachment.
  EXPECT_EQ(folder_names(profile_folder()), (std::vector<std::string>{"_index.json", "_index.json.lock"}));
}

TEST_F(AttachmentStoreTest, AFolderUnderTheStoredNameCannotBeDeletedAndTheIndexStays) {
  const AttachmentInfo record = saved("Zm9v");
  const std::string index_before = read_bytes(index_file());
  fs::create_directories(profile_folder() / "a-folder");
  // The id matches a real record, so an index step that ran before the file step would drop it.
  // The unchanged index shows that a failed file removal ends the command first.
  const Answer result = answer("delete_attachment", R"({"profileId":"p1","storedName":"a-folder","attachmentId":)" +
                                                        json_quoted(record.id) + "}");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.value, "Cannot delete file: Is a directory");
  EXPECT_EQ(read_bytes(index_file()), index_before);
}

TEST_F(AttachmentStoreTest, ADamagedIndexStopsSaveListAndDeleteButNotReading) {
  saved("Zm9v");
  // The index is damaged only after a good save, so a stored file is there for the read at the
  // end.
  write_bytes(index_file(), "this is not JSON");
  const std::vector<std::string> names_before = folder_names(profile_folder());
  const Answer saving = save("YmFy", "b.txt");
  EXPECT_FALSE(saving.ok);
  EXPECT_EQ(saving.value, "expected value at line 1 column 1");
  EXPECT_EQ(read_bytes(index_file()), "this is not JSON") << "the index is left as it was";
  EXPECT_EQ(folder_names(profile_folder()), names_before)
      << "the file written before the index read is removed with the failure";

  const Answer listing = answer("list_attachments", R"({"profileId":"p1"})");
  EXPECT_FALSE(listing.ok);
  EXPECT_EQ(listing.value, "expected value at line 1 column 1");
  // The file "x" does not exist, which is no error for a delete. The command goes on to the index
  // and fails there.
  const Answer deleting = answer("delete_attachment", R"({"profileId":"p1","storedName":"x","attachmentId":"y"})");
  EXPECT_EQ(deleting.value, "expected value at line 1 column 1");

  // The index can no longer give the stored name, so it is found by its prefix in the folder.
  // Reading works because it does not consult the index.
  std::string stored;
  for (const std::string& name : folder_names(profile_folder())) {
    if (name.starts_with("LIT-0001_")) stored = name;
  }
  EXPECT_TRUE(answer("read_attachment", R"({"profileId":"p1","storedName":)" + json_quoted(stored) + "}").ok);
}

TEST_F(AttachmentStoreTest, AnIndexThatIsNotUtf8IsRefusedWithTheReadersText) {
  fs::create_directories(profile_folder());
  // The byte FF cannot occur in UTF-8. The error carries no line or column, so the encoding is
  // checked ahead of the JSON.
  write_bytes(index_file(), "[\xFF]");
  const Answer listing = answer("list_attachments", R"({"profileId":"p1"})");
  EXPECT_FALSE(listing.ok);
  EXPECT_EQ(listing.value, "stream did not contain valid UTF-8");
}

TEST_F(AttachmentStoreTest, TheIndexOfOneRecordHasTwelveLinesAndNoFinalLineBreak) {
  const AttachmentInfo record = saved("Zm9v");
  const std::string text = read_bytes(index_file());
  // Two brackets, two braces and eight fields make 12 lines. As the last one has no line break, 11
  // remain.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);
  EXPECT_EQ(text, index_text({record}));
  EXPECT_EQ(text.substr(0, 8), "[\n  {\n  ");
  EXPECT_EQ(text.substr(text.size() - 6), "\n  }\n]");
}

TEST_F(AttachmentStoreTest, FolderFailuresCarryTheirTexts) {
  struct Case {
    const char* name;
    fs::path blocker;  // a file put where a folder must go
    const char* command;
    std::string prefix;
  };
  const std::string save_args =
      R"({"profileId":"p1","litigeRef":"L","eventId":"","fileName":"a","fileDataBase64":"Zm9v","mimeType":""})";
  // The same blocker gives different texts depending on the step that meets it. For a listing, a
  // file in place of the profile folder yields the bare system text, which the empty prefix marks.
  const Case cases[] = {
      {"attachments is a file, save", data_dir() / "attachments", "save_attachment", "Cannot create attachments dir: "},
      {"attachments is a file, list", data_dir() / "attachments", "list_attachments", "Cannot create attachments dir: "},
      {"attachments is a file, read", data_dir() / "attachments", "read_attachment", "Cannot create attachments dir: "},
      {"profile folder is a file, save", profile_folder(), "save_attachment", "Cannot create profile dir: "},
      {"profile folder is a file, list", profile_folder(), "list_attachments", ""},
      {"data folder is a file, stats", data_dir(), "get_storage_stats", "Cannot create attachments dir: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from nothing, or the blocker of the case before would still stand where
    // this one needs a folder.
    fs::remove_all(data_dir());
    fs::create_directories(c.blocker.parent_path());
    write_bytes(c.blocker, "blocker");
    // Save needs its full set of arguments to reach the folder step. The other commands share one
    // short text, and a key they have no use for does not stop them.
    const std::string args = std::string(c.command) == "save_attachment"
                                 ? save_args
                                 : R"({"profileId":"p1","storedName":"s"})";
    const Answer result = answer(c.command, args);
    EXPECT_FALSE(result.ok);
    if (c.prefix.empty()) {
      // The system's reason depends on which call meets the blocker first, so either text is
      // accepted.
      EXPECT_TRUE(result.value == "File exists" || result.value == "Not a directory") << result.value;
    } else {
      EXPECT_EQ(result.value.rfind(c.prefix, 0), 0u) << result.value;
      // The prefix alone is not enough; a reason has to follow it.
      EXPECT_GT(result.value.size(), c.prefix.size());
    }
  }
}

TEST_F(AttachmentStoreTest, AnIndexWriteThatFailsHalfWayLeavesTheOldIndexWhole) {
  saved("Zm9v");
  const std::string index_before = read_bytes(index_file());
  const std::vector<std::string> names_before = folder_names(profile_folder());
  Answer result;
  {
    // The index with two records needs well over 100 bytes more than the old one, so its write
    // breaks off while the small stored file still fits. The inner block ends the limit before the
    // checks run.
    FileSizeLimit limit(index_before.size() + 100);  // room for the 3-byte file, not for the longer index
    result = save("YmFy", "b.txt");
  }
  EXPECT_FALSE(result.ok);
  // A failed index write gives the bare system text, whereas a failed write of the stored file
  // begins with "Cannot write file: ". The two tests tell the steps apart by this.
  EXPECT_EQ(result.value, "File too large");
  EXPECT_EQ(read_bytes(index_file()), index_before);
  EXPECT_EQ(folder_names(profile_folder()), names_before)
      << "no temporary file left behind, and no stored file without its record";
}

// A full disk, played by the file-size limit: the new file does not fit.
TEST_F(AttachmentStoreTest, AFileThatDoesNotFitLeavesNothingBehind) {
  const AttachmentInfo first = saved("Zm9v");
  const std::string index_before = read_bytes(index_file());
  const std::vector<std::string> names_before = folder_names(profile_folder());
  Answer result;
  {
    // The decoded file has 200 KiB and the limit is 64 KiB, so the write fails after part of the
    // content could already be on disk.
    FileSizeLimit limit(64 * 1024);
    result = save(encode_base64(std::string(200 * 1024, 'x')), "big.pdf");
  }
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.value, "Cannot write file: File too large");
  EXPECT_EQ(folder_names(profile_folder()), names_before) << "no partial file, under any name";
  EXPECT_EQ(read_bytes(index_file()), index_before);
  EXPECT_EQ(listed(R"({"profileId":"p1"})"), std::vector<AttachmentInfo>{first});
}

TEST_F(AttachmentStoreTest, TheStoresOwnFilesAreNeverAttachments) {
  const AttachmentInfo record = saved("Zm9v");
  const std::string index_before = read_bytes(index_file());
  // A leftover of an interrupted write has a name of this form, with a leading dot and ".tmp-"
  // before the digits.
  const std::string temporary = ".database.json.tmp-0a1b2c3d";
  write_bytes(profile_folder() / temporary, "half-written");
  const std::vector<std::string> names_before = folder_names(profile_folder());
  struct Case {
    const char* command;
    std::string extra;  // the arguments after profileId and storedName
  };
  const fs::path target = home() / "exported";
  // The delete case passes the id of a real record. If the name were checked only after the index
  // step, the refusal would come too late and the record would be lost.
  const Case cases[] = {{"delete_attachment", R"(,"attachmentId":)" + json_quoted(record.id)},
                        {"read_attachment", ""},
                        {"export_attachment", R"(,"targetPath":)" + json_quoted(target.string())}};
  for (const Case& c : cases) {
    for (const std::string name : {"_index.json", "_index.json.lock", temporary.c_str()}) {
      SCOPED_TRACE(std::string(c.command) + " " + name);
      const Answer result =
          answer(c.command, R"({"profileId":"p1","storedName":)" + json_quoted(name) + c.extra + "}");
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(result.value, "Invalid stored name: " + name);
    }
  }
  EXPECT_EQ(read_bytes(index_file()), index_before) << "every record is kept";
  EXPECT_EQ(folder_names(profile_folder()), names_before);
  // The export must be refused before it opens its target, or an empty file would be left there.
  EXPECT_FALSE(fs::exists(target));
}

// Two processes of the host (two windows, or the host and a tool) saving into one profile at the same time.
TEST_F(AttachmentStoreTest, ConcurrentWritersInTwoProcessesLoseNoRecord) {
  constexpr int kWriters = 2;
  constexpr int kSavesEach = 60;
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not run on into the waiting part below, so it ends here with _exit, which
    // also skips the exit handlers copied from the parent. A failed expectation in the child would
    // stay in its own memory, so failures are counted and passed on through the exit status.
    if (child == 0) {
      int failures = 0;
      for (int i = 0; i < kSavesEach; ++i) {
        const std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i) + ".txt";
        // An empty result means that no answer came, and it counts as a failure just like an
        // answer that is not ok.
        const std::optional<Answer> result =
            call("save_attachment", R"({"profileId":"p1","litigeRef":"L","eventId":"","fileName":)" +
                                        json_quoted(name) + R"(,"fileDataBase64":"Zm9v","mimeType":""})");
        if (!result || !result->ok) ++failures;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    writers.push_back(child);
  }
  // Waiting starts only once all the writers are running, so their saves can overlap. The index is
  // read after the last one has ended.
  for (const pid_t child : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every save answered ok";
  }
  const std::vector<AttachmentInfo> records = index_records();
  // Two writers with 60 saves each must give 120 records. If both read the same index and then
  // wrote it in turn, the later write would drop the other's record and the count would fall
  // short.
  EXPECT_EQ(records.size(), static_cast<std::size_t>(kWriters * kSavesEach));
  for (const AttachmentInfo& record : records) {
    // The records must also point to files that exist, since a save consists of both parts.
    EXPECT_TRUE(fs::exists(profile_folder() / record.stored_name)) << record.stored_name;
  }
}

}  // namespace
}  // namespace tarnivo::commands
