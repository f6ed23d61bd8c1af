// The process's creation mask and the modes derived from it.
#include "private_files.h"

#include <fcntl.h>     // AT_FDCWD, AT_SYMLINK_NOFOLLOW
#include <sys/stat.h>  // umask, fchmodat

#include <atomic>  // std::atomic
#include <cerrno>  // errno, ENOENT, EOPNOTSUPP

#include "file_io.h"

namespace tarnivo::commands {

namespace {

constexpr int kNotReplaced = -1;
std::atomic<int> user_mask{kNotReplaced};

}  // namespace

void make_new_files_private() {
  const mode_t previous = ::umask(077);
  int expected = kNotReplaced;
  user_mask.compare_exchange_strong(expected, static_cast<int>(previous));
}

mode_t user_file_mode() { return 0666 & ~user_creation_mask(); }

mode_t user_folder_mode() { return 0777 & ~user_creation_mask(); }

mode_t user_creation_mask() {
  int mask = user_mask.load();
  if (mask == kNotReplaced) {
    mask = static_cast<int>(::umask(0));
    ::umask(static_cast<mode_t>(mask));
  }
  return static_cast<mode_t>(mask);
}

void restore_user_creation_mask() {
  static_assert(std::atomic<int>::is_always_lock_free, "read after fork, where no lock may be taken");
  const int mask = user_mask.load();
  if (mask != kNotReplaced) ::umask(static_cast<mode_t>(mask));
}

Status make_folder_private(const std::filesystem::path& folder) {
  // AT_SYMLINK_NOFOLLOW: a symbolic link in the folder's place is left alone, and so is the folder it points
  // to, which is not the application's to change. The C library answers a link with EOPNOTSUPP (and so it
  // does, leaving the folder as it is, where /proc, which it goes through, is not mounted).
  if (::fchmodat(AT_FDCWD, folder.c_str(), kPrivateFolderMode, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT &&
      errno != EOPNOTSUPP) {
    return Failure{system_error_text(errno)};
  }
  return done();
}

}  // namespace tarnivo::commands
