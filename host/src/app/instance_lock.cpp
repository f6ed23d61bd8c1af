#include "instance_lock.h"

#include <string>        // std::string
#include <system_error>  // std::error_code
#include <utility>       // std::move

namespace tarnivo::app {

namespace fs = std::filesystem;

commands::Result<InstanceLockClaim> take_instance_lock(const fs::path& file) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) return commands::Failure{"cannot create " + file.parent_path().string() + ": " + error.message()};
  auto lock = commands::FileLock::try_exclusive(file);
  if (!lock.ok()) return commands::Failure{"cannot lock " + file.string() + ": " + lock.error()};
  if (!lock.value()) return InstanceLockClaim(HeldElsewhere{});
  return InstanceLockClaim(std::move(*lock.value()));
}

}  // namespace tarnivo::app
