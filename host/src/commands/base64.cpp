// Base64 decoding and encoding, table-driven so that a 10 MB attachment costs milliseconds.
#include "base64.h"

#include <array>    // std::array
#include <cstdint>  // std::uint8_t, std::uint32_t

#include "utf8.h"

namespace tarnivo::commands {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t kPad = 0x40;      // "=": value 0, and the byte of its place is not emitted
constexpr std::uint8_t kInvalid = 0x80;  // not in the alphabet

constexpr std::array<std::uint8_t, 256> decode_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  table['='] = kPad;
  return table;
}
constexpr std::array<std::uint8_t, 256> kDecode = decode_table();

/// The fast path's tables: each character's value already shifted to its place in a group's 24 bits, and
/// bit 31 set for "=" and for bytes outside the alphabet, which the careful path handles.
constexpr std::uint32_t kCareful = 0x80000000u;
constexpr std::array<std::uint32_t, 256> shifted_table(int shift) {
  std::array<std::uint32_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const std::uint8_t value = decode_table()[c];
    table[c] = (value & (kPad | kInvalid)) ? kCareful : std::uint32_t{value} << shift;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kPlace0 = shifted_table(18), kPlace1 = shifted_table(12),
                                         kPlace2 = shifted_table(6), kPlace3 = shifted_table(0);

/// Two characters for every 12 bits, so that three bytes are encoded with two lookups.
constexpr std::array<std::array<char, 2>, 4096> pair_table() {
  std::array<std::array<char, 2>, 4096> table{};
  for (int i = 0; i < 4096; ++i) table[i] = {kAlphabet[i >> 6], kAlphabet[i & 0x3F]};
  return table;
}
constexpr std::array<std::array<char, 2>, 4096> kPairs = pair_table();

/// Marks the bytes that may begin a white-space character: the ASCII ones themselves and the lead bytes
/// of the multi-byte ones.
constexpr std::array<bool, 256> maybe_space_table() {
  std::array<bool, 256> table{};
  for (unsigned char c : {'\t', '\n', '\v', '\f', '\r', ' '}) table[c] = true;
  table[0xC2] = table[0xE1] = table[0xE2] = table[0xE3] = true;
  return table;
}
constexpr std::array<bool, 256> kMaybeSpace = maybe_space_table();

/// Length of the white-space character at text[at], or 0.
std::size_t space_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
  const unsigned char lead = byte(at);
  switch (lead) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
      return 1;
    case 0xC2:  // U+0085, U+00A0
      return byte(at + 1) == 0x85 || byte(at + 1) == 0xA0 ? 2 : 0;
    case 0xE1:  // U+1680
      return byte(at + 1) == 0x9A && byte(at + 2) == 0x80 ? 3 : 0;
    case 0xE2: {
      const unsigned char second = byte(at + 1), third = byte(at + 2);
      if (second == 0x80 && ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF)) {
        return 3;  // U+2000 to U+200A, U+2028, U+2029, U+202F
      }
      return second == 0x81 && third == 0x9F ? 3 : 0;  // U+205F
    }
    case 0xE3:  // U+3000
      return byte(at + 1) == 0x80 && byte(at + 2) == 0x80 ? 3 : 0;
    default:
      return 0;
  }
}

Failure invalid_char(unsigned char byte) { return Failure{"Invalid base64 char: " + latin1_char_as_utf8(byte)}; }

/// Decodes a group of one to four characters that holds a "=" or is short, by the rules of the header;
/// gives the place after the bytes written.
unsigned char* decode_odd_group(const unsigned char* group, std::size_t length, unsigned char* dst) {
  std::uint8_t v[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < length; ++i) v[i] = kDecode[group[i]] & 0x3F;
  *dst++ = static_cast<unsigned char>((v[0] << 2) | (v[1] >> 4));
  if (length >= 3 && group[2] != '=') *dst++ = static_cast<unsigned char>(((v[1] & 0x0F) << 4) | (v[2] >> 2));
  if (length == 4 && group[3] != '=') *dst++ = static_cast<unsigned char>(((v[2] & 0x03) << 6) | v[3]);
  return dst;
}

}  // namespace

std::string_view strip_whitespace(std::string_view text, std::string& storage) {
  std::size_t at = 0;
  while (at < text.size() && (!kMaybeSpace[static_cast<unsigned char>(text[at])] || space_length(text, at) == 0)) {
    ++at;
  }
  if (at == text.size()) return text;
  storage.reserve(text.size());
  storage.assign(text.substr(0, at));
  while (at < text.size()) {
    const std::size_t skip = kMaybeSpace[static_cast<unsigned char>(text[at])] ? space_length(text, at) : 0;
    if (skip > 0) {
      at += skip;
      continue;
    }
    const std::size_t run = at;
    do {
      ++at;
    } while (at < text.size() && !kMaybeSpace[static_cast<unsigned char>(text[at])]);
    storage.append(text.substr(run, at - run));
  }
  return storage;
}

std::optional<Failure> check_base64(std::string_view text) {
  for (const char c : text) {
    if (kDecode[static_cast<unsigned char>(c)] & kInvalid) return invalid_char(static_cast<unsigned char>(c));
  }
  return std::nullopt;
}

Result<std::size_t> decode_base64_to(std::string_view text, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  auto* dst = reinterpret_cast<unsigned char*>(out);
  std::size_t at = 0;
  for (; at + 4 <= size; at += 4) {
    const std::uint32_t bits = kPlace0[in[at]] | kPlace1[in[at + 1]] | kPlace2[in[at + 2]] | kPlace3[in[at + 3]];
    if (!(bits & kCareful)) {
      dst[0] = static_cast<unsigned char>(bits >> 16);
      dst[1] = static_cast<unsigned char>(bits >> 8);
      dst[2] = static_cast<unsigned char>(bits);
      dst += 3;
      continue;
    }
    for (std::size_t i = 0; i < 4; ++i) {
      if (kDecode[in[at + i]] & kInvalid) return invalid_char(in[at + i]);
    }
    dst = decode_odd_group(in + at, 4, dst);
  }
  if (at < size) {
    for (std::size_t i = at; i < size; ++i) {
      if (kDecode[in[i]] & kInvalid) return invalid_char(in[i]);
    }
    dst = decode_odd_group(in + at, size - at, dst);
  }
  return static_cast<std::size_t>(dst - reinterpret_cast<unsigned char*>(out));
}

Result<std::string> decode_base64(std::string_view text) {
  std::string out(decoded_base64_capacity(text.size()), '\0');
  Result<std::size_t> length = decode_base64_to(text, out.data());
  if (!length.ok()) return length.failure();
  out.resize(length.value());
  return out;
}

void encode_base64_to(std::string_view bytes, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  char* dst = out;
  std::size_t at = 0;
  for (; at + 3 <= size; at += 3) {
    const std::uint32_t bits = (std::uint32_t{in[at]} << 16) | (std::uint32_t{in[at + 1]} << 8) | in[at + 2];
    const auto& high = kPairs[bits >> 12];
    const auto& low = kPairs[bits & 0xFFF];
    dst[0] = high[0];
    dst[1] = high[1];
    dst[2] = low[0];
    dst[3] = low[1];
    dst += 4;
  }
  if (size - at == 1) {
    dst[0] = kAlphabet[in[at] >> 2];
    dst[1] = kAlphabet[(in[at] & 0x03) << 4];
    dst[2] = dst[3] = '=';
  } else if (size - at == 2) {
    dst[0] = kAlphabet[in[at] >> 2];
    dst[1] = kAlphabet[((in[at] & 0x03) << 4) | (in[at + 1] >> 4)];
    dst[2] = kAlphabet[(in[at + 1] & 0x0F) << 2];
    dst[3] = '=';
  }
}

std::string encode_base64(std::string_view bytes) {
  std::string out(encoded_base64_size(bytes.size()), '\0');
  encode_base64_to(bytes, out.data());
  return out;
}

}  // namespace tarnivo::commands
