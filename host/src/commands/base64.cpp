// Base64 decoding and encoding, table-driven (and decoded sixteen characters a step where the processor
// allows) so that a 10 MB attachment costs milliseconds.
#include "base64.h"

#include <array>    // std::array
#include <bit>      // std::countr_zero, std::endian
#include <cstdint>  // std::uint8_t, std::uint32_t, std::uint64_t
#include <cstring>  // std::memcpy

#if defined(__SSE2__)
#include <emmintrin.h>  // the 16-byte check of the alphabet
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TARNIVO_BASE64_SSSE3 1
#include <tmmintrin.h>  // the decoding of sixteen characters a step, where the processor has SSSE3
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

#if defined(TARNIVO_BASE64_SSSE3)
/// Whether the processor running us has SSSE3 (any x86-64 of the last fifteen years); checked once.
bool has_ssse3() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
}

/// Decodes sixteen characters a step, twelve bytes each, while every character of the step is in the alphabet
/// ("=" is not: its steps go the careful way); gives the number of characters decoded and moves `dst` past the
/// bytes written. Compiled for SSSE3 whatever the build's target; called only where the processor has it.
[[gnu::target("ssse3")]] std::size_t decode_plain_steps(const unsigned char* in, std::size_t size, unsigned char*& dst) {
  // Each character's validity and value from its two halves, by table look-ups in a register: a character
  // is in the alphabet when the flags of its low and high halves share no bit; its value is the character
  // plus an offset chosen by its high half ("/" apart, whose half it shares with "+").
  const __m128i low_half_flags = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
                                               0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m128i high_half_flags = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10,
                                                0x10, 0x10, 0x10, 0x10, 0x10);
  const __m128i offsets = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i half = _mm_set1_epi8(0x0F);
  const __m128i slash = _mm_set1_epi8('/');
  // Four 6-bit values into 24 bits: pairs first (a * 64 + b), then the two pairs (ab * 4096 + cd).
  const __m128i pair_weights = _mm_set1_epi32(0x01400140);
  const __m128i quad_weights = _mm_set1_epi32(0x00011000);
  const __m128i big_endian = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  std::size_t at = 0;
  unsigned char* out = dst;
  for (; at + 16 <= size; at += 16) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
    const __m128i high = _mm_and_si128(_mm_srli_epi32(chars, 4), half);
    const __m128i flags = _mm_and_si128(_mm_shuffle_epi8(low_half_flags, _mm_and_si128(chars, half)),
                                        _mm_shuffle_epi8(high_half_flags, high));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(flags, _mm_setzero_si128())) != 0xFFFF) break;
    const __m128i values =
        _mm_add_epi8(chars, _mm_shuffle_epi8(offsets, _mm_add_epi8(_mm_cmpeq_epi8(chars, slash), high)));
    const __m128i bits = _mm_madd_epi16(_mm_maddubs_epi16(values, pair_weights), quad_weights);
    const __m128i bytes = _mm_shuffle_epi8(bits, big_endian);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    const int last_four = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 8));
    std::memcpy(out + 8, &last_four, 4);
    out += 12;
  }
  dst = out;
  return at;
}
#endif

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
  const auto valid_bytes = [&](std::size_t from) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    const __m128i letter = in_range(_mm_or_si128(block, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i slash_or_digit = in_range(block, '/', '9');
    const __m128i plus_or_pad =
        _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('+')), _mm_cmpeq_epi8(block, _mm_set1_epi8('=')));
    return _mm_or_si128(_mm_or_si128(letter, slash_or_digit), plus_or_pad);
  };
  // Sixty-four bytes a step with one branch, while all are valid; then sixteen to find the first bad one.
  for (; at + 64 <= text.size(); at += 64) {
    const __m128i valid = _mm_and_si128(_mm_and_si128(valid_bytes(at), valid_bytes(at + 16)),
                                        _mm_and_si128(valid_bytes(at + 32), valid_bytes(at + 48)));
    if (_mm_movemask_epi8(valid) != 0xFFFF) break;
  }
  for (; at + 16 <= text.size(); at += 16) {
    const unsigned invalid = ~static_cast<unsigned>(_mm_movemask_epi8(valid_bytes(at))) & 0xFFFFu;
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
#if defined(TARNIVO_BASE64_SSSE3)
    if (at + 16 <= size && has_ssse3()) {
      const std::size_t decoded = decode_plain_steps(in + at, size - at, dst);
      at += decoded;
      if (decoded != 0) continue;  // else a "=" or a bad byte lies within sixteen: the groups below take it
    }
#endif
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
