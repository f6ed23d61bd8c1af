/*
 * Runs the JSON parser over fixed, generated and random texts and compares what it yields with the
 * expected kind, text, offsets or exact error message. Most tests are tables of cases given to
 * parse_json. For the parser that rewrites its input, read_both_ways runs parse_json and
 * parse_json_in_place on the same text and demands the same tree or the same error, with describe
 * flattening a tree into one comparable string. Error lines and columns start at 1, and columns
 * count characters of the text as written, so an expected column is worked out from the escaped
 * form and not from the content.
 */
#include "commands/json_reader.h"

#include <gtest/gtest.h>

#include <random>  // std::mt19937


namespace tarnivo::commands {
namespace {

// Only the root value is compared. Containers are expected to have an empty text, so the object
// case proves that its nested members parse but not what they hold.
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
    // A failed ASSERT ends the whole test, not just this case, which keeps value() from being read
    // on a failed result.
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().root.kind, c.kind);
    EXPECT_EQ(parsed.value().root.text, c.value_text);
  }
}

// An unexpected character is reported at its own column, while text that ends too early is
// reported one past its last character: the two characters of an unclosed "[1" give column 3, and
// empty text gives column 1.
TEST(JsonReaderTest, RefusesMalformedDocumentsNamingLineAndColumn) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // A misspelt literal is reported where the word starts, a cut one where the text ends. A lone
  // surrogate is reported just after its escape: the quote is column 1, the six characters of the
  // escape take columns 2 to 7, hence 8. In the last case two accented letters take two columns
  // though they are four bytes, so the x stands at 7 and not at 9.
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

// Moving one special sequence through a string of otherwise plain letters makes a scan that takes
// several bytes at once meet it at each offset, including right after the opening quote and right
// before the closing one.
TEST(JsonReaderTest, FindsSpecialBytesAtEveryPlaceOfALongString) {
  constexpr const char* kControl = "control character (\\u0000-\\u001F) found while parsing a string";
  constexpr const char* kBadUtf8 = "invalid UTF-8 in string";
  struct Case {
    const char* name;
    std::string special;   // written into the string
    std::string content;   // what it reads as; empty: refused
    const char* refusal;   // the problem named when refused
  };
  // The escape is written as two characters and reads as one, so special and content differ there.
  // Delete (0x7F) is accepted because JSON bars only the control characters below 0x20 from
  // strings.
  const Case cases[] = {
      {"escape", "\\n", "\n", ""},
      {"non-ascii", "\xC3\xA9", "\xC3\xA9", ""},
      {"three-byte character", "\xE2\x82\xAC", "\xE2\x82\xAC", ""},
      {"four-byte character", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", ""},
      {"delete", "\x7f", "\x7f", ""},
      {"raw control character", "\x1f", "", kControl},
      {"raw tab", "\t", "", kControl},
      {"lead byte without its continuation", "\xC3(", "", kBadUtf8},
      {"continuation byte alone", "\x80", "", kBadUtf8},
      {"overlong two-byte form", "\xC1\xA9", "", kBadUtf8},
      {"encoded surrogate", "\xED\xA0\x80", "", kBadUtf8},
  };
  for (const Case& c : cases) {
    for (std::size_t place = 0; place <= 20; ++place) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(place));
      std::string text(1, '"');
      // Each text has twenty filler letters in all, so only the position of the special bytes
      // changes, not the number of letters around them.
      text.append(place, 'a').append(c.special).append(20 - place, 'b').push_back('"');
      Result<JsonDocument> parsed = parse_json(text);
      // Empty content doubles as the mark of a refusal, so a case that should read as an empty
      // string cannot be expressed in this table.
      if (c.content.empty()) {
        ASSERT_FALSE(parsed.ok());
        // One column for the opening quote and one because columns start at 1: with place 5 the
        // letters fill columns 2 to 6 and the special byte stands at 7.
        EXPECT_EQ(parsed.error(), std::string(c.refusal) + " at line 1 column " + std::to_string(place + 2));
      } else {
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed.value().root.text, std::string(place, 'a') + c.content + std::string(20 - place, 'b'));
      }
    }
  }
}

/// A parsed value written out in full (kinds, texts, offsets, members), so that two readings can be compared.
std::string describe(const JsonValue& value) {
  // The kind goes in as its enum number and true is marked by "!". A root number written as 12
  // therefore becomes its kind number followed by "@0-2:12".
  std::string out = std::to_string(static_cast<int>(value.kind)) + "@" + std::to_string(value.begin) + "-" +
                    std::to_string(value.end) + ":" + std::string(value.text) + (value.boolean ? "!" : "");
  // The brackets and braces around each child keep different nestings from flattening into the
  // same string. The recursion goes as deep as the tree, which the parser's depth limit bounds.
  for (const JsonValue& item : value.items) out.append("[").append(describe(item)).append("]");
  for (const JsonMember& member : value.members) {
    out.append("{").append(member.key).append("@").append(std::to_string(member.key_begin)).append("=");
    out.append(describe(member.value)).append("}");
  }
  return out;
}

/// Both readings of a text: the ordinary one and the one in place, which must agree in everything.
std::string read_both_ways(const std::string& text, int kept_depth = kJsonMaxDepth) {
  Result<JsonDocument> copied = parse_json(text, kept_depth);
  // The in-place reading may overwrite its input, so it gets its own copy. That copy must outlive
  // the describe call below, and the untouched text is still needed for the failure message.
  std::string altered = text;
  Result<JsonDocument> in_place = parse_json_in_place(altered, kept_depth);
  // The "error: " prefix keeps a refusal from ever equalling the description of a tree, which
  // starts with a number.
  const std::string first = copied.ok() ? describe(copied.value().root) : "error: " + copied.error();
  const std::string second = in_place.ok() ? describe(in_place.value().root) : "error: " + in_place.error();
  // A function that returns a value cannot use ASSERT_EQ, so a mismatch is recorded and the caller
  // carries on.
  EXPECT_EQ(first, second) << text;
  return first;
}

// Crosses each byte sequence with each surrounding and with 41 positions. The agreement of both
// readings is checked first, then the result itself, since two readings could agree on a wrong
// answer.
TEST(JsonReaderTest, ChecksUtf8AtEveryPlaceAcrossTheScannedBlocks) {
  struct Case {
    const char* name;
    std::string bytes;
    bool well_formed;
  };
  // The ill-formed cases sit at the edges of the UTF-8 ranges, such as C1 just below the lowest
  // valid lead C2, or F4 90 just above the highest code point F4 8F BF BF. The last case has its
  // lead byte directly before the closing quote only when all forty fillers come first; at other
  // places a filler follows it.
  const Case cases[] = {
      {"two-byte", "\xC3\xA9", true},
      {"two accented letters", "\xC3\xA9\xC3\xA0", true},
      {"lowest two-byte", "\xC2\x80", true},
      {"highest two-byte", "\xDF\xBF", true},
      {"three-byte", "\xE2\x80\x93", true},
      {"four-byte", "\xF0\x9F\x98\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"mixed forms", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA0", true},
      {"lead then ASCII", "\xC3(", false},
      {"lead then lead", "\xC3\xC3\xA9", false},
      {"lone continuation", "\x80", false},
      {"two continuations", "\xA9\xA9", false},
      {"overlong C0", "\xC0\xAF", false},
      {"overlong C1", "\xC1\xBF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"encoded surrogate", "\xED\xA0\x80", false},
      {"three-byte cut short", "\xE2\x82(", false},
      {"four-byte cut short", "\xF0\x9F\x98(", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"byte F5", "\xF5\x80\x80\x80", false},
      {"byte FF", "\xFF", false},
      {"lead before an escape", "\xC3\\n", false},
      {"lead before the closing quote", "\xC3", false},
  };
  // Around the special bytes: plain letters or accented ones (the block scan settles those without a
  // branch), with or without escapes before (read by the unescaping paths, the in-place one writing close
  // behind the reading or far behind it).
  struct Surrounding {
    const char* name;
    std::string before;          // written before the fillers
    std::string before_content;  // what it reads as
    // Counted in characters as written: the escape for a newline takes 2 columns although it reads
    // as one character.
    std::size_t before_columns;
    std::string filler;
  };
  std::string many_escapes;
  // Forty escaped quotes are 80 characters as written and 40 as content, so the in-place writing
  // is already 40 bytes behind the reading when the fillers start.
  for (int i = 0; i < 40; ++i) many_escapes += "\\\"";
  const Surrounding surroundings[] = {
      {"plain", "", "", 0, "a"},
      {"accented", "", "", 0, "\xC3\xA9"},
      {"after an escape", "\\n", "\n", 2, "a"},
      {"after many escapes", many_escapes, std::string(40, '"'), 80, "\xC3\xA9"},
  };
  for (const Surrounding& around : surroundings) {
    for (const Case& c : cases) {
      for (std::size_t place = 0; place <= 40; ++place) {
        SCOPED_TRACE(std::string(around.name) + ", " + c.name + " after " + std::to_string(place) + " fillers");
        std::string prefix, suffix;
        for (std::size_t i = 0; i < place; ++i) prefix += around.filler;
        for (std::size_t i = place; i < 40; ++i) suffix += around.filler;
        const std::string text = "\"" + around.before + prefix + c.bytes + suffix + "\"";
        read_both_ways(text);
        Result<JsonDocument> parsed = parse_json(text);
        if (c.well_formed) {
          ASSERT_TRUE(parsed.ok()) << parsed.error();
          EXPECT_EQ(parsed.value().root.text, around.before_content + prefix + c.bytes + suffix);
        } else {
          ASSERT_FALSE(parsed.ok());
          // The error points at the first byte of the bad sequence. After an escape with 3 fillers
          // the quote is column 1, the escape 2 and 3, the fillers 4 to 6, so the column is 2 + 2
          // + 3 = 7. An accented filler also counts as one column despite its two bytes.
          const std::size_t column = 2 + around.before_columns + place;
          EXPECT_EQ(parsed.error(), "invalid UTF-8 in string at line 1 column " + std::to_string(column));
        }
      }
    }
  }
}

TEST(JsonReaderTest, ReadsInPlaceAsItReadsACopy) {
  std::string long_escaped;  // enough escapes for every way of writing behind the reading
  // Each repetition is 11 bytes as written and 8 as content, so the writing falls 3 bytes further
  // behind each time, 180 bytes by the end.
  for (int i = 0; i < 60; ++i) long_escaped += "ab\\\"c\xC3\xA9\\\\\\n";
  const std::string long_string = "\"" + long_escaped + "\"";
  // Left without its closing quote so that the cases below can append a bad ending, or nothing at
  // all, after the long run of escapes.
  const std::string unclosed_long = std::string("[\"").append(long_escaped);
  const std::string cases[] = {
      R"({"a": "x\ny", "b\tc": ["\u00e9\u20AC\ud83d\ude00", "\/\b\f\r"], "d": "plain", "e": 12})",
      "{\"k\": " + long_string + ", \"k2\": " + long_string + "}",
      "[" + long_string + ", \"\\u0041\\u00e9\"]",
      // Failures after strings unescaped in place: the place is counted in the text as written.
      R"({"a": "x\ny\nz", "b": x})",
      R"({"a": "\u00e9\u00e9", "b": [1 2]})",
      R"({"a": "\ud83d\ude00", "b": tru})",
      "{\"a\": \"\\n\"\n, \"b\": \"\\t\",\n \"c\": }",
      "[\"\\\"\xC3\xA9\\\"\", \"\\u00e9\" \"x\"]",
      "[" + long_string + ", " + long_string + " x]",
      // Failures inside a string being unescaped.
      R"(["a\nb\"c\x"])",
      R"(["a\nb\u00e9\u12"])",
      R"(["a\nb\ud800x"])",
      "[\"a\\nb\xC3(\"]",
      "[\"a\\nb\x01\"]",
      "[\"a\\nb",
      "[\"a\\nb\\",
      unclosed_long + "\\q\"]",
      unclosed_long + "\xFF\"]",
      unclosed_long + "\x1F\"]",
      unclosed_long,
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 80));
    read_both_ways(text);
    read_both_ways(text, 0);  // strings below the kept depth are checked, not rewritten
  }
  // Random documents of escapes, accented letters, controls and quotes, well-formed or not; some long and
  // mostly well-formed, for the unescaping of many bytes at once, written far behind the reading.
  struct Piece {
    std::string written;
    std::string content;
  };
  // Each piece is complete on its own, so any sequence of them is a valid string whose content is
  // the pieces' contents joined.
  const Piece good[] = {{"\\n", "\n"}, {"\\\"", "\""}, {"\\\\", "\\"}, {"\\t", "\t"}, {"\\u00e9", "\xC3\xA9"},
                        {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"}, {"\xC3\xA9", "\xC3\xA9"},
                        {"\xC3\xA9\xC3\xA0", "\xC3\xA9\xC3\xA0"}, {"\xE2\x82\xAC", "\xE2\x82\xAC"}, {"a", "a"},
                        {"bc", "bc"}, {"abcdefghijklmnop", "abcdefghijklmnop"}, {"\\\"\\\"\\n", "\"\"\n"}};
  // Some of these break the string and others close it or start a second one. Chance can still
  // make a valid document of them, for instance when C3 is followed by 80 and forms a character.
  const std::string bad[] = {"\\ud83d", "\\x", "\xC3", "\x80", "\x1F", "\"", "\", \"", "\n", ", 1", "]"};
  // The standard fixes the output of mt19937 for a given seed, and the plain remainders below
  // avoid library-specific distributions, so each run tests the same texts and a failure can be
  // repeated.
  std::mt19937 random(21);
  for (int round = 0; round < 3000; ++round) {
    const bool long_text = round % 3 == 0;
    std::string text = "[\"", content;
    // False means only that the content is not predicted, not that the parser must refuse the
    // text. Such texts are still compared between the two readings.
    bool well_formed = true;
    // Long texts have up to 399 pieces with about one bad in 300, short ones up to 39 with about
    // one bad in 3. A count of zero is possible and gives an empty string.
    const int count = static_cast<int>(random() % (long_text ? 400 : 40));
    for (int i = 0; i < count; ++i) {
      if (random() % (long_text ? 300 : 3) != 0) {
        const Piece& piece = good[random() % std::size(good)];
        text += piece.written;
        content += piece.content;
      } else {
        text += bad[random() % std::size(bad)];
        well_formed = false;
      }
    }
    // About half of the texts stay unclosed, which covers input that ends in the middle of a
    // string.
    if (random() % 2) text += "\"]";
    else well_formed = false;
    SCOPED_TRACE(text);
    read_both_ways(text);
    if (well_formed) {
      Result<JsonDocument> parsed = parse_json(text);
      ASSERT_TRUE(parsed.ok()) << parsed.error();
      EXPECT_EQ(parsed.value().root.items.at(0).text, content);
    }
  }
}

TEST(JsonReaderTest, RefusesNestingBeyondTheLimitWithoutExhaustingTheStack) {
  // As many brackets as the limit allows must still parse, which pins the accepting side of the
  // boundary.
  const std::string at_limit = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
  EXPECT_TRUE(parse_json(at_limit).ok());
  // No bracket is closed here, so the depth error has to come before the end of the text is
  // noticed.
  const std::string too_deep(100000, '[');
  Result<JsonDocument> parsed = parse_json(too_deep);
  ASSERT_FALSE(parsed.ok());
  // The 129th open bracket is the first one refused. The number is written out, so a change of
  // kJsonMaxDepth needs a change here too.
  EXPECT_EQ(parsed.error(), "recursion limit exceeded at line 1 column 129");
}

// The parser keeps repeated keys as separate members in their order, and find_member resolves them
// by taking the last. Keys are matched with regard to letter case.
TEST(JsonReaderTest, KeepsDuplicateKeysAndFindsTheLast) {
  Result<JsonDocument> parsed = parse_json(R"({"a": 1, "b": 2, "a": "last"})");
  ASSERT_TRUE(parsed.ok());
  JsonValue& object = parsed.value().root;
  EXPECT_EQ(object.members.size(), 3u);
  ASSERT_NE(find_member(object, "a"), nullptr);
  EXPECT_EQ(find_member(object, "a")->text, "last");
  EXPECT_EQ(find_member(object, "A"), nullptr);
}

// The range of a value starts at its first character and ends one past its last, without the white
// space around it. Here args covers offsets 9 to 22, and key_begin of n is 24, the opening quote
// of the key.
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
  // A kept depth of 1 keeps the root and its direct members. The object under args is recorded
  // with its kind and range, but its own members are dropped.
  Result<JsonDocument> parsed = parse_json(text, 1);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  JsonValue& root = parsed.value().root;
  ASSERT_EQ(root.members.size(), 2u);
  EXPECT_EQ(root.members[0].value.text, "x\n");
  const JsonValue& args = root.members[1].value;
  EXPECT_EQ(args.kind, JsonKind::object);
  EXPECT_TRUE(args.members.empty());
  // The range still gives the dropped value's source with its escapes as written.
  EXPECT_EQ(text.substr(args.begin, args.end - args.begin), R"({"k": "v\u00e9", "n": [1, {"d": null}]})");

  // Values that are not kept are still fully checked: the bad escape two levels below args is
  // reported at its own column.
  Result<JsonDocument> broken = parse_json(R"({"args": {"k": [1, "\x"]}})", 1);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error(), "invalid escape at line 1 column 22");
}

// Booleans and numbers show their value, a number exactly as written, while strings and containers
// show only their type.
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
