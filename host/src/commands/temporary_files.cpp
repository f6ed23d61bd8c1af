// Start-up clean-up of temporary files left by interrupted writes.
#include "temporary_files.h"

#include <fcntl.h>     // open
#include <sys/file.h>  // flock
#include <sys/stat.h>  // fstat
#include <unistd.h>    // close, unlink

#include <system_error>  // std::error_code

#include "data_dir.h"
#include "store_names.h"

namespace tarnivo::commands {

namespace fs = std::filesystem;

namespace {

/// Owns a descriptor opened only to examine a file.
class OpenFile {
 public:
  explicit OpenFile(const fs::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

/// Removes the file when it is a regular file that no live writer holds. The lock is held while the file is
/// removed, and the name must still be that file's (a writer renames its file when done), so neither a
/// writer's file nor the file it became is ever removed.
bool remove_if_stale(const fs::path& path) {
  OpenFile file(path);
  if (file.get() < 0) return false;
  struct stat info;
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return false;
  struct stat named;
  if (::lstat(path.c_str(), &named) != 0 || named.st_dev != info.st_dev || named.st_ino != info.st_ino) return false;
  return ::unlink(path.c_str()) == 0;
}

/// The temporary files directly in each folder directly under `parent` (symbolic links are not followed).
std::size_t clean_folders_under(const fs::path& parent) {
  std::size_t removed = 0;
  std::error_code error;
  for (fs::directory_iterator folders(parent, error), end; !error && folders != end; folders.increment(error)) {
    std::error_code type_error;
    if (!folders->is_directory(type_error) || folders->is_symlink(type_error)) continue;
    std::error_code list_error;
    for (fs::directory_iterator files(folders->path(), list_error); !list_error && files != end;
         files.increment(list_error)) {
      if (!is_temporary_name(files->path().filename().native())) continue;
      if (remove_if_stale(files->path())) ++removed;
    }
  }
  return removed;
}

}  // namespace

std::size_t remove_stale_temporary_files(const fs::path& data_dir) {
  return clean_folders_under(data_dir / "profiles") + clean_folders_under(data_dir / "attachments");
}

std::size_t remove_stale_temporary_files(const AppHandle& app) {
  Result<fs::path> data_dir = app_data_path(app);
  return data_dir.ok() ? remove_stale_temporary_files(data_dir.value()) : 0;
}

}  // namespace tarnivo::commands
