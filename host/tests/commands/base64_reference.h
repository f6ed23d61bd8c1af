#pragma once
// The decoding rules of commands/base64.h written out one group at a time, as plainly as possible: the reference
// that the decoder's tests and its fuzz target compare it with.

#include <algorithm>    // std::min
#include <string>       // std::string
#include <string_view>  // std::string_view

#include "commands/result.h"
#include "commands/utf8.h"

namespace tarnivo::commands {

inline Result<std::string> decode_base64_by_the_rules(std::string_view text) {
  const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (const char c : text) {
    if (c != '=' && alphabet.find(c) == std::string_view::npos) {
      return Failure{"Invalid base64 char: " + latin1_char_as_utf8(static_cast<unsigned char>(c))};
    }
  }
  std::string bytes;
  for (std::size_t group = 0; group < text.size(); group += 4) {
    const std::size_t length = std::min<std::size_t>(4, text.size() - group);
    unsigned v[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < length; ++i) {
      if (text[group + i] != '=') v[i] = static_cast<unsigned>(alphabet.find(text[group + i]));
    }
    bytes.push_back(static_cast<char>((v[0] << 2) | (v[1] >> 4)));
    if (length >= 3 && text[group + 2] != '=') bytes.push_back(static_cast<char>(((v[1] & 0x0F) << 4) | (v[2] >> 2)));
    if (length == 4 && text[group + 3] != '=') bytes.push_back(static_cast<char>(((v[2] & 0x03) << 6) | v[3]));
  }
  return bytes;
}

}  // namespace tarnivo::commands
