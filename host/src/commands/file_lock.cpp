// FileLock over open and flock.
#include "file_lock.h"

#include <fcntl.h>     // open
#include <sys/file.h>  // flock
#include <unistd.h>    // close

#include <cerrno>   // errno, EINTR
#include <string>   // std::string
#include <utility>  // std::exchange

#include "file_io.h"

namespace tarnivo::commands {

Result<FileLock> FileLock::exclusive(const std::filesystem::path& lock_file) {
  if (lock_file.native().find('\0') != std::string::npos) return Failure{"file name contains a NUL character"};
  int fd;
  do {
    fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failure{system_error_text(errno)};
  FileLock lock(fd);  // closes the file on every way out
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return Failure{system_error_text(errno)};
  }
  return lock;
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tarnivo::commands
