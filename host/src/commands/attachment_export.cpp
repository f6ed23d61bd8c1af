// export_attachment.
#include "attachment_export.h"

#include <filesystem>  // std::filesystem::path
#include <string>      // std::string

#include "attachment_store.h"
#include "file_io.h"
#include "name_checks.h"

namespace tarnivo::commands {

// Both names are checked before they become parts of a path. attachments_dir creates the store's
// folder when absent, so even an export can fail on creating it. The file's presence is tested
// before the folder check, so a missing file is reported as not found, and the folder check must
// stay ahead of the copy, which would otherwise read through a folder it refuses.
Status export_attachment(const AppHandle& app, std::string_view profile_id, std::string_view stored_name,
                         std::string_view target_path) {
  if (auto refused = check_profile_id(profile_id)) return *refused;
  if (auto refused = check_stored_name(stored_name)) return *refused;
  Result<std::filesystem::path> attachments = attachments_dir(app);
  if (!attachments.ok()) return attachments.failure();
  const std::filesystem::path source = attachments.value() / profile_id / stored_name;
  if (!can_read_attributes(source)) return Failure{"Source file not found: " + std::string(stored_name)};
  if (Status inside = refuse_linked_folders(attachments.value(), profile_id); !inside.ok()) {
    return Failure{"Cannot copy file: " + inside.error()};
  }
  if (Status copied = copy_file_over(source, std::filesystem::path(target_path)); !copied.ok()) {
    return Failure{"Cannot copy file: " + copied.error()};
  }
  return done();
}

}  // namespace tarnivo::commands
