// load_database and save_database.
#include "database_mirror.h"

#include "data_dir.h"
#include "file_io.h"
#include "name_checks.h"

namespace tarnivo::commands {

namespace fs = std::filesystem;

// Loads and saves one JSON text per profile, kept as database.json in the profile's own folder
// under the data folder. Both directions check the profile id before it becomes part of a path,
// then resolve the data folder, which creates it if needed even for a load. The text is passed
// through without being parsed here.
Result<std::optional<std::string>> load_database(const AppHandle& app, std::string_view profile_id) {
  if (auto refused = check_profile_id(profile_id)) return *refused;
  Result<fs::path> data_dir = get_data_dir(app);
  if (!data_dir.ok()) return data_dir.failure();
  const fs::path mirror = data_dir.value() / "profiles" / profile_id / "database.json";
  // Tested ahead of the folder check and the read, so that a profile with no mirror yet gives a
  // success holding no value instead of an error.
  if (!can_read_attributes(mirror)) return std::optional<std::string>();
  if (Status inside = refuse_linked_folders(data_dir.value(), fs::path("profiles") / profile_id); !inside.ok()) {
    return Failure{"Cannot read database: " + inside.error()};
  }
  Result<std::string> text = read_text_file(mirror);
  if (!text.ok()) return Failure{"Cannot read database: " + text.error()};
  return std::optional<std::string>(std::move(text.value()));
}

Status save_database(const AppHandle& app, std::string_view profile_id, std::string_view data_json) {
  if (auto refused = check_profile_id(profile_id)) return *refused;
  Result<fs::path> data_dir = get_data_dir(app);
  if (!data_dir.ok()) return data_dir.failure();
  const fs::path profile_folder = data_dir.value() / "profiles" / profile_id;
  // The profile folder has to exist before the write below, which puts its file there.
  if (Status created = create_store_folders(data_dir.value(), fs::path("profiles") / profile_id); !created.ok()) {
    return Failure{"Cannot create dir: " + created.error()};
  }
  // Written through a temporary file and a rename, so that a crash or a full disk mid-write leaves the
  // previous mirror whole instead of a truncated one.
  if (Status written = write_file_atomically(profile_folder / "database.json", data_json); !written.ok()) {
    return Failure{"Cannot write database: " + written.error()};
  }
  return done();
}

}  // namespace tarnivo::commands
