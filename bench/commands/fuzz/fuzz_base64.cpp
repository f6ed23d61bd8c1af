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
#include "commands/base64_reference.h"  // host/tests

using namespace tarnivo::commands;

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
  const Result<std::string> expected = decode_base64_by_the_rules(input);
  const Result<std::string> raw = decode_base64(input);
  if (raw.ok() != expected.ok() || (raw.ok() && raw.value() != expected.value())) std::abort();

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
