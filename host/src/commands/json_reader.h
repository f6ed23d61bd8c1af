#pragma once
// A strict JSON reader (RFC 8259) that keeps where each value stands, so that callers can name the line and
// column of a problem they find in a well-formed document, and that keeps duplicate keys so that callers can
// refuse them. Strings are not copied out of the text unless they hold escapes: a 13 MB base64 argument is
// read in place.

#include <cstddef>      // std::size_t
#include <memory>       // std::unique_ptr
#include <span>         // std::span
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "result.h"

namespace tarnivo::commands {

enum class JsonKind { null, boolean, number, string, array, object };

struct JsonMember;

/// One parsed JSON value. Its texts view the parsed text or the document's own store (see JsonDocument).
struct JsonValue {
  JsonKind kind = JsonKind::null;
  bool boolean = false;
  std::string_view text;            // a string's content (UTF-8), or a number exactly as written
  std::vector<JsonValue> items;     // an array's elements
  std::vector<JsonMember> members;  // an object's members in the order written, duplicates kept
  std::size_t begin = 0;            // offset of the value's first byte in the parsed text
  std::size_t end = 0;              // offset just past the value's last byte
};

struct JsonMember {
  std::string_view key;
  std::size_t key_begin = 0;  // offset of the key's opening quote
  JsonValue value;
};

/// Nesting deeper than this is refused, so that hostile input cannot exhaust the stack.
inline constexpr int kJsonMaxDepth = 128;

/// A parsed document: the root value and the store of the strings that held escapes. The strings without
/// escapes view the parsed text itself, so that text must outlive the document.
class JsonDocument {
 public:
  JsonDocument(JsonValue root, std::unique_ptr<char[]> unescaped)
      : root(std::move(root)), unescaped_(std::move(unescaped)) {}

  JsonValue root;

 private:
  std::unique_ptr<char[]> unescaped_;  // a heap block: moving the document keeps the views valid
};

/// Parses one JSON document; white space (space, tab, line feed, carriage return) may surround it.
/// Values nested deeper than `kept_depth` (the root is at depth 0) are checked but not kept: their
/// container at depth `kept_depth` has no items or members, so a large value can be skipped cheaply.
/// Failure: the problem, then " at line L column C".
Result<JsonDocument> parse_json(std::string_view text, int kept_depth = kJsonMaxDepth);

/// The same reading, over a text the caller gives up: each string with escapes is unescaped over its own
/// content (never longer than its escaped form), so that a large escaped string needs no second block of
/// memory. The document views the text, which is left so altered, failure or not; the values' offsets and
/// the failure's wording ("line L column C" counted in the text as written) are those of parse_json.
Result<JsonDocument> parse_json_in_place(std::span<char> text, int kept_depth = kJsonMaxDepth);

/// "line L column C" for a byte offset of the text (both counted from 1, columns in characters).
std::string json_position(std::string_view text, std::size_t offset);

/// The reader's wording of a problem found at a place of the text: "<problem> at line L column C".
std::string json_problem_at(std::string_view text, std::string_view problem, std::size_t offset);

/// Names the type of a value for messages, with the value itself for scalars: "null", "boolean `true`",
/// "number `12`", "string", "array", "object".
std::string describe_json_type(const JsonValue& value);

/// The last member of an object with this key (a later duplicate wins), or nullptr.
JsonValue* find_member(JsonValue& object, std::string_view key);
const JsonValue* find_member(const JsonValue& object, std::string_view key);

}  // namespace tarnivo::commands
