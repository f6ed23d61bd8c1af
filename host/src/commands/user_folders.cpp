// The user's own folders, made with the user's modes under the application's private mask.
#include "user_folders.h"

#include <fcntl.h>     // open, O_DIRECTORY, O_NOFOLLOW
#include <sys/stat.h>  // mkdir, fchmod

#include <cerrno>  // errno, EEXIST, EINTR

#include "file_descriptor.h"
#include "file_io.h"
#include "private_files.h"

namespace tarnivo::commands {

namespace fs = std::filesystem;

namespace {

/// Gives the folder just made the user's mode: the process's mask made it private. Opened without following
/// a link, so that whatever took its place in the meantime is not changed through it.
int give_user_folder_mode(const fs::path& folder) {
  int opened;
  do {
    opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (opened < 0 && errno == EINTR);
  const FileDescriptor fd(opened);
  if (!fd.valid()) return errno;
  return ::fchmod(fd.get(), user_folder_mode()) == 0 ? 0 : errno;
}

}  // namespace

Status create_user_folders(const fs::path& folder) {
  if (folder.native().find('\0') != std::string::npos) return Failure{"file name contains a NUL character"};
  fs::path made;
  for (const fs::path& part : folder) {
    made /= part;
    if (part.empty() || part == made.root_path()) continue;
    if (::mkdir(made.c_str(), user_folder_mode()) != 0) {
      if (errno == EEXIST) continue;
      return Failure{system_error_text(errno)};
    }
    if (const int error = give_user_folder_mode(made)) return Failure{system_error_text(error)};
  }
  return done();
}

}  // namespace tarnivo::commands
