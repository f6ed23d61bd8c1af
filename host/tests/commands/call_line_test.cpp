/*
 * Follows a call from one line of JSON to one line of answer. parse_call_line turns the line into
 * a Call with a command name and either parsed arguments or decoded bytes, or refuses it with an
 * "invalid call: " text. answer_line then runs the Call and wraps the outcome as {"ok":...} or
 * {"err":...}. A refused line never becomes a Call, while a command that fails is an ordinary
 * answer.
 */
#include "commands/driver/call_line.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace tarnivo::commands::driver {
namespace {

using testing::CommandTest;

TEST(CallLineTest, DecodesCallLines) {
  struct Case {
    const char* name;
    std::string line;
    std::string command;
    std::optional<std::string> json_args;          // the args value handed to the dispatcher, as written
    // Exactly one of json_args and bytes is set in a row, and the loop picks its branch by that.
    std::optional<std::vector<std::uint8_t>> bytes;  // or the bytes payload
  };
  // "AQID" has the values 0, 16, 8, 3 and so decodes to 1, 2, 3. The spaces inside the first args
  // object must survive, because the text is handed on as written and not printed anew.
  const Case cases[] = {
      {"args object kept as written", R"({"command":"load_database","args":{ "profileId" : "x" }})", "load_database",
       R"({ "profileId" : "x" })", std::nullopt},
      {"args of another type", R"({"args":[1],"command":"c"})", "c", "[1]", std::nullopt},
      {"no args", R"({"command":"c"})", "c", "{}", std::nullopt},
      {"bytes payload", R"({"command":"c","bytes":"AQID"})", "c", std::nullopt, std::vector<std::uint8_t>{1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Call> call = parse_call_line(c.line);
    ASSERT_TRUE(call.ok()) << call.error();
    EXPECT_EQ(call.value().command, c.command);
    if (c.json_args) {
      ASSERT_TRUE(std::holds_alternative<ParsedArgs>(call.value().args));
      EXPECT_EQ(call.value().args_text(), *c.json_args);
      // A line without args reads as "{}", a text that does not occur in the line, so the pointer
      // check below cannot apply to it.
      if (c.line.find("\"args\"") != std::string::npos) {
        // Parsed in place: the arguments are read in the line itself, nothing copied.
        const std::string_view line = call.value().line->text;
        EXPECT_EQ(line, c.line);
        // Compares addresses, not contents: the arguments must begin inside the line text that the
        // Call refers to, at the offset where they stand in the line. The Call's text is the base,
        // not c.line, which may be another buffer.
        EXPECT_EQ(call.value().args_text().data(), line.data() + c.line.find(*c.json_args));
      }
    } else {
      ASSERT_TRUE(std::holds_alternative<BytesArgs>(call.value().args));
      EXPECT_EQ(std::get<BytesArgs>(call.value().args).bytes, *c.bytes);
    }
  }
}

// Both the shape of the call and its payload are checked while parsing. For "A*" the base64
// decoder's own message follows the common prefix.
TEST(CallLineTest, RefusesLinesThatAreNoCall) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"not json", "invalid call: expected value at line 1 column 1"},
      {"[]", "invalid call: a call is a JSON object"},
      {R"({"args":{}})", "invalid call: \"command\" must be a string"},
      {R"({"command":5})", "invalid call: \"command\" must be a string"},
      {R"({"command":"c","bytes":5})", "invalid call: \"bytes\" must be a base64 string"},
      {R"({"command":"c","bytes":"A*"})", "invalid call: Invalid base64 char: *"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Result<Call> call = parse_call_line(c.line);
    ASSERT_FALSE(call.ok());
    EXPECT_EQ(call.error(), c.error);
  }
}

// Adds nothing to CommandTest; it gives the tests that run commands a suite name of their own,
// apart from the plain parsing tests above.
class CallLineAnswerTest : public CommandTest {};

TEST_F(CallLineAnswerTest, AnswersLikeTheWindow) {
  const AppHandle app{std::string(kAppIdentifier)};
  struct Case {
    const char* name;
    std::string line;
    std::string answer;
  };
  // All rows parse, including those that end in "err": an unknown name, a refused profile id and
  // an unsuitable payload are found only when the command runs. Names are case-sensitive, so
  // "Load_Database" is not found. The quote in `a"b/c` is unescaped on the way in and must be
  // escaped again in the answer.
  const Case cases[] = {
      {"success", R"({"command":"load_database","args":{"profileId":"x"}})", R"({"ok":null})"},
      {"declined name", R"({"command":"Load_Database","args":{}})",
       R"({"err":")" + not_found_text("Load_Database") + R"("})"},
      {"failure text as a JSON string", R"({"command":"load_database","args":{"profileId":"a\"b/c"}})",
       R"({"err":"Invalid profile id: a\"b/c"})"},
      {"bytes payload", R"({"command":"open_in_explorer","bytes":"AAAA"})",
       R"({"err":"invalid args `path` for command `open_in_explorer`: command open_in_explorer expected a value for )"
       R"(key path but the IPC call used a bytes payload"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Call> call = parse_call_line(c.line);
    ASSERT_TRUE(call.ok());
    EXPECT_EQ(answer_line(call.value(), app), c.answer);
  }
}

}  // namespace
}  // namespace tarnivo::commands::driver
