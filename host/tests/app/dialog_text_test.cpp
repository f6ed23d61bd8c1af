#include "app/dialog_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using tarnivo::app::dialog_text_shown;
using tarnivo::app::DialogTextLimits;

constexpr DialogTextLimits kSmall{.characters = 10, .lines = 3};

TEST(dialog_text, short_texts_are_shown_whole_and_long_ones_cut_with_an_ellipsis) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"exactly the characters", "0123456789", "0123456789"},
      {"one character more", "0123456789A", "0123456789…"},
      // "é" is two bytes, "€" three, "🙂" four: counted as one character each and never split.
      {"accents count as characters", "éééééééééé", "éééééééééé"},
      {"cut after whole characters", "€€€€€€€€€€€", "€€€€€€€€€€…"},
      {"four-byte characters", "🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂", "🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂…"},
      {"exactly the lines", "a\nb\nc", "a\nb\nc"},
      {"one line more", "a\nb\nc\nd", "a\nb\nc…"},
      {"empty lines count", "\n\n\n\n\n", "\n\n…"},
      {"a Windows line break is one", "a\r\nb\r\nc", "a\r\nb\r\nc"},
      {"a lone carriage return breaks", "a\rb\rc\rd", "a\rb\rc…"},
      {"Unicode line and paragraph separators break", "a\u2028b\u2029c\u2028d", "a\u2028b\u2029c…"},
      // A byte that begins no character counts as one, and what follows is still read character by character.
      {"ill-formed bytes", "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff" "é", "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff…"},
      {"a truncated character at the end", "abc\xE2\x82", "abc\xE2\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dialog_text_shown(c.text, kSmall), c.expected);
  }
}

TEST(dialog_text, a_huge_text_is_cut_to_the_default_limits) {
  // What froze the window: megabytes of text, and a name made of tens of thousands of line breaks.
  const std::string shown = dialog_text_shown(std::string(8 * 1024 * 1024, 'x'));
  EXPECT_EQ(shown, std::string(DialogTextLimits{}.characters, 'x') + "…");

  std::string lines;
  for (int i = 0; i < 43690; ++i) lines += "L\n";
  const std::string shown_lines = dialog_text_shown("Supprimer « " + lines + "» ?");
  EXPECT_EQ(std::count(shown_lines.begin(), shown_lines.end(), '\n'), DialogTextLimits{}.lines - 1);
  EXPECT_TRUE(shown_lines.ends_with("L…"));
}

}  // namespace
