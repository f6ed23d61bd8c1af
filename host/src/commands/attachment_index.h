#pragma once
// The record of one stored attachment and the index file `_index.json` that lists a profile's records:
// its exact text and its reading rules.

#include <cstdint>      // std::uint64_t
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "result.h"

namespace tarnivo::commands {

/// One stored file. The members are in the order of the keys in every JSON text written.
struct AttachmentInfo {
  std::string id;             // version-4 UUID, lower-case
  std::string original_name;  // the file name the user's file had
  std::string stored_name;    // the file's name in the profile's attachment folder
  std::uint64_t size = 0;     // bytes written
  std::string mime_type;
  std::string created_at;     // RFC 3339, UTC, +00:00
  std::string litige_ref;     // the dispute the file belongs to
  std::string event_id;       // the timeline event, may be empty

  bool operator==(const AttachmentInfo&) const = default;
};

/// The record as compact JSON, keys in their fixed order.
std::string attachment_json(const AttachmentInfo& record);

/// The records as a compact JSON array.
std::string attachment_list_json(const std::vector<AttachmentInfo>& records);

/// The index text: pretty JSON with two spaces per level, ": " between key and value, "[]" when empty,
/// no final line break.
std::string index_text(const std::vector<AttachmentInfo>& records);

/// Reads an index text: an array of objects that each carry the eight keys once, a string for each text
/// field and a non-negative integer for `size`; other keys are ignored; only white space may follow.
/// Failure: the reader's text, naming the problem with its line and column.
Result<std::vector<AttachmentInfo>> parse_index(std::string_view text);

/// Removes every record with this id, keeping the others in their order.
void remove_attachment_record(std::vector<AttachmentInfo>& records, std::string_view id);

}  // namespace tarnivo::commands
