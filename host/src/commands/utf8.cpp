// UTF-8 checks and conversions (RFC 3629 well-formedness).
#include "utf8.h"

namespace tarnivo::commands {

namespace {

/// How many bytes of a well-formed sequence start at text[at], counting only those that fit its lead byte;
/// `complete` tells whether they form a whole sequence.
struct Prefix {
  std::size_t length = 0;
  bool complete = false;
};

// Reads the lead byte unconditionally, so `at` must be less than text.size(). An incomplete result
// still carries its length, which to_utf8_lossy needs to know how much to replace at once.
Prefix well_formed_prefix(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {1, true};
  std::size_t need = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  // C0 and C1 are left out because they could only start overlong forms of ASCII; they end in the
  // last branch with stray continuation bytes and F5 to FF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {0, false};
  }
  std::size_t length = 1;
  // Stops before the first byte that doesn't fit, leaving it to be read afresh: E2 82 41 gives
  // length 2, incomplete, and so does E2 82 at the end of the text.
  while (length < need && at + length < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at + length]);
    const unsigned char min = length == 1 ? low : 0x80;
    const unsigned char max = length == 1 ? high : 0xBF;
    if (byte < min || byte > max) break;
    ++length;
  }
  return {length, length == need};
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const Prefix prefix = well_formed_prefix(text, at);
  return prefix.complete ? prefix.length : 0;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // ASCII shortcut; the general path would give the same answer.
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = utf8_sequence_length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view text) {
  std::string out;
  // Only a starting size: one bad byte becomes three, so the output can outgrow the input.
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const Prefix prefix = well_formed_prefix(text, at);
    if (prefix.complete) {
      out.append(text.substr(at, prefix.length));
      at += prefix.length;
    } else {
      out.append("\xEF\xBF\xBD");
      // A length of 0 must still advance one byte, or the loop would never end. ED A0 80 (a
      // surrogate) yields three replacements: A0 is outside ED's range, then A0 and 80 cannot
      // lead.
      at += prefix.length == 0 ? 1 : prefix.length;
    }
  }
  return out;
}

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    // The top bits go into the lead byte, then six bits into each following byte: U+20AC becomes
    // E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

std::string latin1_char_as_utf8(unsigned char byte) {
  std::string out;
  // Latin-1 values equal their code points, so widening the byte is enough: E9 becomes C3 A9.
  append_utf8(out, byte);
  return out;
}

}  // namespace tarnivo::commands
