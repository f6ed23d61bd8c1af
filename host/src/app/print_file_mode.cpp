#include "print_file_mode.h"

#include <fcntl.h>     // open, O_NOFOLLOW, O_NONBLOCK
#include <sys/stat.h>  // lstat, fstat, fchmod
#include <unistd.h>    // close

#include <cerrno>  // errno, EINTR

#include "commands/file_io.h"

namespace tarnivo::app {

PrintFileOutput print_file_output(const std::filesystem::path& path) {
  struct stat info;
  return {.path = path, .existed = ::lstat(path.c_str(), &info) == 0};
}

commands::Status give_new_print_file_mode(const std::optional<PrintFileOutput>& output, mode_t mode) {
  if (!output || output->existed) return commands::done();
  int fd;
  do {
    // Not blocking: a pipe put in the file's place would otherwise hold the window until a writer came.
    fd = ::open(output->path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return commands::Failure{commands::system_error_text(errno)};
  struct stat info;
  int error = ::fstat(fd, &info) == 0 ? 0 : errno;
  if (!error && S_ISREG(info.st_mode) && ::fchmod(fd, mode) != 0) error = errno;
  ::close(fd);
  if (error) return commands::Failure{commands::system_error_text(error)};
  return commands::done();
}

}  // namespace tarnivo::app
