// The process's creation mask and the modes derived from it.
#include "private_files.h"

#include <sys/stat.h>  // umask, chmod

#include <atomic>  // std::atomic
#include <cerrno>  // errno, ENOENT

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

mode_t user_file_mode() {
  int mask = user_mask.load();
  if (mask == kNotReplaced) {
    mask = static_cast<int>(::umask(0));
    ::umask(static_cast<mode_t>(mask));
  }
  return 0666 & ~static_cast<mode_t>(mask);
}

Status make_folder_private(const std::filesystem::path& folder) {
  if (::chmod(folder.c_str(), kPrivateFolderMode) != 0 && errno != ENOENT) return Failure{system_error_text(errno)};
  return done();
}

}  // namespace tarnivo::commands
