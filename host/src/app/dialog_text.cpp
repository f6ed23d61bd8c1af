/*
 * Shortens a text to a number of characters and lines in one forward pass, cutting only between
 * characters and marking a cut with an ellipsis, which comes on top of the character limit.
 */
#include "dialog_text.h"

#include "commands/utf8.h"

namespace tarnivo::app {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

// The length of the character at `at` (1 for a byte that begins none).
std::size_t character_length(std::string_view text, std::size_t at) {
  if (static_cast<unsigned char>(text[at]) < 0x80) return 1;
  const std::size_t length = commands::utf8_sequence_length(text, at);
  // Counting a malformed byte as one character keeps the scan moving forward.
  return length == 0 ? 1 : length;
}

bool ends_a_line(std::string_view text, std::size_t at, std::size_t length) {
  const std::string_view character = text.substr(at, length);
  if (character == "\r") return at + 1 == text.size() || text[at + 1] != '\n';  // "\r\n" breaks at its "\n"
  return character == "\n" || character == kLineSeparator || character == kParagraphSeparator;
}

}  // namespace

std::string dialog_text_shown(std::string_view text, DialogTextLimits limits) {
  std::size_t at = 0;
  std::size_t characters = 0;
  std::size_t line_breaks = 0;
  while (at < text.size()) {
    const std::size_t length = character_length(text, at);
    // Tested with a character still waiting, so a text of exactly the limit is returned whole.
    if (characters == limits.characters) break;
    // The break that reaches the limit is itself dropped: with 2 lines, "a\nb\nc" becomes "a\nb"
    // and the ellipsis.
    if (ends_a_line(text, at, length) && ++line_breaks == limits.lines) break;
    ++characters;
    at += length;
  }
  if (at == text.size()) return std::string(text);
  std::string shown(text.substr(0, at));
  shown += kEllipsis;
  return shown;
}

}  // namespace tarnivo::app
