#pragma once
// The attachment store: per profile, the stored files side by side in attachments/<profileId>/ under the
// data folder, and the index `_index.json` with one record per file.

#include <filesystem>   // std::filesystem::path
#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "attachment_index.h"
#include "dispatch.h"
#include "result.h"

namespace tarnivo::commands {

/// The folder `attachments` of the data folder, created with every missing parent.
/// Failure: "Cannot resolve app data dir: " or "Cannot create attachments dir: " and the reason.
Result<std::filesystem::path> attachments_dir(const AppHandle& app);

/// The path of the profile's index, its folder created when absent (failure: the system's text alone).
Result<std::filesystem::path> index_path(const AppHandle& app, std::string_view profile_id);

/// The profile's records; an absent index is an empty list. Failure: the system's or the reader's text alone.
Result<std::vector<AttachmentInfo>> read_index(const AppHandle& app, std::string_view profile_id);

/// Replaces the profile's index with the records (failure: the system's text alone).
Status write_index(const AppHandle& app, std::string_view profile_id, const std::vector<AttachmentInfo>& records);

/// The name a file is stored under: the dispute reference, "_", the first 8 characters of the id, "." and
/// the extension of the file name (the text after its last "."; "pdf" when it holds none).
std::string stored_name_for(std::string_view litige_ref, std::string_view id, std::string_view file_name);

/// What save_attachment is given (views of the call's arguments).
struct NewAttachment {
  std::string_view profile_id;
  std::string_view litige_ref;
  std::string_view event_id;
  std::string_view file_name;
  std::string_view file_data_base64;
  std::string_view mime_type;
};

/// Stores the decoded file and appends its record to the index; answers the record.
Result<AttachmentInfo> save_attachment(const AppHandle& app, const NewAttachment& attachment);

/// The stored file's content in standard base64.
Result<std::string> read_attachment(const AppHandle& app, std::string_view profile_id, std::string_view stored_name);

/// Deletes the stored file (when present) and the records with the id.
Status delete_attachment(const AppHandle& app, std::string_view profile_id, std::string_view stored_name,
                         std::string_view attachment_id);

/// The profile's records in index order, all of them or those of one dispute reference (exact match).
Result<std::vector<AttachmentInfo>> list_attachments(const AppHandle& app, std::string_view profile_id,
                                                     std::optional<std::string_view> litige_ref);

}  // namespace tarnivo::commands
