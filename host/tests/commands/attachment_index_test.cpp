/*
 * Pins the text form of the attachment index in both directions. Records are written either as
 * compact JSON, the form of the command answers, or as the indented text of the index file, and
 * parse_index reads them back under strict rules with exact error texts. The writer's key order is
 * fixed, while the reader takes the keys in any order. Removal of records by id is checked on the
 * list in memory, apart from any file.
 */
#include "commands/attachment_index.h"

#include <gtest/gtest.h>

namespace tarnivo::commands {
namespace {

// The id is the only part that varies, so records made with different ids can be told apart while
// every other field stays equal. The quotes in the original name make the writer escape them.
AttachmentInfo sample(std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e") {
  return AttachmentInfo{std::move(id), "Rapport \"final\".PDF", "LIT-0001_0f8fad5b.PDF", 1234,
                        "application/pdf", "2024-02-29T12:34:56.123+00:00", "LIT-0001", "ev-1"};
}

// The raw string holds the backslashes as they appear in the JSON text, so a change in key order,
// escaping or spacing breaks the comparison.
const std::string kSampleObject =
    R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","original_name":"Rapport \"final\".PDF",)"
    R"("stored_name":"LIT-0001_0f8fad5b.PDF","size":1234,"mime_type":"application/pdf",)"
    R"("created_at":"2024-02-29T12:34:56.123+00:00","litige_ref":"LIT-0001","event_id":"ev-1"})";

TEST(AttachmentIndexTest, CompactJsonKeepsTheKeyOrder) {
  EXPECT_EQ(attachment_json(sample()), kSampleObject);
  EXPECT_EQ(attachment_list_json({}), "[]");
  EXPECT_EQ(attachment_list_json({sample(), sample()}), "[" + kSampleObject + "," + kSampleObject + "]");
}

TEST(AttachmentIndexTest, IndexTextIsPrettyWithTwoSpacesAndNoFinalLineBreak) {
  EXPECT_EQ(index_text({}), "[]");
  const std::string one =
      "[\n"
      "  {\n"
      "    \"id\": \"0f8fad5b-d9cb-469f-a165-70867728950e\",\n"
      "    \"original_name\": \"Rapport \\\"final\\\".PDF\",\n"
      "    \"stored_name\": \"LIT-0001_0f8fad5b.PDF\",\n"
      "    \"size\": 1234,\n"
      "    \"mime_type\": \"application/pdf\",\n"
      "    \"created_at\": \"2024-02-29T12:34:56.123+00:00\",\n"
      "    \"litige_ref\": \"LIT-0001\",\n"
      "    \"event_id\": \"ev-1\"\n"
      "  }\n"
      "]";
  EXPECT_EQ(index_text({sample()}), one);
  const std::string two = index_text({sample("a"), sample("b")});
  // Between two records the closing brace, the comma and the next opening brace follow this exact
  // layout.
  EXPECT_NE(two.find("\"event_id\": \"ev-1\"\n  },\n  {\n    \"id\": \"b\""), std::string::npos) << two;
  EXPECT_EQ(two.back(), ']');
}

TEST(AttachmentIndexTest, NonAsciiTextIsWrittenAsItIs) {
  AttachmentInfo record = sample();
  // The literal is split after \xA9 because the "c" that follows is a hex digit and would be read
  // as part of the escape.
  record.original_name = "d\xC3\xA9" "cision \xE2\x82\xAC.pdf";
  EXPECT_NE(index_text({record}).find("\"original_name\": \"d\xC3\xA9" "cision \xE2\x82\xAC.pdf\""),
            std::string::npos);
}

TEST(AttachmentIndexTest, ReadsWhatItWritesAndToleratesOrderExtrasAndTrailingWhiteSpace) {
  const std::vector<AttachmentInfo> records = {sample("a"), sample("b")};
  Result<std::vector<AttachmentInfo>> again = parse_index(index_text(records));
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value(), records);

  // Unknown keys are skipped whatever their value, and even when they repeat, as "extra" does
  // here. A known key that repeats is refused, as the duplicate key case below shows.
  const std::string reordered =
      R"( [ {"event_id":"ev-1","extra":[1,{"x":null}],"litige_ref":"LIT-0001","created_at":"2024-02-29T12:34:56.123+00:00",)"
      R"("mime_type":"application/pdf","size":1234,"stored_name":"LIT-0001_0f8fad5b.PDF","extra":2,)"
      R"("original_name":"Rapport \"final\".PDF","id":"0f8fad5b-d9cb-469f-a165-70867728950e"} ] )"
      "\n\t\r\n";
  Result<std::vector<AttachmentInfo>> read = parse_index(reordered);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), std::vector<AttachmentInfo>{sample()});

  // The size is 2^64 - 1, the largest that fits. A reader going through a double would round it to
  // 2^64. Empty strings are accepted in every text field, since only a missing key or a wrong type
  // is an error.
  Result<std::vector<AttachmentInfo>> largest =
      parse_index(R"([{"id":"","original_name":"","stored_name":"","size":18446744073709551615,)"
                  R"("mime_type":"","created_at":"","litige_ref":"","event_id":""}])");
  ASSERT_TRUE(largest.ok()) << largest.error();
  EXPECT_EQ(largest.value()[0].size, 18446744073709551615u);
}

TEST(AttachmentIndexTest, RefusesIndexesThatBreakTheRules) {
  // Columns count from 1. This head is 49 characters long and "size": takes 7 more, so a bad size
  // value is reported at column 57. With "size":1, in between, the second "id" begins at column
  // 59.
  const std::string head = R"([{"id":"i","original_name":"o","stored_name":"s",)";
  // The tail has 66 characters, so head and tail together make 115 and the record's closing brace
  // stands at column 114. That is where a missing size is reported, because only the end of the
  // record shows that the key is absent.
  const std::string tail = R"("mime_type":"m","created_at":"c","litige_ref":"l","event_id":"e"}])";
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // Errors come in reading order. In [{"id":5}] the wrong type at column 8 is reported, although
  // seven other keys are missing too. Sizes must be written as plain digits, so 1.0 and 1e3 are
  // refused even though their values are whole.
  const Case cases[] = {
      {"not JSON", "not json", "expected value at line 1 column 1"},
      {"empty file", "", "EOF while parsing a value at line 1 column 1"},
      {"an object instead of an array", "{}",
       "invalid type: object, expected an array of attachment records at line 1 column 1"},
      {"null instead of an array", "null",
       "invalid type: null, expected an array of attachment records at line 1 column 1"},
      {"an element that is not an object", "[\n  \"x\"\n]",
       "invalid type: string, expected an attachment record at line 2 column 3"},
      {"missing key", head + tail, "missing field `size` at line 1 column 114"},
      {"empty record", "[{}]", "missing field `id` at line 1 column 3"},
      {"duplicate key", head + R"("size":1,"id":"again",)" + tail.substr(0, tail.size()),
       "duplicate field `id` at line 1 column 59"},
      {"size null", head + R"("size":null,)" + tail,
       "invalid type: null, expected a non-negative integer at line 1 column 57"},
      {"size negative", head + R"("size":-1,)" + tail,
       "invalid type: number `-1`, expected a non-negative integer at line 1 column 57"},
      {"size with a fraction", head + R"("size":1.0,)" + tail,
       "invalid type: number `1.0`, expected a non-negative integer at line 1 column 57"},
      {"size with an exponent", head + R"("size":1e3,)" + tail,
       "invalid type: number `1e3`, expected a non-negative integer at line 1 column 57"},
      {"size as text", head + R"("size":"3",)" + tail,
       "invalid type: string, expected a non-negative integer at line 1 column 57"},
      {"size beyond 64 bits", head + R"("size":18446744073709551616,)" + tail,
       "invalid type: number `18446744073709551616`, expected a non-negative integer at line 1 column 57"},
      {"text field as a number", R"([{"id":5}])", "invalid type: number `5`, expected a string at line 1 column 8"},
      {"text field null", R"([{"event_id":null}])", "invalid type: null, expected a string at line 1 column 14"},
      {"something after the array", head + R"("size":1,)" + tail + " []", "trailing characters at line 1 column 126"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::vector<AttachmentInfo>> read = parse_index(c.text);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), c.error);
  }
}

TEST(AttachmentIndexTest, RemovesEveryRecordWithTheIdAndKeepsTheOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    std::string remove;
    std::vector<std::string> left;
  };
  // Ids are compared whole, so removing "ab" keeps "abc". A list without a match, or an empty one,
  // stays as it is and is no error.
  const Case cases[] = {
      {"middle", {"a", "b", "c"}, "b", {"a", "c"}},
      {"every duplicate", {"b", "a", "b"}, "b", {"a"}},
      {"no match", {"a", "b"}, "z", {"a", "b"}},
      {"exact match only", {"abc", "ab"}, "ab", {"abc"}},
      {"empty list", {}, "a", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AttachmentInfo> records;
    for (const std::string& id : c.ids) records.push_back(sample(id));
    // The list is changed in place, so the ids left over are collected from the same vector
    // afterwards.
    remove_attachment_record(records, c.remove);
    std::vector<std::string> left;
    for (const AttachmentInfo& record : records) left.push_back(record.id);
    EXPECT_EQ(left, c.left);
  }
}

}  // namespace
}  // namespace tarnivo::commands
