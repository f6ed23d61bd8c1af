// FileLock over open and flock.
#include "file_lock.h"

#include <fcntl.h>     // open
#include <sys/file.h>  // flock
#include <unistd.h>    // close

#include <cerrno>   // errno, EINTR, EWOULDBLOCK
#include <string>   // std::string
#include <utility>  // std::exchange, std::move

#include "file_io.h"

namespace tarnivo::commands {

// Takes exclusive flock locks on a lock file or a folder, each tied to one descriptor that a
// FileLock owns. The descriptor is wrapped in a FileLock before flock is tried, so a failed or
// refused attempt closes it on return. Waiting happens in exclusive alone; the two non-waiting
// forms share try_lock.
Result<FileLock> FileLock::open(const std::filesystem::path& lock_file) {
  Result<int> fd = open_regular_file(lock_file, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (!fd.ok()) return fd.failure();
  return FileLock(fd.value());
}

Result<FileLock> FileLock::exclusive(const std::filesystem::path& lock_file) {
  Result<FileLock> lock = open(lock_file);  // closes the file on every way out
  if (!lock.ok()) return lock;
  // A signal can end the wait with EINTR before the lock is held, so the call is repeated.
  while (::flock(lock.value().fd_, LOCK_EX) != 0) {
    if (errno != EINTR) return Failure{system_error_text(errno)};
  }
  return lock;
}

// An empty optional means the lock is held elsewhere; a Failure means that opening or locking went
// wrong.
Result<std::optional<FileLock>> FileLock::try_lock(Result<FileLock> lock) {
  if (!lock.ok()) return Failure{lock.error()};
  while (::flock(lock.value().fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::optional<FileLock>();
    if (errno != EINTR) return Failure{system_error_text(errno)};
  }
  return std::optional<FileLock>(std::move(lock.value()));
}

Result<std::optional<FileLock>> FileLock::try_exclusive(const std::filesystem::path& lock_file) {
  return try_lock(open(lock_file));
}

Result<std::optional<FileLock>> FileLock::try_exclusive_on_folder(const std::filesystem::path& folder) {
  // c_str() would end at the NUL and lock a different folder.
  if (folder.native().find('\0') != std::string::npos) return Failure{"file name contains a NUL character"};
  int fd;
  do {
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failure{system_error_text(errno)};
  return try_lock(FileLock(fd));
}

// The source is left at -1, so its destructor does not close the descriptor and drop the lock.
FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  // Without this test, a self-move would close the descriptor it means to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tarnivo::commands
