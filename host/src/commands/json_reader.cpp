// A strict recursive-descent JSON reader with byte positions and a nesting limit.
#include "json_reader.h"

#include <algorithm>  // std::copy, std::copy_n
#include <array>      // std::array
#include <bit>        // std::countr_zero
#include <cstring>    // std::memcpy
#include <utility>    // std::as_const, std::move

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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// How many of the sixteen bytes at `bytes` stand for themselves in a string, counted from the first until
/// a control character, '"', '\\' or a non-ASCII byte; long runs of plain text are scanned a block at a time.
unsigned plain_prefix_of_block(const char* bytes) {
#if defined(__SSE2__)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  // A signed comparison: non-ASCII bytes read as negative, so "below a space" catches them with the controls.
  const __m128i special = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'))),
      _mm_cmplt_epi8(block, _mm_set1_epi8(0x20)));
  const unsigned flags = static_cast<unsigned>(_mm_movemask_epi8(special));
  return flags == 0 ? 16 : static_cast<unsigned>(std::countr_zero(flags));
#else
  unsigned count = 0;
  while (count < 16 && kPlainStringByte[static_cast<unsigned char>(bytes[count])]) ++count;
  return count;
#endif
}

/// Length of a well-formed two-byte UTF-8 sequence (U+0080 to U+07FF, the accented letters) at text[at],
/// or 0 for anything else; the common case is settled here without the general check.
std::size_t two_byte_sequence_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0xC2 || lead > 0xDF || at + 1 >= text.size()) return 0;
  return (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80 ? 2 : 0;
}

/// Copies one character (one to four bytes) without a call to memcpy, which would cost more than the copy;
/// gives the place after it.
char* copy_short(const char* from, std::size_t length, char* to) {
  switch (length) {
    case 4: to[3] = from[3]; [[fallthrough]];
    case 3: to[2] = from[2]; [[fallthrough]];
    case 2: to[1] = from[1]; [[fallthrough]];
    default: to[0] = from[0];
  }
  return to + length;
}

/// Thrown inside the parser only; parse_json turns it into a Failure.
struct SyntaxError {
  std::string problem;
  std::size_t offset;
};

class Parser {
 public:
  Parser(std::string_view text, int kept_depth) : text_(text), kept_depth_(kept_depth) {}

  JsonDocument parse_document() {
    skip_white_space();
    JsonValue value = parse_value(0);
    skip_white_space();
    if (pos_ != text_.size()) fail("trailing characters");
    return JsonDocument(std::move(value), std::move(unescaped_));
  }

 private:
  [[noreturn]] void fail(std::string problem) { throw SyntaxError{std::move(problem), pos_}; }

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

  /// Reads string content up to the next '"' or '\\' (or the end of the text), which it leaves at pos_,
  /// checking that every byte stands for itself (plain ASCII or well-formed UTF-8). With `out`, copies the
  /// content there and gives the place after it; otherwise gives nullptr.
  char* read_plain_run(char* out) {
    // Local copies: the writes through `out` could otherwise make the compiler reload the members each time.
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    std::size_t at = pos_;
    while (true) {
      if (at + 16 <= size) {
        // The whole block is copied and only its plain part counted: what follows is written over later.
        // It stays inside the store, which never holds more than the text read so far.
        if (out) std::memcpy(out, data + at, 16);
        const unsigned plain = plain_prefix_of_block(data + at);
        at += plain;
        if (out) out += plain;
        if (plain == 16) continue;
      } else if (at == size) {
        break;
      }
      const auto c = static_cast<unsigned char>(data[at]);
      if (c == '"' || c == '\\') break;
      std::size_t length = 1;
      if (c >= 0x80) {
        length = two_byte_sequence_length(text_, at);
        if (length == 0) length = utf8_sequence_length(text_, at);
      }
      if (c < 0x20 || length == 0) {
        pos_ = at;
        fail(c < 0x20 ? "control character (\\u0000-\\u001F) found while parsing a string" : "invalid UTF-8 in string");
      }
      if (out) out = copy_short(data + at, length, out);
      at += length;
    }
    pos_ = at;
    return out;
  }

  /// A string's content; when it is not kept, the string is only checked and nothing is stored.
  std::string_view parse_string(bool keep = true) {
    ++pos_;  // the opening quote
    const std::size_t start = pos_;
    read_plain_run(nullptr);
    if (!at_end() && peek() == '"') {  // no escapes: the content is read in place
      ++pos_;
      return text_.substr(start, pos_ - 1 - start);
    }
    // Escapes: the content is written, unescaped, to the document's store.
    if (keep && !unescaped_) unescaped_ = std::make_unique_for_overwrite<char[]>(text_.size());
    char* const begin = keep ? unescaped_.get() + unescaped_size_ : nullptr;
    char* out = keep ? std::copy_n(text_.data() + start, pos_ - start, begin) : nullptr;
    while (true) {
      if (at_end()) fail("EOF while parsing a string");
      if (peek() == '"') {
        ++pos_;
        if (!keep) return {};
        const auto length = static_cast<std::size_t>(out - begin);
        unescaped_size_ += length;
        return std::string_view(begin, length);
      }
      char decoded[4] = {};  // at a backslash
      const std::size_t length = parse_escape(decoded);
      if (keep) out = copy_short(decoded, length, out);
      out = read_plain_run(out);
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
    std::string encoded;
    append_utf8(encoded, unit);
    std::copy(encoded.begin(), encoded.end(), out);
    return encoded.size();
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

  std::string_view text_;
  int kept_depth_;  // values nested deeper are checked, not kept
  std::size_t pos_ = 0;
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

std::string json_position(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {  // continuation bytes belong to the character before
      ++column;
    }
  }
  return "line " + std::to_string(line) + " column " + std::to_string(column);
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
