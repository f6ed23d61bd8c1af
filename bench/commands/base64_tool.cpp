// The command layer's base64 as a filter, to compare its throughput with coreutils' base64 on the same input
// and output: `base64_tool encode|decode < input > output`. Like coreutils it streams through a fixed
// buffer, so both sides pay the same for reading and writing and the figures compare the coding itself.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "commands/base64.h"

namespace {

constexpr std::size_t kChunk = 3 * 4 * 64 * 1024;  // a multiple of 3 (encoding) and of 4 (decoding)
constexpr std::size_t kCarry = 8;                   // room for what one round leaves to the next

/// Reads up to `size` bytes into `buffer`, fewer only at the end of the input.
std::size_t read_some(char* buffer, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t n = ::read(0, buffer + filled, size - filled);
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return filled;
}

bool write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(1, bytes.data(), bytes.size());
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int encode() {
  using namespace tarnivo::commands;
  const auto in = std::make_unique_for_overwrite<char[]>(kChunk);
  const auto out = std::make_unique_for_overwrite<char[]>(encoded_base64_size(kChunk));
  for (;;) {
    const std::size_t got = read_some(in.get(), kChunk);
    encode_base64_to(std::string_view(in.get(), got), out.get());
    if (!write_all(std::string_view(out.get(), encoded_base64_size(got)))) return 1;
    if (got < kChunk) return 0;
  }
}

int decode() {
  using namespace tarnivo::commands;
  const auto in = std::make_unique_for_overwrite<char[]>(kCarry + kChunk);
  const auto out = std::make_unique_for_overwrite<char[]>(decoded_base64_capacity(kCarry + kChunk));
  std::string stripped;
  std::size_t carried = 0;
  for (;;) {
    const std::size_t available = carried + read_some(in.get() + carried, kChunk);
    const bool last = available - carried < kChunk;
    // Keep back an unfinished UTF-8 character, which could be white space, for the next round.
    std::size_t cut = available;
    if (!last) {
      std::size_t back = cut;
      while (back > 0 && cut - back < 3 && (static_cast<unsigned char>(in[back - 1]) & 0xC0) == 0x80) --back;
      if (back > 0 && static_cast<unsigned char>(in[back - 1]) >= 0xC0) cut = back - 1;
    }
    const std::string_view text = strip_whitespace(std::string_view(in.get(), cut), stripped);
    const std::size_t whole = last ? text.size() : text.size() / 4 * 4;  // groups of four stay together
    Result<std::size_t> length = decode_base64_to(text.substr(0, whole), out.get());
    if (!length.ok()) {
      std::fprintf(stderr, "%s\n", length.error().c_str());
      return 1;
    }
    if (!write_all(std::string_view(out.get(), length.value()))) return 1;
    if (last) return 0;
    const std::string rest = std::string(text.substr(whole)) + std::string(in.get() + cut, available - cut);
    std::memcpy(in.get(), rest.data(), rest.size());
    carried = rest.size();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "encode") return encode();
  if (mode == "decode") return decode();
  std::fprintf(stderr, "usage: base64_tool encode|decode < input > output\n");
  return 2;
}
