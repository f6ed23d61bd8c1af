// JSON string literals, with a fast path for the long runs of plain characters (base64 answers).
#include "json_writer.h"

#include <array>  // std::array

#include "utf8.h"

namespace tarnivo::commands {

namespace {

// Builds JSON string literals by copying runs of plain ASCII whole, stopping only where the table
// holds false: at a quote, a backslash, a control character or a byte from 0x80 up. ASCII stops
// are escaped; the others are copied as whole UTF-8 sequences or go through the lossy conversion.
constexpr std::array<bool, 256> plain_bytes() {
  std::array<bool, 256> table{};
  for (int c = 0x20; c < 0x80; ++c) table[c] = c != '"' && c != '\\';
  return table;
}
constexpr std::array<bool, 256> kPlainByte = plain_bytes();

void append_escaped_ascii(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out.append("\\\""); return;
    case '\\': out.append("\\\\"); return;
    case '\b': out.append("\\b"); return;
    case '\f': out.append("\\f"); return;
    case '\n': out.append("\\n"); return;
    case '\r': out.append("\\r"); return;
    case '\t': out.append("\\t"); return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      out.append("\\u00");
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out.push_back('"');
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t run = at;
    while (at < text.size() && kPlainByte[static_cast<unsigned char>(text[at])]) ++at;
    out.append(text.substr(run, at - run));
    // The run may have reached the end, where text[at] would read past the view.
    if (at == text.size()) break;
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      append_escaped_ascii(out, c);
      ++at;
      continue;
    }
    const std::size_t length = utf8_sequence_length(text, at);
    if (length > 0) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      // Find the end of the ill-formed part and let the lossy conversion word it.
      std::size_t bad_end = at + 1;
      // Stops at ASCII or at the next well-formed sequence, so a quote after a broken sequence is
      // still escaped by the main loop: for C3 22, only C3 is converted.
      while (bad_end < text.size() && static_cast<unsigned char>(text[bad_end]) >= 0x80 &&
             utf8_sequence_length(text, bad_end) == 0) {
        ++bad_end;
      }
      out.append(to_utf8_lossy(text.substr(at, bad_end - at)));
      at = bad_end;
    }
  }
  out.push_back('"');
}

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

}  // namespace tarnivo::commands
