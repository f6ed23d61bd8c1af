#include "print_file_mode.h"

#include <fcntl.h>     // open, O_NOFOLLOW, O_NONBLOCK
#include <sys/stat.h>  // lstat, fstat, fchmod

#include <cerrno>  // errno, EINTR

#include "commands/file_descriptor.h"
#include "commands/file_io.h"

namespace tarnivo::app {

PrintFileOutput print_file_output(const std::filesystem::path& path) {
  struct stat info;
  return {.path = path, .existed = ::lstat(path.c_str(), &info) == 0};
}

commands::Status give_new_print_file_mode(const std::optional<PrintFileOutput>& output, mode_t mode) {
  if (!output || output->existed) return commands::done();
  int opened;
  do {
    // Not blocking: a pipe put in the file's place would otherwise hold the window until a writer came.
    opened = ::open(output->path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (opened < 0 && errno == EINTR);
  const commands::FileDescriptor fd(opened);
  if (!fd.valid()) return commands::Failure{commands::system_error_text(errno)};
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return commands::Failure{commands::system_error_text(errno)};
  if (S_ISREG(info.st_mode) && ::fchmod(fd.get(), mode) != 0) {
    return commands::Failure{commands::system_error_text(errno)};
  }
  return commands::done();
}

}  // namespace tarnivo::app
