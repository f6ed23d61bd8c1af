#include "commands/utf8.h"

#include <gtest/gtest.h>

namespace tarnivo::commands {
namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
  std::string lossy;
};

TEST(Utf8Test, ValidityAndLossyConversion) {
  const std::string fffd = "\xEF\xBF\xBD";
  const Utf8Case cases[] = {
      {"ascii", "abc", true, "abc"},
      {"two, three and four byte characters", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true,
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"lone continuation byte", "a\x80z", false, "a" + fffd + "z"},
      {"overlong slash", "\xC0\xAF", false, fffd + fffd},
      {"surrogate", "\xED\xA0\x80", false, fffd + fffd + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},
      {"truncated euro sign is one maximal subpart", "\xE2\x82z", false, fffd + "z"},
      {"latin-1 byte", "caf\xE9", false, "caf" + fffd},
      {"empty", "", true, ""},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
    EXPECT_EQ(to_utf8_lossy(c.bytes), c.lossy);
  }
}

TEST(Utf8Test, Latin1BytesBecomeTheirCharacter) {
  EXPECT_EQ(latin1_char_as_utf8('*'), "*");
  EXPECT_EQ(latin1_char_as_utf8(0xC3), "\xC3\x83");  // U+00C3
  EXPECT_EQ(latin1_char_as_utf8(0xFF), "\xC3\xBF");  // U+00FF
  EXPECT_EQ(latin1_char_as_utf8(0x80), "\xC2\x80");  // U+0080
}

}  // namespace
}  // namespace tarnivo::commands
