// The command layer's base64 as a filter, to compare its throughput with coreutils' base64 on the same input
// and output: `base64_tool encode|decode < input > output`. Like coreutils it streams through a fixed
// buffer, so both sides pay the same for reading and writing and the figures compare the coding itself.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "commands/base64.h"

namespace {

constexpr std::size_t kChunk = 3 * 4 * 64 * 1024;  // a multiple of 3 (encoding) and of 4 (decoding)

/// Reads up to `size` bytes, fewer only at the end of the input.
std::size_t read_some(std::string& buffer, std::size_t size) {
  const std::size_t old = buffer.size();
  buffer.resize(old + size);
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t n = ::read(0, buffer.data() + old + filled, size - filled);
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  buffer.resize(old + filled);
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
  std::string input;
  for (;;) {
    input.clear();
    const std::size_t got = read_some(input, kChunk);
    if (got > 0 && !write_all(tarnivo::commands::encode_base64(input))) return 1;
    if (got < kChunk) return 0;
  }
}

int decode() {
  using namespace tarnivo::commands;
  std::string pending, stripped_storage;
  for (;;) {
    const bool last = read_some(pending, kChunk) < kChunk;
    // Keep back an unfinished UTF-8 character, which could be white space, for the next round.
    std::size_t cut = pending.size();
    if (!last) {
      std::size_t back = cut;
      while (back > 0 && cut - back < 3 && (static_cast<unsigned char>(pending[back - 1]) & 0xC0) == 0x80) --back;
      if (back > 0 && static_cast<unsigned char>(pending[back - 1]) >= 0xC0) cut = back - 1;
    }
    std::string_view text = strip_whitespace(std::string_view(pending).substr(0, cut), stripped_storage);
    const std::size_t whole = last ? text.size() : text.size() / 4 * 4;  // groups of four stay together
    Result<std::string> bytes = decode_base64(text.substr(0, whole));
    if (!bytes.ok()) {
      std::fprintf(stderr, "%s\n", bytes.error().c_str());
      return 1;
    }
    if (!write_all(bytes.value())) return 1;
    if (last) return 0;
    pending = std::string(text.substr(whole)) + pending.substr(cut);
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
