// Writing and reading attachment records.
#include "attachment_index.h"

#include <algorithm>  // std::erase_if
#include <array>      // std::array
#include <charconv>   // std::from_chars
#include <optional>   // std::optional

#include "json_reader.h"
#include "json_writer.h"

namespace tarnivo::commands {

namespace {

/// The eight keys in their fixed order; the index of a key here is its field number below.
constexpr std::array<std::string_view, 8> kKeys = {"id",         "original_name", "stored_name", "size",
                                                   "mime_type",  "created_at",    "litige_ref",  "event_id"};
// The place of "size" in kKeys; it must change with that order, as must the case numbers in
// text_field.
constexpr std::size_t kSizeField = 3;

/// The text member of a record for a field number (nullptr for `size`), const or not as the record is.
template <class Record>
auto text_field(Record& record, std::size_t field) -> decltype(&record.id) {
  // Number 3 has no case because the size is not text. Callers dereference the result unchecked,
  // so they must deal with kSizeField first.
  switch (field) {
    case 0: return &record.id;
    case 1: return &record.original_name;
    case 2: return &record.stored_name;
    case 4: return &record.mime_type;
    case 5: return &record.created_at;
    case 6: return &record.litige_ref;
    case 7: return &record.event_id;
    default: return nullptr;
  }
}

/// Writes the members of a record; `indent` goes before each key and `separator` between members.
void append_members(std::string& out, const AttachmentInfo& record, std::string_view indent,
                    std::string_view separator, std::string_view colon) {
  // One loop serves both layouts: the compact text passes an empty indent and ",", the index file
  // four spaces and a comma with a line break. Nothing follows the last member, so the caller
  // closes the object.
  for (std::size_t field = 0; field < kKeys.size(); ++field) {
    if (field > 0) out.append(separator);
    out.append(indent);
    append_json_string(out, kKeys[field]);
    out.append(colon);
    if (field == kSizeField) {
      out.append(std::to_string(record.size));
    } else {
      append_json_string(out, *text_field(record, field));
    }
  }
}

std::optional<std::size_t> field_number(std::string_view key) {
  for (std::size_t field = 0; field < kKeys.size(); ++field) {
    if (kKeys[field] == key) return field;
  }
  return std::nullopt;
}

/// The reading rules for one element of the index array.
class RecordReader {
 public:
  explicit RecordReader(std::string_view text) : text_(text) {}

  // Goes through the members in the order they stand in the text, so keys may come in any order,
  // and stops at the first problem. The `seen` flags catch a repeated key on the way and a missing
  // one at the end.
  Result<AttachmentInfo> read(JsonValue& element) {
    if (element.kind != JsonKind::object) {
      return problem("invalid type: " + describe_json_type(element) + ", expected an attachment record", element.begin);
    }
    AttachmentInfo record;
    std::array<bool, kKeys.size()> seen{};
    for (JsonMember& member : element.members) {
      const std::optional<std::size_t> field = field_number(member.key);
      // Unknown keys are passed over before the duplicate test, so they may repeat and hold any
      // type of value.
      if (!field) continue;
      if (seen[*field]) return problem("duplicate field `" + std::string(member.key) + "`", member.key_begin);
      seen[*field] = true;
      JsonValue& value = member.value;
      if (*field == kSizeField) {
        if (!read_size(value, record.size)) {
          return problem("invalid type: " + describe_json_type(value) + ", expected a non-negative integer",
                         value.begin);
        }
      } else if (value.kind == JsonKind::string) {
        *text_field(record, *field) = value.text;
      } else {
        return problem("invalid type: " + describe_json_type(value) + ", expected a string", value.begin);
      }
    }
    // Runs in the order of kKeys, so when several keys are missing the first of them in that order
    // is named.
    for (std::size_t field = 0; field < kKeys.size(); ++field) {
      if (!seen[field]) return problem("missing field `" + std::string(kKeys[field]) + "`", element.end - 1);
    }
    return record;
  }

  // Offsets count from the start of the whole index text, not of the element, so text_ must be the
  // very text that was parsed.
  Failure problem(const std::string& what, std::size_t offset) const {
    return Failure{json_problem_at(text_, what, offset)};
  }

 private:
  /// A size is written with digits only (no sign, fraction or exponent) and fits in 64 bits.
  static bool read_size(const JsonValue& value, std::uint64_t& size) {
    if (value.kind != JsonKind::number) return false;
    const std::string_view digits = value.text;
    // from_chars stops at the first character that is no digit, so "12.5" and "1e3" leave `end`
    // short and are refused; 18446744073709551616, one past the largest 64-bit value, gives an
    // error.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    return error == std::errc() && end == digits.data() + digits.size() && digits[0] != '-';
  }

  // A view only: the index text must outlive the reader.
  std::string_view text_;
};

}  // namespace

std::string attachment_json(const AttachmentInfo& record) {
  std::string out = "{";
  append_members(out, record, "", ",", ":");
  out.push_back('}');
  return out;
}

std::string attachment_list_json(const std::vector<AttachmentInfo>& records) {
  std::string out = "[";
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.append(attachment_json(records[i]));
  }
  out.push_back(']');
  return out;
}

std::string index_text(const std::vector<AttachmentInfo>& records) {
  // Without this return an empty list would come out as brackets around an empty line instead of
  // "[]".
  if (records.empty()) return "[]";
  std::string out = "[\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out.append(",\n");
    out.append("  {\n");
    append_members(out, records[i], "    ", ",\n", ": ");
    // The last member ends without a line break, so the break before the closing brace is added
    // here.
    out.append("\n  }");
  }
  out.append("\n]");
  return out;
}

// All or nothing: one bad record fails the whole reading and no partial list is returned.
// update_index relies on this, as it writes back what was read and would otherwise drop the
// records that could not be read.
Result<std::vector<AttachmentInfo>> parse_index(std::string_view text) {
  Result<JsonDocument> document = parse_json(text);
  if (!document.ok()) return document.failure();
  RecordReader reader(text);
  JsonValue& array = document.value().root;
  if (array.kind != JsonKind::array) {
    return reader.problem("invalid type: " + describe_json_type(array) + ", expected an array of attachment records",
                          array.begin);
  }
  std::vector<AttachmentInfo> records;
  records.reserve(array.items.size());
  for (JsonValue& element : array.items) {
    Result<AttachmentInfo> record = reader.read(element);
    if (!record.ok()) return record.failure();
    records.push_back(std::move(record.value()));
  }
  return records;
}

// An id that matches nothing leaves the list as it was and is not reported, so delete_attachment
// also succeeds when the record is already gone.
void remove_attachment_record(std::vector<AttachmentInfo>& records, std::string_view id) {
  std::erase_if(records, [&](const AttachmentInfo& record) { return record.id == id; });
}

}  // namespace tarnivo::commands
