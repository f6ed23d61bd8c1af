/*
 * Feeds ArgDecoder the forms in which a command's arguments can arrive: JSON text, with or without
 * raw texts beside it, a value parsed by the caller, and a bytes payload. Keys are then asked for
 * one after another, as a command would do. The first failure sticks, later requests do not
 * replace it, and its text names the command and the key. The exact texts are compared, so a
 * changed wording shows up here.
 */
#include "commands/call_args.h"

#include <gtest/gtest.h>

namespace tarnivo::commands {
namespace {

// Shared by many rows because arguments that are not an object get no message of their own: an
// array, a string, `{a:1}` and an empty text all read as if the key were missing.
const std::string kMissingA = "invalid args `a` for command `cmd`: command cmd missing required key a";

// Bad Unicode anywhere in the text fails at the first key asked for. In the lone-surrogate row `a`
// is a sound "1" and the fault lies in `b`, yet the message names `a`. Column 21 is the closing
// quote after the six-character escape, which starts at column 15.
TEST(CallArgsTest, DecodesRequiredKeysInOrderUntilTheFirstFailure) {
  struct Case {
    const char* name;
    std::string args;
    std::string failure;  // empty: decoding succeeds with a = "1", b = "2"
  };
  const Case cases[] = {
      {"both present", R"({"a":"1","b":"2"})", ""},
      {"extra keys ignored", R"({"extra":5,"b":"2","a":"1"})", ""},
      {"a later duplicate wins", R"({"a":"0","b":"2","a":"1"})", ""},
      {"empty object", "{}", kMissingA},
      {"array instead of object", R"(["1","2"])", kMissingA},
      {"string instead of object", R"("a")", kMissingA},
      {"text that is not JSON", "{a:1}", kMissingA},
      {"lone surrogate", R"({"a":"1","b":"\ud83d"})",
       "invalid args `a` for command `cmd`: text is not valid Unicode: lone leading surrogate in hex escape at "
       "line 1 column 21"},
      {"bytes that are not UTF-8", "{\"a\":\"1\",\"b\":\"\xFF\"}",
       "invalid args `a` for command `cmd`: text is not valid Unicode: invalid UTF-8 in string at line 1 column 15"},
      {"empty text", "", kMissingA},
      {"keys are case-sensitive", R"({"A":"1","b":"2"})", kMissingA},
      {"first failing key is named", R"({"b":5})", kMissingA},
      {"second key missing",
       R"({"a":"1"})", "invalid args `b` for command `cmd`: command cmd missing required key b"},
      {"null", R"({"a":null})", "invalid args `a` for command `cmd`: invalid type: null, expected a string"},
      {"number", R"({"a":"1","b":12.5})",
       "invalid args `b` for command `cmd`: invalid type: number `12.5`, expected a string"},
      {"boolean", R"({"a":false})",
       "invalid args `a` for command `cmd`: invalid type: boolean `false`, expected a string"},
      {"array", R"({"a":[]})", "invalid args `a` for command `cmd`: invalid type: array, expected a string"},
      {"object", R"({"a":{}})", "invalid args `a` for command `cmd`: invalid type: object, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Asks for both keys before looking at the failure, as a command may do. With "{}" both are
    // missing and the message must still name `a`. An ASSERT in this lambda leaves only the
    // lambda, so the second form is still checked after the first has failed.
    const auto check = [&](ArgDecoder& decoder) {
      const std::string_view a = decoder.required("a");
      const std::string_view b = decoder.required("b");
      if (c.failure.empty()) {
        ASSERT_FALSE(decoder.failed()) << decoder.failure().text;
        EXPECT_EQ(a, "1");
        EXPECT_EQ(b, "2");
      } else {
        ASSERT_TRUE(decoder.failed());
        EXPECT_EQ(decoder.failure().text, c.failure);
      }
    };
    const CallArgs args = JsonArgs{c.args};
    ArgDecoder from_text("cmd", args);
    check(from_text);
    // The same arguments parsed by the caller decode alike (text that does not parse never gets that far).
    if (Result<JsonDocument> parsed = parse_json(c.args); parsed.ok()) {
      SCOPED_TRACE("parsed by the caller");
      // ParsedArgs holds just a pointer to the root, so the parsed document has to stay alive
      // while the decoder is used; the scope of the if statement sees to that.
      ArgDecoder from_value("cmd", ParsedArgs{&parsed.value().root});
      check(from_value);
    }
  }
}

// A null root pointer stands for a call without arguments. The optional key is asked for first,
// because the failure of the required one would stick and hide whether the optional one had
// failed.
TEST(CallArgsTest, ParsedArgumentsThatAreAbsentReadAsAnEmptyObject) {
  ArgDecoder decoder("cmd", ParsedArgs{nullptr});
  EXPECT_FALSE(decoder.optional("o").has_value());
  EXPECT_FALSE(decoder.failed());
  decoder.required("a");
  ASSERT_TRUE(decoder.failed());
  EXPECT_EQ(decoder.failure().text, kMissingA);
}

// Null counts as absent here, whereas required() refuses it. An empty string is a real value and
// must not turn into "absent".
TEST(CallArgsTest, OptionalKeyMayBeAbsentOrNullButNotAnotherType) {
  struct Case {
    const char* name;
    std::string args;
    std::optional<std::string> value;
    std::string failure;
  };
  const Case cases[] = {
      {"absent", R"({"p":"x"})", std::nullopt, ""},
      {"null", R"({"p":"x","o":null})", std::nullopt, ""},
      {"empty string is a value", R"({"p":"x","o":""})", std::string(""), ""},
      {"string", R"({"p":"x","o":"LIT-1"})", std::string("LIT-1"), ""},
      {"number", R"({"p":"x","o":1})", std::nullopt,
       "invalid args `o` for command `cmd`: invalid type: number `1`, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CallArgs args = JsonArgs{c.args};
    ArgDecoder decoder("cmd", args);
    // Present in all rows, so it succeeds and a failure can only come from `o`.
    decoder.required("p");
    const std::optional<std::string_view> value = decoder.optional("o");
    EXPECT_EQ(decoder.failed(), !c.failure.empty());
    if (decoder.failed()) {
      EXPECT_EQ(decoder.failure().text, c.failure);
    }
    // Both an absent key and a wrong type give no value; only failed() tells them apart, so a
    // caller has to ask for it.
    EXPECT_EQ(value, c.value);
  }
}

// A raw text acts like a member written after those in the JSON, and since a later duplicate wins,
// it beats the same key there. It does not repair the JSON: with `["b"]` or an empty text beside
// it, `a` still counts as missing although a raw `a` was sent.
TEST(CallArgsTest, LongTextsSentBesideTheJsonAreMembersAfterItsOwn) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<RawTextArg> raw_texts;
    std::string a;  // empty: decoding fails at `a` with kMissingA
  };
  // A raw text may hold what JSON would have escaped: quotes, back-slashes, NUL, line breaks.
  using namespace std::string_literals;
  // The s suffix keeps the full length. A plain literal turned into a std::string would end at the
  // NUL, and the characters after it would go untested.
  const std::string awkward = "\"\\\n\0é€"s;
  const Case cases[] = {
      {"beside other keys", R"({"b":"2"})", {{"a", awkward}}, awkward},
      {"alone", "{}", {{"b", "2"}, {"a", "x"}}, "x"},
      {"wins over the same key in the JSON", R"({"a":"json","b":"2"})", {{"a", "raw"}}, "raw"},
      {"the JSON is still an object", R"(["b"])", {{"a", "x"}, {"b", "2"}}, ""},
      {"the JSON still parses", "", {{"a", "x"}, {"b", "2"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CallArgs args = JsonArgs{.text = c.text, .raw_texts = c.raw_texts};
    ArgDecoder decoder("cmd", args);
    const std::string_view a = decoder.required("a");
    if (c.a.empty()) {
      ASSERT_TRUE(decoder.failed());
      EXPECT_EQ(decoder.failure().text, kMissingA);
      // The failure has been checked, and the value tests below apply only to a successful
      // decoding.
      continue;
    }
    EXPECT_EQ(decoder.required("b"), "2");
    ASSERT_FALSE(decoder.failed()) << decoder.failure().text;
    // The view of `a` was obtained before `b` was asked for, so this also shows that a later
    // request leaves earlier views usable.
    EXPECT_EQ(a, c.a);
  }
}

// The two bytes spell "{}", which as JSON would give the plain missing-key message. The different
// text shows that a bytes payload is not read as JSON, and the name `first` shows that the second
// request changed nothing.
TEST(CallArgsTest, ABytesPayloadFailsAtTheFirstKey) {
  const CallArgs args = BytesArgs{{'{', '}'}};
  ArgDecoder decoder("cmd", args);
  decoder.required("first");
  decoder.required("second");
  ASSERT_TRUE(decoder.failed());
  EXPECT_EQ(decoder.failure().text,
            "invalid args `first` for command `cmd`: command cmd expected a value for key first but the IPC call "
            "used a bytes payload");
}

}  // namespace
}  // namespace tarnivo::commands
