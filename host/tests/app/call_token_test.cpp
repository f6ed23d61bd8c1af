/*
 * Checks that CallToken::generate gives 64 lowercase hexadecimal digits that differ between two
 * calls, and that matches accepts exactly that text.
 */
#include "app/call_token.h"

#include <gtest/gtest.h>

#include <algorithm>  // std::ranges::all_of, std::ranges::transform
#include <cctype>     // std::toupper
#include <string>

namespace {

using tarnivo::app::CallToken;

TEST(call_token, is_fresh_for_each_run_and_unguessable) {
  const auto first = CallToken::generate();
  const auto second = CallToken::generate();
  EXPECT_NE(first.text(), second.text());
  EXPECT_EQ(first.text().size(), 64u);
  EXPECT_TRUE(std::ranges::all_of(first.text(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
      << first.text();
}

TEST(call_token, matches_itself_alone) {
  const auto token = CallToken::generate();
  const std::string& text = token.text();
  std::string last_changed = text;
  // Swaps one digit for another valid one: '0' becomes '1' and anything else becomes '0', so the
  // copy is sure to differ while its length and alphabet stay right.
  last_changed.back() = last_changed.back() == '0' ? '1' : '0';
  std::string first_changed = text;
  first_changed.front() = first_changed.front() == '0' ? '1' : '0';
  std::string upper = text;
  std::ranges::transform(upper, upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  // The near misses are one character short, one too long, and longer by a zero byte, which a
  // comparison of C strings would overlook.
  const struct {
    std::string presented;
    bool matches;
  } cases[] = {
      {text, true},
      {"", false},
      {text.substr(0, 63), false},
      {text + "0", false},
      {text + std::string(1, '\0'), false},
      {last_changed, false},
      {first_changed, false},
      {CallToken::generate().text(), false},
      {upper, false},  // a token has letters: (10/16)^64 that it has none
  };
  for (const auto& [presented, matches] : cases) {
    SCOPED_TRACE(presented);
    EXPECT_EQ(token.matches(presented), matches);
  }
}

}  // namespace
