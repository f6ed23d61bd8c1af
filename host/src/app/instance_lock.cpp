/*
 * Makes the folder if needed, tries for an exclusive lock without taking a refusal as an error,
 * and reports the lock, another holder or a failure naming the path.
 */
#include "instance_lock.h"

#include <optional>      // std::optional
#include <string>        // std::string
#include <system_error>  // std::error_code
#include <utility>       // std::move

namespace tarnivo::app {
namespace {

namespace fs = std::filesystem;

// Being held elsewhere is an ok result, so a caller must look inside it before counting the lock
// as its own.
commands::Result<InstanceLockClaim> claim_of(commands::Result<std::optional<InstanceLock>> lock, const fs::path& locked) {
  if (!lock.ok()) return commands::Failure{"cannot lock " + locked.string() + ": " + lock.error()};
  if (!lock.value()) return InstanceLockClaim(HeldElsewhere{});
  return InstanceLockClaim(std::move(*lock.value()));
}

commands::Status create_folder(const fs::path& folder) {
  std::error_code error;
  // A folder that already exists sets no error, though the call then returns false; hence the test
  // on the code.
  fs::create_directories(folder, error);
  if (error) return commands::Failure{"cannot create " + folder.string() + ": " + error.message()};
  return commands::done();
}

}  // namespace

commands::Result<InstanceLockClaim> take_instance_lock(const fs::path& file) {
  if (auto created = create_folder(file.parent_path()); !created.ok()) return created.failure();
  return claim_of(commands::FileLock::try_exclusive(file), file);
}

commands::Result<InstanceLockClaim> take_folder_lock(const fs::path& folder) {
  if (auto created = create_folder(folder); !created.ok()) return created.failure();
  return claim_of(commands::FileLock::try_exclusive_on_folder(folder), folder);
}

}  // namespace tarnivo::app
