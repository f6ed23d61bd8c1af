// A strict recursive-descent JSON reader with byte positions and a nesting limit.
#include "json_reader.h"

#include <algorithm>  // std::copy
#include <array>    // std::array
#include <cstdint>  // std::uint8_t, std::uint64_t
#include <cstring>  // std::memcpy
#include <utility>  // std::move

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

/// Whether eight bytes all stand for themselves in a string (none is a control character, '"', '\' or
/// non-ASCII), tested a word at a time so that long strings are scanned quickly. A false "no" only sends
/// the caller to its byte-by-byte path.
bool word_is_plain(const char* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  const std::uint64_t quote = word ^ (kOnes * '"'), backslash = word ^ (kOnes * '\\');
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word;
  const std::uint64_t has_quote = (quote - kOnes) & ~quote;
  const std::uint64_t has_backslash = (backslash - kOnes) & ~backslash;
  return ((below_space | has_quote | has_backslash | word) & kHighs) == 0;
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

  /// Skips the bytes that stand for themselves (plain ASCII and well-formed UTF-8 sequences).
  void skip_plain_string_bytes() {
    while (!at_end()) {
      while (pos_ + 8 <= text_.size() && word_is_plain(text_.data() + pos_)) pos_ += 8;
      if (at_end()) return;
      const auto c = static_cast<unsigned char>(peek());
      if (kPlainStringByte[c]) {
        ++pos_;
      } else if (c >= 0x80) {
        const std::size_t length = utf8_sequence_length(text_, pos_);
        if (length == 0) fail("invalid UTF-8 in string");
        pos_ += length;
      } else {
        return;
      }
    }
  }

  /// A string's content; when it is not kept, the string is only checked and nothing is stored.
  std::string_view parse_string(bool keep = true) {
    ++pos_;  // the opening quote
    const std::size_t start = pos_;
    skip_plain_string_bytes();
    if (!at_end() && peek() == '"') {  // no escapes: the content is read in place
      ++pos_;
      return text_.substr(start, pos_ - 1 - start);
    }
    // Escapes: the content is written, unescaped, to the document's store.
    if (keep && !unescaped_) unescaped_ = std::make_unique_for_overwrite<char[]>(text_.size());
    char* const begin = keep ? unescaped_.get() + unescaped_size_ : nullptr;
    std::size_t length = 0;
    const auto append = [&](std::string_view part) {
      if (keep) std::copy(part.begin(), part.end(), begin + length);
      length += part.size();
    };
    append(text_.substr(start, pos_ - start));
    while (true) {
      if (at_end()) fail("EOF while parsing a string");
      const auto c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++pos_;
        if (!keep) return {};
        unescaped_size_ += length;
        return std::string_view(begin, length);
      }
      if (c == '\\') {
        std::string decoded;
        parse_escape_into(decoded);
        append(decoded);
      } else if (c < 0x20) {
        fail("control character (\\u0000-\\u001F) found while parsing a string");
      }
      const std::size_t run = pos_;
      skip_plain_string_bytes();
      append(text_.substr(run, pos_ - run));
    }
  }

  void parse_escape_into(std::string& out) {
    ++pos_;  // the backslash
    if (at_end()) fail("EOF while parsing a string");
    const char c = peek();
    ++pos_;
    switch (c) {
      case '"': out.push_back('"'); return;
      case '\\': out.push_back('\\'); return;
      case '/': out.push_back('/'); return;
      case 'b': out.push_back('\b'); return;
      case 'f': out.push_back('\f'); return;
      case 'n': out.push_back('\n'); return;
      case 'r': out.push_back('\r'); return;
      case 't': out.push_back('\t'); return;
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
    append_utf8(out, unit);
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

JsonValue* find_member(JsonValue& object, std::string_view key) {
  for (auto it = object.members.rbegin(); it != object.members.rend(); ++it) {
    if (it->key == key) return &it->value;
  }
  return nullptr;
}

}  // namespace tarnivo::commands
