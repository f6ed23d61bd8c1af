// get_storage_stats.
#include "storage_stats.h"

#include <sys/stat.h>  // lstat

#include <filesystem>  // std::filesystem::directory_iterator

#include "attachment_store.h"
#include "data_dir.h"
#include "file_io.h"
#include "json_writer.h"
#include "name_checks.h"
#include "store_names.h"
#include "utf8.h"

namespace tarnivo::commands {

namespace fs = std::filesystem;

// Measures one profile's attachment folder and writes the result as JSON. The lookup refuses a bad
// id first, then resolves the paths, and reads the folder only once it is known to be there and
// not reached through a link. Failures come back as values for the caller, and the JSON step works
// on a finished record alone.
std::string storage_stats_json(const StorageStats& stats) {
  std::string out = "{\"total_files\":" + std::to_string(stats.total_files) +
                    ",\"total_size_bytes\":" + std::to_string(stats.total_size_bytes) + ",\"attachments_path\":";
  append_json_string(out, stats.attachments_path);
  out.append(",\"data_path\":");
  append_json_string(out, stats.data_path);
  out.push_back('}');
  return out;
}

Result<StorageStats> get_storage_stats(const AppHandle& app, std::string_view profile_id) {
  // Must precede the join below: appending an absolute path such as "/etc" with operator/ would
  // discard the attachments folder altogether.
  if (auto refused = check_profile_id(profile_id)) return *refused;
  Result<fs::path> attachments = attachments_dir(app);
  if (!attachments.ok()) return attachments.failure();
  const fs::path profile_folder = attachments.value() / profile_id;
  Result<fs::path> data_dir = get_data_dir(app);
  if (!data_dir.ok()) return data_dir.failure();

  StorageStats stats;
  stats.attachments_path = to_utf8_lossy(profile_folder.native());
  stats.data_path = to_utf8_lossy(data_dir.value().native());
  // A profile without a readable folder is no failure: both counts stay 0 and the two paths are
  // still reported.
  if (!can_read_attributes(profile_folder)) return stats;
  if (Status inside = refuse_linked_folders(attachments.value(), profile_id); !inside.ok()) return inside.failure();

  std::error_code error;
  fs::directory_iterator entries(profile_folder, error);
  if (error) return Failure{error.message()};
  for (const fs::directory_entry& entry : entries) {
    // The entry's own attributes: a symbolic link counts as a link, not as what it points to.
    struct stat info;
    // An entry removed between the listing and this call is skipped, not reported as an error.
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // The index's lock file is empty bookkeeping of the host, not part of what the profile stores.
    if (entry.path().filename() == kIndexLockName) continue;
    ++stats.total_files;
    stats.total_size_bytes += static_cast<std::uint64_t>(info.st_size);
  }
  return stats;
}

}  // namespace tarnivo::commands
