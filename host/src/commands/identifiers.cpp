// Random identifiers over getrandom(2).
#include "identifiers.h"

#include <sys/random.h>  // getrandom

#include <cerrno>        // errno, EINTR
#include <system_error>  // std::system_error
#include <vector>        // std::vector

namespace tarnivo::commands {

namespace {

// Draws random bytes from the kernel and spells them as lower-case hexadecimal, as a UUID or a
// plain run of digits. Both forms fill a buffer through fill_random, then pass it byte by byte to
// append_hex, high digit first.
constexpr char kHexDigits[] = "0123456789abcdef";

void append_hex(std::string& out, std::uint8_t byte) {
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0x0F]);
}

}  // namespace

void fill_random(std::uint8_t* buffer, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    // One call may give fewer bytes than asked, so the next continues after those already filled.
    const ssize_t n = ::getrandom(buffer + filled, size - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::system_category(), "Cannot draw random bytes");
    }
    filled += static_cast<std::size_t>(n);
  }
}

std::string uuid_v4_text(std::array<std::uint8_t, 16> bytes) {
  // Only the high four bits change: 0xAB becomes 0x4B.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  // The top two bits become 10: 0xFF becomes 0xBF.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    append_hex(text, bytes[i]);
  }
  return text;
}

std::string new_uuid_v4() {
  std::array<std::uint8_t, 16> bytes;
  fill_random(bytes.data(), bytes.size());
  return uuid_v4_text(bytes);
}

std::string random_hex(std::size_t digits) {
  // Rounded up for odd counts: 5 digits draw 3 bytes, and resize drops the sixth digit.
  std::vector<std::uint8_t> bytes((digits + 1) / 2);
  fill_random(bytes.data(), bytes.size());
  std::string text;
  for (std::uint8_t byte : bytes) append_hex(text, byte);
  text.resize(digits);
  return text;
}

}  // namespace tarnivo::commands
