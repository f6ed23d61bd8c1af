/*
 * Gives texts to json_string and compares the quoted literal byte for byte, including which
 * characters must stay unescaped.
 */
#include "commands/json_writer.h"

#include <gtest/gtest.h>

namespace tarnivo::commands {
namespace {

TEST(JsonWriterTest, EscapesWhatJsonRequiresAndNothingElse) {
  struct Case {
    const char* name;
    std::string text;
    std::string literal;
  };
  // The control-character text states its length because a C string would end at the NUL. In the
  // last case the cut sequence E2 82 becomes one replacement character, not one for each byte.
  const Case cases[] = {
      {"plain", "abc", "\"abc\""},
      {"empty", "", "\"\""},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"other control characters", std::string("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
      {"slash and delete stay", "a/b\x7f", "\"a/b\x7f\""},
      {"non-ascii stays in UTF-8", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\""},
      {"markup stays text", "<script>alert(\"gotcha\")</script>", R"("<script>alert(\"gotcha\")</script>")"},
      {"ill-formed UTF-8 becomes U+FFFD", "a\xFF" "b\xE2\x82", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json_string(c.text), c.literal);
  }
}

}  // namespace
}  // namespace tarnivo::commands
