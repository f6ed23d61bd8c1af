// Fuzz target: the lenient base64 decoder, its quick alphabet check and the standard encoder. Checks that the
// check stops where the decoder fails, that decoding never crashes or overruns, that it gives what the rules
// written out plainly give, that decoding in whole-group pieces gives the same bytes as decoding whole, and
// that encoding then decoding gives the bytes back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "commands/base64.h"

using namespace tarnivo::commands;

namespace {

/// The decoding rules of base64.h written out one group at a time: what the decoder must give.
std::optional<std::string> decode_by_the_rules(std::string_view text) {
  const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (const char c : text) {
    if (c != '=' && alphabet.find(c) == std::string_view::npos) return std::nullopt;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The quick check agrees with the decoder: it stops at the byte the decoder names, or finds none and the
  // text decodes.
  const std::size_t invalid = find_invalid_base64(input);
  if (invalid > size) std::abort();
  if (invalid == size ? (check_base64(input) || !decode_base64(input).ok())
                      : (!check_base64(input) || find_invalid_base64(input.substr(0, invalid)) != invalid ||
                         check_base64(input)->text != check_base64(input.substr(invalid, 1))->text)) {
    std::abort();
  }
  // The decoder gives what the rules give, for the raw input as for the stripped one below.
  const std::optional<std::string> expected = decode_by_the_rules(input);
  const Result<std::string> raw = decode_base64(input);
  if (raw.ok() != expected.has_value() || (raw.ok() && raw.value() != *expected)) std::abort();

  std::string storage;
  const std::string_view text = strip_whitespace(input, storage);
  Result<std::string> whole = decode_base64(text);
  if (!whole.ok()) {
    if (whole.error().rfind("Invalid base64 char: ", 0) != 0) std::abort();
    if (!check_base64(text)) std::abort();
    return 0;
  }
  if (whole.value().size() > decoded_base64_capacity(text.size())) std::abort();

  const std::size_t cut = text.size() / 8 * 4;
  std::string pieces(decoded_base64_capacity(text.size()) + 3, '\0');
  std::size_t length = decode_base64_to(text.substr(0, cut), pieces.data()).value();
  length += decode_base64_to(text.substr(cut), pieces.data() + length).value();
  pieces.resize(length);
  if (pieces != whole.value()) std::abort();

  Result<std::string> again = decode_base64(encode_base64(whole.value()));
  if (!again.ok() || again.value() != whole.value()) std::abort();
  return 0;
}
