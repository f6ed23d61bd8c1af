#include "instance_lock.h"

#include <fcntl.h>     // open
#include <sys/file.h>  // flock
#include <unistd.h>    // close

#include <cerrno>        // errno
#include <cstring>       // std::strerror
#include <string>        // std::string
#include <system_error>  // std::error_code
#include <utility>       // std::exchange

namespace tarnivo::app {

namespace fs = std::filesystem;

struct LockTaking {
  static InstanceLock held(int descriptor) { return InstanceLock(descriptor); }
};

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (descriptor_ >= 0) ::close(descriptor_);  // closing the last descriptor of the file releases the lock
}

commands::Result<InstanceLockClaim> take_instance_lock(const fs::path& file) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) return commands::Failure{"cannot create " + file.parent_path().string() + ": " + error.message()};
  // Close-on-exec: a browser or file manager started from the window must not keep the lock after us.
  const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) return commands::Failure{"cannot open " + file.string() + ": " + std::strerror(errno)};
  if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return InstanceLockClaim(LockTaking::held(descriptor));
  const int cause = errno;
  ::close(descriptor);
  if (cause == EWOULDBLOCK) return InstanceLockClaim(HeldElsewhere{});
  return commands::Failure{"cannot lock " + file.string() + ": " + std::strerror(cause)};
}

}  // namespace tarnivo::app
