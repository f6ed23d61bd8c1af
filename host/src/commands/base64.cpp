// Base64 decoding and encoding, table-driven so that a 10 MB attachment costs milliseconds.
#include "base64.h"

#include <array>    // std::array
#include <bit>      // std::countr_zero, std::endian
#include <cstdint>  // std::uint8_t, std::uint32_t, std::uint64_t
#include <cstring>  // std::memcpy

#if defined(__SSE2__)
#include <emmintrin.h>  // the 16-byte check of the alphabet
#endif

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

/// The 24 bits of a group of four characters, or kCareful set when one of them needs the careful path.
std::uint32_t group_bits(const unsigned char* group) {
  return kPlace0[group[0]] | kPlace1[group[1]] | kPlace2[group[2]] | kPlace3[group[3]];
}

/// Two characters for every 12 bits, so that three bytes are encoded with two lookups.
constexpr std::array<std::array<char, 2>, 4096> pair_table() {
  std::array<std::array<char, 2>, 4096> table{};
  for (int i = 0; i < 4096; ++i) table[i] = {kAlphabet[i >> 6], kAlphabet[i & 0x3F]};
  return table;
}
constexpr std::array<std::array<char, 2>, 4096> kPairs = pair_table();

/// Writes the two characters of a 12-bit value.
void put_pair(char* dst, std::uint32_t twelve_bits) { std::memcpy(dst, kPairs[twelve_bits].data(), 2); }

/// The eight bytes at `in` read as a big-endian number: one load and a byte swap where the compiler offers one.
std::uint64_t load_big_endian(const unsigned char* in) {
#if defined(__GNUC__)
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word;
    std::memcpy(&word, in, sizeof word);
    return __builtin_bswap64(word);
  }
#endif
  std::uint64_t word = 0;
  for (int i = 0; i < 8; ++i) word = (word << 8) | in[i];
  return word;
}

/// Writes the number as eight big-endian bytes.
void store_big_endian(unsigned char* out, std::uint64_t value) {
#if defined(__GNUC__)
  if constexpr (std::endian::native == std::endian::little) {
    value = __builtin_bswap64(value);
    std::memcpy(out, &value, sizeof value);
    return;
  }
#endif
  for (int i = 7; i >= 0; --i, value >>= 8) out[i] = static_cast<unsigned char>(value);
}

/// Writes the eight characters of the six bytes at `in`; reads eight bytes (the last two are ignored).
void encode_six_bytes(const unsigned char* in, char* dst) {
  const std::uint64_t bits = load_big_endian(in) >> 16;
  put_pair(dst, static_cast<std::uint32_t>(bits >> 36));
  put_pair(dst + 2, static_cast<std::uint32_t>(bits >> 24) & 0xFFF);
  put_pair(dst + 4, static_cast<std::uint32_t>(bits >> 12) & 0xFFF);
  put_pair(dst + 6, static_cast<std::uint32_t>(bits) & 0xFFF);
}

/// Marks the bytes that may begin a white-space character: the ASCII ones themselves and the lead bytes
/// of the multi-byte ones.
constexpr std::array<bool, 256> maybe_space_table() {
  std::array<bool, 256> table{};
  for (unsigned char c : {'\t', '\n', '\v', '\f', '\r', ' '}) table[c] = true;
  table[0xC2] = table[0xE1] = table[0xE2] = table[0xE3] = true;
  return table;
}
constexpr std::array<bool, 256> kMaybeSpace = maybe_space_table();

/// The place of the first byte at or after `from` whose table entry has a bit of `mask`, or the text's size.
/// Eight bytes are tested per step with a single branch, so that a long run without one is crossed quickly.
template <typename Entry>
std::size_t find_marked(std::string_view text, std::size_t from, const std::array<Entry, 256>& table, Entry mask) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t at = from;
  for (; at + 8 <= text.size(); at += 8) {
    const unsigned any = table[in[at]] | table[in[at + 1]] | table[in[at + 2]] | table[in[at + 3]] |
                         table[in[at + 4]] | table[in[at + 5]] | table[in[at + 6]] | table[in[at + 7]];
    if (any & mask) break;
  }
  while (at < text.size() && !(table[in[at]] & mask)) ++at;
  return at;
}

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
  std::size_t at = find_marked(text, 0, kMaybeSpace, true);
  while (at < text.size() && space_length(text, at) == 0) at = find_marked(text, at + 1, kMaybeSpace, true);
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

std::size_t find_invalid_base64(std::string_view text) {
  std::size_t at = 0;
#if defined(__SSE2__)
  // Sixteen bytes a step: each must be a letter (folded to lower case by setting bit 0x20, which maps no
  // other byte onto a lower-case letter), "/" or a digit (one range), "+" or "=". The comparisons are signed,
  // so bytes of 0x80 and above read as negative and fall in no range.
  const auto in_range = [](__m128i block, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(block, _mm_set1_epi8(static_cast<char>(high + 1))));
  };
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i letter = in_range(_mm_or_si128(block, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i slash_or_digit = in_range(block, '/', '9');
    const __m128i plus_or_pad =
        _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('+')), _mm_cmpeq_epi8(block, _mm_set1_epi8('=')));
    const __m128i valid = _mm_or_si128(_mm_or_si128(letter, slash_or_digit), plus_or_pad);
    const unsigned invalid = ~static_cast<unsigned>(_mm_movemask_epi8(valid)) & 0xFFFFu;
    if (invalid != 0) return at + static_cast<std::size_t>(std::countr_zero(invalid));
  }
#endif
  return find_marked(text, at, kDecode, kInvalid);
}

std::optional<Failure> check_base64(std::string_view text) {
  const std::size_t at = find_invalid_base64(text);
  if (at < text.size()) return invalid_char(static_cast<unsigned char>(text[at]));
  return std::nullopt;
}

Result<std::size_t> decode_base64_to(std::string_view text, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  auto* dst = reinterpret_cast<unsigned char*>(out);
  std::size_t at = 0;
  while (at + 4 <= size) {
    // Two groups at once while a third follows: their six bytes go out in one eight-byte store, whose last
    // two bytes stay within the room of the group after and are written over.
    if (at + 12 <= size) {
      const std::uint32_t first = group_bits(in + at), second = group_bits(in + at + 4);
      if (!((first | second) & kCareful)) {
        store_big_endian(dst, (std::uint64_t{first} << 40) | (std::uint64_t{second} << 16));
        dst += 6;
        at += 8;
        continue;
      }
    }
    const std::uint32_t bits = group_bits(in + at);
    if (!(bits & kCareful)) {
      dst[0] = static_cast<unsigned char>(bits >> 16);
      dst[1] = static_cast<unsigned char>(bits >> 8);
      dst[2] = static_cast<unsigned char>(bits);
      dst += 3;
      at += 4;
      continue;
    }
    for (std::size_t i = 0; i < 4; ++i) {
      if (kDecode[in[at + i]] & kInvalid) return invalid_char(in[at + i]);
    }
    dst = decode_odd_group(in + at, 4, dst);
    at += 4;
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
  // Twelve bytes (sixteen characters) a round: two 64-bit loads, eight pair lookups, no branch inside. The
  // second load reads two bytes past the twelve, so the round stops while two more remain.
  for (; at + 14 <= size; at += 12) {
    encode_six_bytes(in + at, dst);
    encode_six_bytes(in + at + 6, dst + 8);
    dst += 16;
  }
  for (; at + 3 <= size; at += 3) {
    const std::uint32_t bits = (std::uint32_t{in[at]} << 16) | (std::uint32_t{in[at + 1]} << 8) | in[at + 2];
    put_pair(dst, bits >> 12);
    put_pair(dst + 2, bits & 0xFFF);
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
