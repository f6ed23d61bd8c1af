/*
 * Follows a call through its stages: the command name is matched, the arguments are read key by
 * key, profile ids and stored names are checked, and only then does a command work on the data
 * folder. An empty optional means the name was declined; a handled call carries an ok flag and a
 * text, which is JSON on success and a plain message on refusal. After a refusal the tests look
 * for the data folder, because its absence shows that the call stopped before creating it.
 */
#include "commands/dispatch.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace tarnivo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;
using testing::folder_names;
using testing::json_quoted;

class DispatchTest : public CommandTest {};

// Near misses of real names: other case, a space or line break at either end, a missing
// underscore, an empty name. Matching therefore must not trim or fold case.
TEST_F(DispatchTest, DeclinesEveryNameButTheNineExactly) {
  const char* names[] = {"unknown", "LOAD_DATABASE", "Load_database", "load_database ", " save_database",
                         "", "loaddatabase", "plugin:dialog|open", "load_database\n"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(call(name, R"({"profileId":"p"})").has_value());
  }
  EXPECT_FALSE(fs::exists(data_dir())) << "a declined call must run nothing";
}

TEST_F(DispatchTest, NotFoundTextNamesTheCommandAsSent) {
  EXPECT_EQ(not_found_text("Load_Database"), "command Load_Database not found");
}

// Empty arguments are enough here: a call refused for a missing key still holds an answer, so the
// optional tells only whether the name was recognised.
TEST_F(DispatchTest, HandlesTheNineNames) {
  const char* names[] = {"load_database",    "save_database",     "save_attachment",
                         "read_attachment",  "delete_attachment", "list_attachments",
                         "export_attachment", "get_storage_stats", "open_in_explorer"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(call(name, "{}").has_value());
  }
}

// A bytes payload has no keys to look up, so the refusal comes at the first key a command asks
// for. That makes the order in which a command reads its arguments part of the expected text.
TEST_F(DispatchTest, ABytesPayloadIsRefusedAtEachCommandsFirstKey) {
  struct Case {
    const char* command;
    const char* first_key;
  };
  const Case cases[] = {{"load_database", "profileId"},    {"save_database", "profileId"},
                        {"save_attachment", "profileId"},  {"read_attachment", "profileId"},
                        {"delete_attachment", "profileId"}, {"list_attachments", "profileId"},
                        {"export_attachment", "profileId"}, {"get_storage_stats", "profileId"},
                        {"open_in_explorer", "path"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const auto result =
        dispatch_command(c.command, BytesArgs{{1, 2, 3}}, AppHandle{std::string(kAppIdentifier)});
    // Stops the test here if there is no answer, since the checks below dereference the optional.
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->value, "invalid args `" + std::string(c.first_key) + "` for command `" + c.command +
                                 "`: command " + c.command + " expected a value for key " + c.first_key +
                                 " but the IPC call used a bytes payload");
  }
  EXPECT_FALSE(fs::exists(data_dir()));
}

// Arguments are read in a fixed order and the first failure ends the reading. With both litigeRef
// and mimeType absent, for example, the message names litigeRef. Key names match by exact
// spelling, and a value of the wrong type is reported with its type, numbers also with their
// value.
TEST_F(DispatchTest, InvalidArgumentsNameTheFirstFailingKeyAndRunNothing) {
  // Holds the members without braces and leaves out mimeType, so that wrapping it in braces gives
  // a call whose only fault is the last missing key.
  const std::string full_save =
      R"("profileId":"p","litigeRef":"LIT-0001","eventId":"","fileName":"a.txt","fileDataBase64":"Zm9v")";
  struct Case {
    const char* name;
    const char* command;
    std::string args;
    std::string error;
  };
  // In the two surrogate cases the text itself is at fault, so the message names the command's
  // first key even when the bad escape stands in dataJson. The column is the one just after the
  // escape: in the first case the escape fills columns 16 to 21 and the message says 22.
  const Case cases[] = {
      {"load_database with an empty object", "load_database", "{}",
       "invalid args `profileId` for command `load_database`: command load_database missing required key profileId"},
      {"snake-case key", "load_database", R"({"profile_id":"p"})",
       "invalid args `profileId` for command `load_database`: command load_database missing required key profileId"},
      {"capitalised key", "get_storage_stats", R"({"ProfileId":"p"})",
       "invalid args `profileId` for command `get_storage_stats`: command get_storage_stats missing required key "
       "profileId"},
      {"dataJson as a number", "save_database", R"({"profileId":"p","dataJson":42})",
       "invalid args `dataJson` for command `save_database`: invalid type: number `42`, expected a string"},
      {"save_attachment without mimeType", "save_attachment", "{" + full_save + "}",
       "invalid args `mimeType` for command `save_attachment`: command save_attachment missing required key mimeType"},
      {"save_attachment without litigeRef and mimeType", "save_attachment",
       R"({"profileId":"p","eventId":"","fileName":"a.txt","fileDataBase64":"Zm9v"})",
       "invalid args `litigeRef` for command `save_attachment`: command save_attachment missing required key "
       "litigeRef"},
      {"eventId null", "save_attachment",
       R"({"profileId":"p","litigeRef":"L","eventId":null,"fileName":"a","fileDataBase64":"","mimeType":""})",
       "invalid args `eventId` for command `save_attachment`: invalid type: null, expected a string"},
      {"litigeRef of list_attachments as a number", "list_attachments", R"({"profileId":"p","litigeRef":7})",
       "invalid args `litigeRef` for command `list_attachments`: invalid type: number `7`, expected a string"},
      {"path as an array", "open_in_explorer", R"({"path":["/tmp"]})",
       "invalid args `path` for command `open_in_explorer`: invalid type: array, expected a string"},
      {"arguments not an object", "delete_attachment", "[]",
       "invalid args `profileId` for command `delete_attachment`: command delete_attachment missing required key "
       "profileId"},
      {"lone surrogate in the one argument", "load_database", R"({"profileId":"p\ud800"})",
       "invalid args `profileId` for command `load_database`: text is not valid Unicode: lone leading surrogate in "
       "hex escape at line 1 column 22"},
      {"lone surrogate in a later argument", "save_database", R"({"profileId":"p","dataJson":"\udc00"})",
       "invalid args `profileId` for command `save_database`: text is not valid Unicode: lone trailing surrogate in "
       "hex escape at line 1 column 36"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer result = answer(c.command, c.args);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.value, c.error);
  }
  EXPECT_FALSE(fs::exists(data_dir())) << "no folder may be created by a refused call";
}

// The surplus key holds a nested object and array, so a whole unread value has to be passed over.
// The answer "null" is a success: it is what loading gives when the profile has no saved database.
TEST_F(DispatchTest, KeysThatNoCommandReadsAreIgnored) {
  const Answer result = answer("load_database", R"({"profileId":"p","extra":{"x":[1]}})");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.value, "null");
}

TEST_F(DispatchTest, ProfileIdRefusalComesBeforeAnyFolderIsTouched) {
  const char* commands[] = {"load_database", "save_database", "list_attachments", "get_storage_stats"};
  // The last id is built with an explicit length of 3, as a plain literal would end at its NUL and
  // test only "a".
  const std::string ids[] = {"..", ".", "a/b", "a\\b", "c:", "", std::string("a\0b", 3)};
  for (const char* command : commands) {
    for (const std::string& id : ids) {
      SCOPED_TRACE(std::string(command) + " " + json_quoted(id));
      // One argument object serves all four commands because keys a command does not read are
      // ignored. The null litigeRef must get past argument reading in list_attachments, otherwise
      // the answer would be an "invalid args" text instead of the profile id refusal.
      const Answer result =
          answer(command, R"({"profileId":)" + json_quoted(id) + R"(,"dataJson":"x","litigeRef":null})");
      EXPECT_FALSE(result.ok);
      // The id comes back raw, without quoting or escaping, even when it is empty or contains a
      // NUL.
      EXPECT_EQ(result.value, "Invalid profile id: " + id);
    }
  }
  EXPECT_FALSE(fs::exists(data_dir()));
}

TEST_F(DispatchTest, StoredNameRefusalComesBeforeAnyFolderIsTouched) {
  struct Case {
    const char* command;
    std::string extra;
  };
  // Each extra supplies the arguments its command needs beyond the two common ones, so that the
  // refusal can come only from the stored name. It starts with a comma because it is appended
  // after the storedName member.
  const Case cases[] = {{"read_attachment", ""},
                        {"delete_attachment", R"(,"attachmentId":"x")"},
                        {"export_attachment", R"(,"targetPath":"/tmp/never-written")"}};
  for (const Case& c : cases) {
    // Besides path parts and separators, the index and its lock file are refused by name, so a
    // caller cannot read, delete or export them as if they were attachments.
    for (const char* name :
         {"../database.json", "", "a/b", "..", ".", "x:y", "_index.json", "_index.json.lock"}) {
      SCOPED_TRACE(std::string(c.command) + " " + name);
      const Answer result = answer(c.command, R"({"profileId":"p","storedName":)" + json_quoted(name) + c.extra + "}");
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(result.value, "Invalid stored name: " + std::string(name));
    }
  }
  EXPECT_FALSE(fs::exists(data_dir()));
  EXPECT_FALSE(fs::exists("/tmp/never-written"));
}

// The order of calls matters, as they share one data folder: the first load finds nothing, the
// save stores a text, and the second load gives that text back.
TEST_F(DispatchTest, SuccessAnswersAreCompactJson) {
  EXPECT_EQ(answer("load_database", R"({"profileId":"p"})").value, "null");
  EXPECT_EQ(answer("save_database", R"({"profileId":"p","dataJson":"{\"a\": [1, 2]}"})").value, "true");
  // The stored text returns as one JSON string, not as an object. Its inner spaces survive because
  // it is handed back as text and not written anew; compactness concerns only the answer around
  // it.
  EXPECT_EQ(answer("load_database", R"({"profileId":"p"})").value, R"("{\"a\": [1, 2]}")");
  EXPECT_EQ(answer("list_attachments", R"({"profileId":"p"})").value, "[]");
  // Nothing was ever stored under this name, yet the answer is true: deleting an absent attachment
  // counts as success.
  EXPECT_EQ(answer("delete_attachment", R"({"profileId":"p","storedName":"n","attachmentId":"i"})").value, "true");
}

}  // namespace
}  // namespace tarnivo::commands
