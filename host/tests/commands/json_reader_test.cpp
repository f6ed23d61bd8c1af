#include "commands/json_reader.h"

#include <gtest/gtest.h>

namespace tarnivo::commands {
namespace {

TEST(JsonReaderTest, ReadsWellFormedDocuments) {
  struct Case {
    const char* name;
    std::string text;
    JsonKind kind;
    std::string value_text;  // the string's content or the number as written
  };
  const Case cases[] = {
      {"string with escapes", R"("a\"\\\/\b\f\n\r\t")", JsonKind::string, "a\"\\/\b\f\n\r\t"},
      {"unicode escapes", R"("\u00e9\u20AC\ud83d\ude00")", JsonKind::string, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"raw UTF-8", "\"\xC3\xA9\"", JsonKind::string, "\xC3\xA9"},
      {"negative fraction with exponent", "-12.5e+3", JsonKind::number, "-12.5e+3"},
      {"zero", "0", JsonKind::number, "0"},
      {"surrounding white space", " \t\r\n\"x\" \n", JsonKind::string, "x"},
      {"null", "null", JsonKind::null, ""},
      {"object", R"({"a": [1, {"b": null}], "c": true})", JsonKind::object, ""},
      {"empty array", "[ ]", JsonKind::array, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<JsonDocument> parsed = parse_json(c.text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().root.kind, c.kind);
    EXPECT_EQ(parsed.value().root.text, c.value_text);
  }
}

TEST(JsonReaderTest, RefusesMalformedDocumentsNamingLineAndColumn) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"empty text", "", "EOF while parsing a value at line 1 column 1"},
      {"bare word", "hello", "expected value at line 1 column 1"},
      {"misspelt literal", "[nul]", "expected value at line 1 column 2"},
      {"cut literal", "[tr", "EOF while parsing a value at line 1 column 4"},
      {"trailing characters", "[] x", "trailing characters at line 1 column 4"},
      {"second line", "[\n  1,\n  ]", "trailing comma at line 3 column 3"},
      {"unclosed list", "[1", "EOF while parsing a list at line 1 column 3"},
      {"unclosed object", "{\"a\":1", "EOF while parsing an object at line 1 column 7"},
      {"unclosed string", "\"abc", "EOF while parsing a string at line 1 column 5"},
      {"missing colon", "{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"key not a string", "{a:1}", "key must be a string at line 1 column 2"},
      {"missing comma", "[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"leading zero", "01", "invalid number at line 1 column 2"},
      {"bare minus", "-", "invalid number at line 1 column 2"},
      {"fraction without digits", "1.", "invalid number at line 1 column 3"},
      {"bad escape", R"("\x")", "invalid escape at line 1 column 3"},
      {"lone leading surrogate", R"("\ud800")", "lone leading surrogate in hex escape at line 1 column 8"},
      {"lone trailing surrogate", R"("\udc00")", "lone trailing surrogate in hex escape at line 1 column 8"},
      {"raw control character", "\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"ill-formed UTF-8 in a string", "\"a\xFF\"", "invalid UTF-8 in string at line 1 column 3"},
      {"byte-order mark", "\xEF\xBB\xBF[]", "expected value at line 1 column 1"},
      {"columns count characters", "[\"\xC3\xA9\xC3\xA9\" x]", "expected `,` or `]` at line 1 column 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<JsonDocument> parsed = parse_json(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), c.error);
  }
}

TEST(JsonReaderTest, FindsSpecialBytesAtEveryPlaceOfALongString) {
  struct Case {
    const char* name;
    std::string special;   // written into the string
    std::string content;   // what it reads as; empty: refused
  };
  const Case cases[] = {
      {"escape", "\\n", "\n"},
      {"non-ascii", "\xC3\xA9", "\xC3\xA9"},
      {"delete", "\x7f", "\x7f"},
      {"raw control character", "\x1f", ""},
      {"raw tab", "\t", ""},
  };
  for (const Case& c : cases) {
    for (std::size_t place = 0; place <= 20; ++place) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(place));
      std::string text(1, '"');
      text.append(place, 'a').append(c.special).append(20 - place, 'b').push_back('"');
      Result<JsonDocument> parsed = parse_json(text);
      if (c.content.empty()) {
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                                      std::to_string(place + 2));
      } else {
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed.value().root.text, std::string(place, 'a') + c.content + std::string(20 - place, 'b'));
      }
    }
  }
}

TEST(JsonReaderTest, RefusesNestingBeyondTheLimitWithoutExhaustingTheStack) {
  const std::string at_limit = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
  EXPECT_TRUE(parse_json(at_limit).ok());
  const std::string too_deep(100000, '[');
  Result<JsonDocument> parsed = parse_json(too_deep);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), "recursion limit exceeded at line 1 column 129");
}

TEST(JsonReaderTest, KeepsDuplicateKeysAndFindsTheLast) {
  Result<JsonDocument> parsed = parse_json(R"({"a": 1, "b": 2, "a": "last"})");
  ASSERT_TRUE(parsed.ok());
  JsonValue& object = parsed.value().root;
  EXPECT_EQ(object.members.size(), 3u);
  ASSERT_NE(find_member(object, "a"), nullptr);
  EXPECT_EQ(find_member(object, "a")->text, "last");
  EXPECT_EQ(find_member(object, "A"), nullptr);
}

TEST(JsonReaderTest, RecordsWhereEachValueStands) {
  const std::string text = R"({"args": {"x": [1, 2]}, "n": 5})";
  Result<JsonDocument> parsed = parse_json(text);
  ASSERT_TRUE(parsed.ok());
  const JsonValue* args = find_member(parsed.value().root, "args");
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(text.substr(args->begin, args->end - args->begin), R"({"x": [1, 2]})");
  EXPECT_EQ(parsed.value().root.members[1].key_begin, text.find("\"n\""));
}

TEST(JsonReaderTest, ChecksButDoesNotKeepValuesBelowTheKeptDepth) {
  const std::string text = R"({"a": "x\n", "args": {"k": "v\u00e9", "n": [1, {"d": null}]}})";
  Result<JsonDocument> parsed = parse_json(text, 1);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  JsonValue& root = parsed.value().root;
  ASSERT_EQ(root.members.size(), 2u);
  EXPECT_EQ(root.members[0].value.text, "x\n");
  const JsonValue& args = root.members[1].value;
  EXPECT_EQ(args.kind, JsonKind::object);
  EXPECT_TRUE(args.members.empty());
  EXPECT_EQ(text.substr(args.begin, args.end - args.begin), R"({"k": "v\u00e9", "n": [1, {"d": null}]})");

  Result<JsonDocument> broken = parse_json(R"({"args": {"k": [1, "\x"]}})", 1);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error(), "invalid escape at line 1 column 22");
}

TEST(JsonReaderTest, DescribesTypesForMessages) {
  struct Case {
    const char* text;
    const char* description;
  };
  const Case cases[] = {{"null", "null"},           {"true", "boolean `true`"}, {"false", "boolean `false`"},
                        {"-1.5", "number `-1.5`"},  {"\"x\"", "string"},        {"[]", "array"},
                        {"{}", "object"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<JsonDocument> parsed = parse_json(c.text);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(describe_json_type(parsed.value().root), c.description);
  }
}

}  // namespace
}  // namespace tarnivo::commands
