// The four attachment commands and the index file beside the stored files.
#include "attachment_store.h"

#include <memory>   // std::make_unique_for_overwrite
#include <utility>  // std::move

#include "base64.h"
#include "data_dir.h"
#include "file_io.h"
#include "file_lock.h"
#include "identifiers.h"
#include "name_checks.h"
#include "store_names.h"
#include "utc_time.h"

namespace tarnivo::commands {

namespace fs = std::filesystem;

namespace {

/// Writes the decoding of checked base64 as the new file, a piece at a time through one small buffer, so
/// that a large file needs no second copy of itself in memory (whose pages would cost more to fault in than
/// the decoding). The file appears under its name only once it is whole and on the disk; a failure leaves
/// nothing behind. Gives the number of bytes written.
Result<std::uint64_t> write_decoded_file(const fs::path& path, std::string_view base64) {
  constexpr std::size_t kPiece = 256 * 1024;  // a multiple of four characters
  Result<ReplacementFile> file = ReplacementFile::create(path);
  if (!file.ok()) return file.failure();
  const auto bytes = std::make_unique_for_overwrite<char[]>(decoded_base64_capacity(kPiece));
  std::uint64_t size = 0;
  for (std::size_t at = 0; at < base64.size(); at += kPiece) {
    // Checked beforehand, so decoding cannot fail here.
    const std::size_t length = decode_base64_to(base64.substr(at, kPiece), bytes.get()).value();
    if (Status written = file.value().write(std::string_view(bytes.get(), length)); !written.ok()) {
      return written.failure();
    }
    size += length;
  }
  if (Status committed = file.value().commit(); !committed.ok()) return committed.failure();
  return size;
}

/// Reads the profile's records, lets `change` alter them and writes them back, all under the index's lock:
/// another process of the host doing the same waits, so that neither loses the other's records. Failure:
/// the system's or the reader's text alone.
template <class Change>
Status update_index(const AppHandle& app, std::string_view profile_id, Change change) {
  Result<fs::path> path = index_path(app, profile_id);
  if (!path.ok()) return path.failure();
  Result<FileLock> lock = FileLock::exclusive(path.value().parent_path() / kIndexLockName);
  if (!lock.ok()) return lock.failure();
  Result<std::vector<AttachmentInfo>> records = read_index(app, profile_id);
  if (!records.ok()) return records.failure();
  change(records.value());
  return write_index(app, profile_id, records.value());
}

/// The attachment's base64 ready to decode, or the decoder's failure for the first byte outside the alphabet
/// once white space is gone. The page sends plain base64, which one quick pass over the text finds to hold
/// neither white space nor a bad byte; only otherwise is the text stripped and checked byte by byte.
Result<std::string_view> checked_base64(std::string_view text, std::string& stripped) {
  if (find_invalid_base64(text) == text.size()) return text;
  const std::string_view base64 = strip_whitespace(text, stripped);
  if (auto invalid = check_base64(base64)) return *invalid;
  return base64;
}

}  // namespace

Result<fs::path> attachments_dir(const AppHandle& app) {
  Result<fs::path> data_path = app_data_path(app);
  if (!data_path.ok()) return data_path;
  const fs::path folder = data_path.value() / "attachments";
  Status created = create_folders(data_path.value());
  if (created.ok()) created = create_store_folders(data_path.value(), "attachments");
  if (!created.ok()) {
    return Failure{"Cannot create attachments dir: " + created.error()};
  }
  return folder;
}

Result<fs::path> index_path(const AppHandle& app, std::string_view profile_id) {
  Result<fs::path> attachments = attachments_dir(app);
  if (!attachments.ok()) return attachments;
  const fs::path profile_folder = attachments.value() / profile_id;
  if (Status created = create_store_folders(attachments.value(), profile_id); !created.ok()) return created.failure();
  return profile_folder / kIndexName;
}

Result<std::vector<AttachmentInfo>> read_index(const AppHandle& app, std::string_view profile_id) {
  Result<fs::path> path = index_path(app, profile_id);
  if (!path.ok()) return path.failure();
  if (!can_read_attributes(path.value())) return std::vector<AttachmentInfo>();
  Result<std::string> text = read_text_file(path.value());
  if (!text.ok()) return text.failure();
  return parse_index(text.value());
}

Status write_index(const AppHandle& app, std::string_view profile_id, const std::vector<AttachmentInfo>& records) {
  Result<fs::path> path = index_path(app, profile_id);
  if (!path.ok()) return path.failure();
  // A temporary file renamed over the old index: a failed write leaves the previous index whole.
  return write_file_atomically(path.value(), index_text(records));
}

std::string stored_name_for(std::string_view litige_ref, std::string_view id, std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? "pdf" : file_name.substr(dot + 1);
  std::string name(litige_ref);
  name.push_back('_');
  name.append(id.substr(0, 8));
  name.push_back('.');
  name.append(extension);
  return name;
}

Result<AttachmentInfo> save_attachment(const AppHandle& app, const NewAttachment& attachment) {
  if (auto refused = check_profile_id(attachment.profile_id)) return *refused;
  Result<fs::path> attachments = attachments_dir(app);
  if (!attachments.ok()) return attachments.failure();
  const fs::path profile_folder = attachments.value() / attachment.profile_id;
  if (Status created = create_store_folders(attachments.value(), attachment.profile_id); !created.ok()) {
    return Failure{"Cannot create profile dir: " + created.error()};
  }

  AttachmentInfo record;
  record.id = new_uuid_v4();
  record.stored_name = stored_name_for(attachment.litige_ref, record.id, attachment.file_name);
  if (auto refused = check_stored_name(record.stored_name)) return *refused;

  std::string stripped;
  Result<std::string_view> base64 = checked_base64(attachment.file_data_base64, stripped);
  if (!base64.ok()) return base64.failure();
  Result<std::uint64_t> written = write_decoded_file(profile_folder / record.stored_name, base64.value());
  if (!written.ok()) return Failure{"Cannot write file: " + written.error()};

  record.original_name = attachment.file_name;
  record.size = written.value();
  record.mime_type = attachment.mime_type;
  record.created_at = now_rfc3339_utc();
  record.litige_ref = attachment.litige_ref;
  record.event_id = attachment.event_id;

  Status indexed = update_index(app, attachment.profile_id, [&](std::vector<AttachmentInfo>& records) {
    records.push_back(record);
  });
  if (!indexed.ok()) {
    // The page reaches stored files only through their records: without one, the file would only hold its
    // room on the disk.
    delete_file(profile_folder / record.stored_name);
    return indexed.failure();
  }
  return record;
}

Result<std::string> read_attachment(const AppHandle& app, std::string_view profile_id, std::string_view stored_name) {
  if (auto refused = check_profile_id(profile_id)) return *refused;
  if (auto refused = check_stored_name(stored_name)) return *refused;
  Result<fs::path> attachments = attachments_dir(app);
  if (!attachments.ok()) return attachments.failure();
  const fs::path file = attachments.value() / profile_id / stored_name;
  if (!can_read_attributes(file)) return Failure{"File not found: " + std::string(stored_name)};
  if (Status inside = refuse_linked_folders(attachments.value(), profile_id); !inside.ok()) {
    return Failure{"Cannot read file: " + inside.error()};
  }
  Result<std::string> content = read_file(file);
  if (!content.ok()) return Failure{"Cannot read file: " + content.error()};
  return encode_base64(content.value());
}

Status delete_attachment(const AppHandle& app, std::string_view profile_id, std::string_view stored_name,
                         std::string_view attachment_id) {
  if (auto refused = check_profile_id(profile_id)) return *refused;
  if (auto refused = check_stored_name(stored_name)) return *refused;
  Result<fs::path> attachments = attachments_dir(app);
  if (!attachments.ok()) return attachments.failure();
  const fs::path file = attachments.value() / profile_id / stored_name;
  if (Status inside = refuse_linked_folders(attachments.value(), profile_id); !inside.ok()) {
    return Failure{"Cannot delete file: " + inside.error()};
  }
  if (can_read_attributes(file)) {
    if (Status deleted = delete_file(file); !deleted.ok()) return Failure{"Cannot delete file: " + deleted.error()};
  }
  return update_index(app, profile_id, [&](std::vector<AttachmentInfo>& records) {
    remove_attachment_record(records, attachment_id);
  });
}

Result<std::vector<AttachmentInfo>> list_attachments(const AppHandle& app, std::string_view profile_id,
                                                     std::optional<std::string_view> litige_ref) {
  if (auto refused = check_profile_id(profile_id)) return *refused;
  Result<std::vector<AttachmentInfo>> records = read_index(app, profile_id);
  if (!records.ok() || !litige_ref) return records;
  // erase_if keeps the records whose reference is the filter's, byte for byte
  std::erase_if(records.value(), [&](const AttachmentInfo& record) { return record.litige_ref != *litige_ref; });
  return records;
}

}  // namespace tarnivo::commands
