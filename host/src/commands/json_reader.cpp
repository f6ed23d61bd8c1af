// A strict recursive-descent JSON reader with byte positions and a nesting limit.
#include "json_reader.h"

#include <algorithm>  // std::copy_n, std::min
#include <array>      // std::array
#include <bit>        // std::countr_zero, std::popcount
#include <cstring>    // std::memcpy, std::memmove
#include <utility>    // std::as_const, std::move
#include <vector>     // std::vector

#if defined(__SSE2__)
#include <emmintrin.h>  // the 16-byte scan of string content
#endif

#include "utf8.h"

namespace tarnivo::commands {

namespace {

/// Bytes that stand for themselves inside a string: printable ASCII other than '"' and '\'.
constexpr std::array<bool, 256> plain_string_bytes() {
  std::array<bool, 256> table{};
  for (int c = 0x20; c < 0x80; ++c) table[c] = c != '"' && c != '\\';
  return table;
}
constexpr std::array<bool, 256> kPlainStringByte = plain_string_bytes();

/// What a two-character escape ("\\n", "\\"", ...) stands for, by its second character; 0 for the rest
/// ("\\u" and the invalid ones), which the careful path reads.
constexpr std::array<char, 256> simple_escapes() {
  std::array<char, 256> table{};
  table['"'] = '"';
  table['\\'] = '\\';
  table['/'] = '/';
  table['b'] = '\b';
  table['f'] = '\f';
  table['n'] = '\n';
  table['r'] = '\r';
  table['t'] = '\t';
  return table;
}
constexpr std::array<char, 256> kSimpleEscape = simple_escapes();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// Length of a well-formed two-byte UTF-8 sequence (U+0080 to U+07FF, the accented letters) at text[at],
/// or 0 for anything else; the common case is settled here without the general check.
std::size_t two_byte_sequence_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0xC2 || lead > 0xDF || at + 1 >= text.size()) return 0;
  return (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80 ? 2 : 0;
}

/// Length of the well-formed UTF-8 sequence at text[at], or 0.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const std::size_t two = two_byte_sequence_length(text, at);
  return two != 0 ? two : utf8_sequence_length(text, at);
}

/// How many of the sixteen bytes at text[at] stand for themselves in a string, counted from the first: plain
/// ASCII and whole well-formed UTF-8 sequences, up to the first control character, '"', '\\', ill-formed
/// sequence or sequence running past the block. So a long run of text, accented or not, is crossed a block
/// at a time, each non-ASCII sequence in it being checked where it starts.
[[gnu::always_inline]] inline unsigned plain_prefix_of_block(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
  // A signed comparison: non-ASCII bytes read as negative, so "below a space" flags them with the controls.
  const auto special = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'))),
      _mm_cmplt_epi8(block, _mm_set1_epi8(0x20)))));
  if (special == 0) return 16;
  const auto non_ascii = static_cast<unsigned>(_mm_movemask_epi8(block));
  const unsigned stops = special & ~non_ascii;  // '"', '\\' and the control characters
  const unsigned limit = stops == 0 ? 16 : static_cast<unsigned>(std::countr_zero(stops));
  const unsigned before_stop = (1u << limit) - 1;
  unsigned pending = non_ascii & before_stop;
  // Accented letters: when every non-ASCII byte is a lead of two-byte form (0xC2 to 0xDF) or the
  // continuation byte (0x80 to 0xBF) right after one, all is settled here without a branch; a lead just
  // before the limit may be whole only across the block's end, so the run stops at it. Signed: 0x80 to 0xBF
  // read as -128 to -65. (Plain ASCII up to the limit passes the same test.)
  const auto leads = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
      _mm_cmpgt_epi8(block, _mm_set1_epi8(static_cast<char>(0xC1))), _mm_cmplt_epi8(block, _mm_set1_epi8(static_cast<char>(0xE0))))));
  const auto continuations = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(block, _mm_set1_epi8(static_cast<char>(0xC0)))));
  if (((leads | continuations) & before_stop) == pending && ((leads << 1) & before_stop) == (continuations & before_stop)) {
    return limit - (((leads << 1) >> limit) & 1);
  }
  while (pending != 0) {  // three- and four-byte forms, or something ill-formed: one sequence at a time
    const auto lead = static_cast<unsigned>(std::countr_zero(pending));
    const std::size_t length = sequence_length(text, at + lead);
    // A stop byte is no continuation byte, so a whole sequence runs past `limit` only at the block's end.
    if (length == 0 || lead + length > limit) return lead;
    pending &= ~(((1u << length) - 1) << lead);  // its continuation bytes were checked with it
  }
  return limit;
#else
  unsigned count = 0;
  while (count < 16 && kPlainStringByte[static_cast<unsigned char>(text[at + count])]) ++count;
  return count;
#endif
}

/// Copies one character (one to four bytes) without a call to memcpy, which would cost more than the copy;
/// gives the place after it. Bytes are copied first to last, so the copy may move a character to an earlier
/// place of the same text.
char* copy_short(const char* from, std::size_t length, char* to) {
  to[0] = from[0];
  if (length > 1) to[1] = from[1];
  if (length > 2) to[2] = from[2];
  if (length > 3) to[3] = from[3];
  return to + length;
}

/// Writes the code point as UTF-8 (one to four bytes); gives the length.
std::size_t encode_utf8(char32_t code_point, char* out) {
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code_point >> 6));
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code_point >> 12));
    out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code_point >> 18));
  out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}

/// Where a string read in place (see parse_json_in_place) was unescaped over its own content: the content
/// ran from `begin` to `end` as written and now runs from `begin` to `written_end`, each escape being one
/// character where it took `extra_columns` more. What lies between `written_end` and `end` is left over.
struct Rewrite {
  std::size_t begin = 0;
  std::size_t written_end = 0;
  std::size_t end = 0;
  std::size_t extra_columns = 0;
};

/// Line and column counting over a text, from its start.
struct Position {
  std::size_t line = 1;
  std::size_t column = 1;

  void count(std::string_view bytes) {
    for (const char byte : bytes) {
      const auto c = static_cast<unsigned char>(byte);
      if (c == '\n') {
        ++line;
        column = 1;
      } else if ((c & 0xC0) != 0x80) {  // continuation bytes belong to the character before
        ++column;
      }
    }
  }

  /// Counts a rewritten string as it was written: a string holds no raw line break, and each character of
  /// its unescaped form (a line feed included) stood for one column, or for more where it was an escape.
  void count_rewritten(std::string_view text, const Rewrite& rewrite) {
    for (std::size_t i = rewrite.begin; i < rewrite.written_end; ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    }
    column += rewrite.extra_columns;
  }

  std::string text() const { return "line " + std::to_string(line) + " column " + std::to_string(column); }
};

/// Thrown inside the parser only; parse_json turns it into a Failure.
struct SyntaxError {
  std::string problem;
  std::size_t offset;
};

/// How string content is taken: only checked, copied to the document's store, or unescaped over itself.
enum class Copy { none, to_store, in_place };

class Parser {
 public:
  /// With `writable` (the text's own bytes), strings with escapes are unescaped over themselves.
  Parser(std::string_view text, int kept_depth, char* writable = nullptr)
      : text_(text), kept_depth_(kept_depth), writable_(writable) {}

  JsonDocument parse_document() {
    skip_white_space();
    JsonValue value = parse_value(0);
    skip_white_space();
    if (pos_ != text_.size()) fail("trailing characters");
    return JsonDocument(std::move(value), std::move(unescaped_));
  }

  /// The strings unescaped in place so far, in the order of the text, the one being read when the parse
  /// failed included.
  const std::vector<Rewrite>& rewrites() const { return rewrites_; }

 private:
  [[noreturn]] void fail(std::string problem) {
    if (open_.begin != kNone) {
      rewrites_.push_back({open_.begin, static_cast<std::size_t>(open_.out - writable_), open_.at, open_.extra_columns});
    }
    throw SyntaxError{std::move(problem), pos_};
  }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  void skip_white_space() {
    while (!at_end()) {
      const char c = peek();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++pos_;
    }
  }

  JsonValue parse_value(int depth) {
    if (at_end()) fail("EOF while parsing a value");
    JsonValue value;
    value.begin = pos_;
    switch (peek()) {
      case '{':
        if (depth >= kJsonMaxDepth) fail("recursion limit exceeded");
        value.kind = JsonKind::object;
        parse_object_into(value, depth + 1);
        break;
      case '[':
        if (depth >= kJsonMaxDepth) fail("recursion limit exceeded");
        value.kind = JsonKind::array;
        parse_array_into(value, depth + 1);
        break;
      case '"':
        value.kind = JsonKind::string;
        value.text = parse_string(depth <= kept_depth_);
        break;
      case 't':
        expect_literal("true");
        value.kind = JsonKind::boolean;
        value.boolean = true;
        break;
      case 'f':
        expect_literal("false");
        value.kind = JsonKind::boolean;
        break;
      case 'n':
        expect_literal("null");
        break;
      default:
        if (peek() != '-' && !is_digit(peek())) fail("expected value");
        value.kind = JsonKind::number;
        value.text = parse_number();
        break;
    }
    value.end = pos_;
    return value;
  }

  void expect_literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) == word) {
      pos_ += word.size();
      return;
    }
    if (text_.size() - pos_ < word.size() && word.substr(0, text_.size() - pos_) == text_.substr(pos_)) {
      pos_ = text_.size();
      fail("EOF while parsing a value");
    }
    fail("expected value");
  }

  std::string_view parse_number() {
    const std::size_t start = pos_;
    if (peek() == '-') ++pos_;
    if (at_end() || !is_digit(peek())) fail("invalid number");
    if (peek() == '0') {
      ++pos_;
      if (!at_end() && is_digit(peek())) fail("invalid number");
    } else {
      skip_digits();
    }
    if (!at_end() && peek() == '.') {
      ++pos_;
      if (at_end() || !is_digit(peek())) fail("invalid number");
      skip_digits();
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (at_end() || !is_digit(peek())) fail("invalid number");
      skip_digits();
    }
    return text_.substr(start, pos_ - start);
  }

  void skip_digits() {
    while (!at_end() && is_digit(peek())) ++pos_;
  }

  /// Unescapes thirty-two bytes of string content at `at` in one go, for text dense with two-character
  /// escapes and accented letters (a database sent as a string): the escapes in them are found and read
  /// together, each moving what follows it one byte back. Gives how many bytes were taken: 32, or 33 where
  /// an escape or a two-byte letter straddles the window's end, or fewer when the window holds a '"', a
  /// control character, another escape ("\\u"), a longer sequence running past it or ill-formed UTF-8,
  /// before which it stops. Moves `out` past what it wrote and counts the escapes. Reads up to 64 bytes from
  /// `at`, and writes up to 64 bytes from `out`, which must leave them unread.
  template <Copy copy>
  static unsigned take_escaped_window(std::string_view text, std::size_t at, char*& out, std::size_t& escaped) {
#if defined(__SSE2__)
    const char* const in = text.data() + at;
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    const auto mask = [&](auto flags) {
      return static_cast<unsigned>(_mm_movemask_epi8(flags(b0))) |
             (static_cast<unsigned>(_mm_movemask_epi8(flags(b1))) << 16);
    };
    const unsigned backslashes = mask([](__m128i b) { return _mm_cmpeq_epi8(b, _mm_set1_epi8('\\')); });
    const unsigned stops = mask([](__m128i b) {  // '"' and the controls (signed: non-ASCII is negative)
      return _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('"')),
                          _mm_and_si128(_mm_cmplt_epi8(b, _mm_set1_epi8(0x20)), _mm_cmpgt_epi8(b, _mm_set1_epi8(-1))));
    });
    const unsigned non_ascii = mask([](__m128i b) { return b; });
    // The whole window is copied first; each escape then writes what follows it again, one byte further back.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), b0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), b1);
    unsigned limit = 32;
    unsigned escapes = 0;  // where the escapes read begin
    unsigned removed = 0;
    for (unsigned events = backslashes | stops; events != 0;) {
      const auto p = static_cast<unsigned>(std::countr_zero(events));
      const char decoded = backslashes >> p & 1 ? kSimpleEscape[static_cast<unsigned char>(in[p + 1])] : 0;
      if (decoded == 0) {
        limit = p;
        break;
      }
      char* const to = out + p - removed;
      const __m128i next0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + p + 1));
      const __m128i next1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + p + 17));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), next0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), next1);
      *to = decoded;
      ++removed;
      escapes |= 1u << p;
      if (p == 31) {  // the escaped character lies just past the window
        ++limit;
        break;
      }
      events &= ~(3u << p);  // the escaped character ends nothing, a '"' or a '\\' included
    }
    // UTF-8 before the limit (the escaped characters are ASCII), as plain_prefix_of_block checks it.
    const unsigned before_limit = limit >= 32 ? ~0u : (1u << limit) - 1;
    unsigned pending = non_ascii & before_limit;
    if (pending != 0) {
      const unsigned leads = mask([](__m128i b) {
        return _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(static_cast<char>(0xC1))),
                             _mm_cmplt_epi8(b, _mm_set1_epi8(static_cast<char>(0xE0))));
      });
      const unsigned continuations =
          mask([](__m128i b) { return _mm_cmplt_epi8(b, _mm_set1_epi8(static_cast<char>(0xC0))); });
      if (((leads | continuations) & before_limit) == pending &&
          ((leads << 1) & before_limit) == (continuations & before_limit)) {
        if (limit < 32 && (leads >> (limit - 1) & 1)) {
          --limit;  // a lead whose continuation would be a stop byte: left to the careful steps
        } else if (limit == 32 && (leads >> 31 & 1)) {
          // A letter straddling the window's end: taken whole when its continuation follows.
          if ((static_cast<unsigned char>(in[32]) & 0xC0) != 0x80) {
            limit = 31;
          } else {
            out[32 - removed] = in[32];
            limit = 33;
          }
        }
      } else {
        while (pending != 0) {
          const auto lead = static_cast<unsigned>(std::countr_zero(pending));
          const std::size_t length = sequence_length(text, at + lead);
          if (length == 0 || lead + length > std::min(limit, 32u)) {
            limit = lead;
            break;
          }
          pending &= ~(((1u << length) - 1) << lead);
        }
      }
    }
    unsigned taken_escapes = removed;  // unless the limit came back before some of them (seldom)
    if (const unsigned beyond = limit >= 32 ? 0 : escapes >> limit; beyond != 0) {
      taken_escapes -= static_cast<unsigned>(std::popcount(beyond));
    }
    out += limit - taken_escapes;
    escaped += taken_escapes;
    return limit;
#else
    (void)text, (void)at, (void)out, (void)escaped;
    return 0;
#endif
  }

  /// Crosses a long run of plain ASCII (a file's base64) 64 bytes a step, copying it unless `copy` is none;
  /// stops before the first 64 bytes that hold anything else.
  template <Copy copy>
  static void skip_plain_ascii(const char* data, std::size_t size, std::size_t& at, char*& out) {
#if defined(__SSE2__)
    const auto special = [](__m128i block) {  // signed: non-ASCII bytes fall below a space
      return _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'))),
          _mm_cmplt_epi8(block, _mm_set1_epi8(0x20)));
    };
    while (at + 64 <= size) {
      const auto* in = reinterpret_cast<const __m128i*>(data + at);
      const __m128i b0 = _mm_loadu_si128(in), b1 = _mm_loadu_si128(in + 1), b2 = _mm_loadu_si128(in + 2),
                    b3 = _mm_loadu_si128(in + 3);
      const __m128i flags = _mm_or_si128(_mm_or_si128(special(b0), special(b1)), _mm_or_si128(special(b2), special(b3)));
      if (_mm_movemask_epi8(flags) != 0) return;
      if constexpr (copy != Copy::none) {  // read before written, and never ahead of the reading
        auto* to = reinterpret_cast<__m128i*>(out);
        _mm_storeu_si128(to, b0);
        _mm_storeu_si128(to + 1, b1);
        _mm_storeu_si128(to + 2, b2);
        _mm_storeu_si128(to + 3, b3);
        out += 64;
      }
      at += 64;
    }
#else
    (void)data, (void)size, (void)at, (void)out;
#endif
  }

  /// Reads string content up to the next '"' (or the end of the text), which it leaves at pos_, checking that
  /// every byte stands for itself (plain ASCII or well-formed UTF-8); stops at a backslash too, unless
  /// `escapes`, which reads two-character escapes and stops only at the others ("\\u", invalid ones). Unless
  /// `copy` is none, writes the content, unescaped, to `out` and gives the place after it.
  template <Copy copy, bool escapes>
  char* read_plain_run(char* out) {
    // Local copies: the writes through `out` could otherwise make the compiler reload the members each time.
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    std::size_t at = pos_;
    std::size_t escaped = 0;  // two-character escapes read
    while (true) {
      if constexpr (escapes && copy != Copy::none) {
        // In place, the window's writes must stay behind the reading.
        if (at + 64 <= size && (copy == Copy::to_store || out + 64 <= data + at)) {
          const unsigned taken = take_escaped_window<copy>(text_, at, out, escaped);
          at += taken;
          if (taken >= 32) continue;
          // What stopped the window is taken by the block below or the careful steps.
        }
      }
      if (at + 16 <= size) {
        const unsigned plain = plain_prefix_of_block(text_, at);
        if constexpr (copy == Copy::to_store) {
          // The whole block is copied and only its plain part counted: what follows is written over later.
          // It stays inside the store, which never holds more than the text read so far.
          std::memcpy(out, data + at, 16);
        } else if constexpr (copy == Copy::in_place) {
          // Written behind the reading (`out` never passes `at`); the whole block only where it cannot
          // reach bytes not read yet.
          if (out + 16 <= data + at + plain) {
            std::memmove(out, data + at, 16);
          } else {
            std::memmove(out, data + at, plain);
          }
        }
        at += plain;
        if constexpr (copy != Copy::none) out += plain;
        if (plain == 16) {
          skip_plain_ascii<copy>(data, size, at, out);
          continue;
        }
      } else if (at == size) {
        break;
      }
      const auto c = static_cast<unsigned char>(data[at]);
      if (c == '\\') {
        if constexpr (!escapes) break;
        const char decoded = at + 1 < size ? kSimpleEscape[static_cast<unsigned char>(data[at + 1])] : 0;
        if (decoded == 0) break;
        if constexpr (copy != Copy::none) *out++ = decoded;
        at += 2;
        ++escaped;
        continue;
      }
      if (c == '"') break;
      const std::size_t length = c < 0x80 ? 1 : sequence_length(text_, at);
      if (c < 0x20 || length == 0) {
        pos_ = at;
        if constexpr (copy == Copy::in_place) {
          open_.out = out;
          open_.at = at;
          open_.extra_columns += escaped;
        }
        fail(c < 0x20 ? "control character (\\u0000-\\u001F) found while parsing a string" : "invalid UTF-8 in string");
      }
      if constexpr (copy != Copy::none) out = copy_short(data + at, length, out);
      at += length;
    }
    pos_ = at;
    if constexpr (copy == Copy::in_place) open_.extra_columns += escaped;
    return out;
  }

  /// A string's content; when it is not kept, the string is only checked and nothing is stored.
  std::string_view parse_string(bool keep = true) {
    ++pos_;  // the opening quote
    const std::size_t start = pos_;
    read_plain_run<Copy::none, false>(nullptr);
    if (!at_end() && peek() == '"') {  // no escapes: the content is read in place
      ++pos_;
      return text_.substr(start, pos_ - 1 - start);
    }
    if (!keep) {
      read_escaped_rest<Copy::none>(nullptr);
      return {};
    }
    if (writable_ != nullptr) return unescape_in_place(start);
    // Escapes: the content is written, unescaped, to the document's store.
    if (!unescaped_) unescaped_ = std::make_unique_for_overwrite<char[]>(text_.size());
    char* const begin = unescaped_.get() + unescaped_size_;
    char* const end = read_escaped_rest<Copy::to_store>(std::copy_n(text_.data() + start, pos_ - start, begin));
    const auto length = static_cast<std::size_t>(end - begin);
    unescaped_size_ += length;
    return std::string_view(begin, length);
  }

  /// Unescapes a string over its own content, from the first escape (at pos_) on, and records it.
  std::string_view unescape_in_place(std::size_t start) {
    open_ = {start, writable_ + pos_, pos_, 0};  // the content before the first escape stays where it is
    char* const end = read_escaped_rest<Copy::in_place>(writable_ + pos_);
    rewrites_.push_back({start, static_cast<std::size_t>(end - writable_), pos_ - 1, open_.extra_columns});
    open_.begin = kNone;
    return std::string_view(writable_ + start, static_cast<std::size_t>(end - (writable_ + start)));
  }

  /// Reads the rest of a string from an escape (at pos_) to its closing quote, which it passes; unless `copy`
  /// is none, writes the unescaped content to `out` and gives the place after it.
  template <Copy copy>
  char* read_escaped_rest(char* out) {
    while (true) {
      if constexpr (copy == Copy::in_place) {
        open_.out = out;
        open_.at = pos_;
      }
      if (at_end()) fail("EOF while parsing a string");
      if (peek() == '"') {
        ++pos_;
        return out;
      }
      char decoded[4] = {};  // at a backslash
      const std::size_t escape_begin = pos_;
      const std::size_t length = parse_escape(decoded);
      if constexpr (copy == Copy::in_place) open_.extra_columns += pos_ - escape_begin - 1;
      if constexpr (copy != Copy::none) out = copy_short(decoded, length, out);
      out = read_plain_run<copy, true>(out);
    }
  }

  /// Reads one escape and writes what it stands for (one to four bytes of UTF-8) to `out`; gives the length.
  std::size_t parse_escape(char* out) {
    ++pos_;  // the backslash
    if (at_end()) fail("EOF while parsing a string");
    const char c = peek();
    ++pos_;
    switch (c) {
      case '"': *out = '"'; return 1;
      case '\\': *out = '\\'; return 1;
      case '/': *out = '/'; return 1;
      case 'b': *out = '\b'; return 1;
      case 'f': *out = '\f'; return 1;
      case 'n': *out = '\n'; return 1;
      case 'r': *out = '\r'; return 1;
      case 't': *out = '\t'; return 1;
      case 'u': break;
      default: --pos_; fail("invalid escape");
    }
    char32_t unit = parse_hex4();
    if (unit >= 0xDC00 && unit <= 0xDFFF) fail("lone trailing surrogate in hex escape");
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (text_.substr(pos_, 2) != "\\u") fail("lone leading surrogate in hex escape");
      pos_ += 2;
      const char32_t low = parse_hex4();
      if (low < 0xDC00 || low > 0xDFFF) fail("lone leading surrogate in hex escape");
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    return encode_utf8(unit, out);
  }

  char32_t parse_hex4() {
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_end()) fail("EOF while parsing a string");
      const char c = peek();
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        fail("invalid escape");
      }
      value = value * 16 + static_cast<char32_t>(digit);
      ++pos_;
    }
    return value;
  }

  void parse_array_into(JsonValue& array, int depth) {
    ++pos_;  // '['
    skip_white_space();
    if (!at_end() && peek() == ']') {
      ++pos_;
      return;
    }
    while (true) {
      JsonValue item = parse_value(depth);
      if (depth <= kept_depth_) array.items.push_back(std::move(item));
      skip_white_space();
      if (at_end()) fail("EOF while parsing a list");
      if (peek() == ']') {
        ++pos_;
        return;
      }
      if (peek() != ',') fail("expected `,` or `]`");
      ++pos_;
      skip_white_space();
      if (!at_end() && peek() == ']') fail("trailing comma");
    }
  }

  void parse_object_into(JsonValue& object, int depth) {
    ++pos_;  // '{'
    skip_white_space();
    if (!at_end() && peek() == '}') {
      ++pos_;
      return;
    }
    while (true) {
      if (at_end()) fail("EOF while parsing an object");
      if (peek() != '"') fail("key must be a string");
      JsonMember member;
      member.key_begin = pos_;
      member.key = parse_string(depth <= kept_depth_);
      skip_white_space();
      if (at_end()) fail("EOF while parsing an object");
      if (peek() != ':') fail("expected `:`");
      ++pos_;
      skip_white_space();
      member.value = parse_value(depth);
      if (depth <= kept_depth_) object.members.push_back(std::move(member));
      skip_white_space();
      if (at_end()) fail("EOF while parsing an object");
      if (peek() == '}') {
        ++pos_;
        return;
      }
      if (peek() != ',') fail("expected `,` or `}`");
      ++pos_;
      skip_white_space();
      if (!at_end() && peek() == '}') fail("trailing comma");
    }
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::string_view text_;
  int kept_depth_;  // values nested deeper are checked, not kept
  std::size_t pos_ = 0;
  char* writable_;  // the text's own bytes when strings are unescaped in place, or nullptr
  std::vector<Rewrite> rewrites_;
  // The string being unescaped in place: where it began, where its unescaped form and the text last met
  // (`out` for the text at `at`), and its escapes' extra columns so far; `begin` is kNone between strings.
  struct {
    std::size_t begin = kNone;
    char* out = nullptr;
    std::size_t at = 0;
    std::size_t extra_columns = 0;
  } open_;
  // Unescaped strings never take more room than their escaped form, so one block of the text's size
  // holds them all and never moves.
  std::unique_ptr<char[]> unescaped_;
  std::size_t unescaped_size_ = 0;
};

}  // namespace

Result<JsonDocument> parse_json(std::string_view text, int kept_depth) {
  try {
    return Parser(text, kept_depth).parse_document();
  } catch (const SyntaxError& error) {
    return Failure{json_problem_at(text, error.problem, error.offset)};
  }
}

Result<JsonDocument> parse_json_in_place(std::span<char> bytes, int kept_depth) {
  const std::string_view text(bytes.data(), bytes.size());
  Parser parser(text, kept_depth, bytes.data());
  try {
    return parser.parse_document();
  } catch (const SyntaxError& error) {
    // The place is named in the text as it was written, the strings rewritten before it counted as written.
    const std::size_t offset = std::min(error.offset, text.size());
    Position position;
    std::size_t counted = 0;
    for (const Rewrite& rewrite : parser.rewrites()) {
      position.count(text.substr(counted, rewrite.begin - counted));
      position.count_rewritten(text, rewrite);
      counted = rewrite.end;
    }
    position.count(text.substr(counted, offset - counted));
    return Failure{error.problem + " at " + position.text()};
  }
}

std::string json_position(std::string_view text, std::size_t offset) {
  Position position;
  position.count(text.substr(0, std::min(offset, text.size())));
  return position.text();
}

std::string json_problem_at(std::string_view text, std::string_view problem, std::size_t offset) {
  return std::string(problem) + " at " + json_position(text, offset);
}

std::string describe_json_type(const JsonValue& value) {
  switch (value.kind) {
    case JsonKind::null: return "null";
    case JsonKind::boolean: return value.boolean ? "boolean `true`" : "boolean `false`";
    case JsonKind::number: return "number `" + std::string(value.text) + "`";
    case JsonKind::string: return "string";
    case JsonKind::array: return "array";
    case JsonKind::object: return "object";
  }
  return "value";
}

const JsonValue* find_member(const JsonValue& object, std::string_view key) {
  for (auto it = object.members.rbegin(); it != object.members.rend(); ++it) {
    if (it->key == key) return &it->value;
  }
  return nullptr;
}

JsonValue* find_member(JsonValue& object, std::string_view key) {
  return const_cast<JsonValue*>(find_member(std::as_const(object), key));
}

}  // namespace tarnivo::commands
