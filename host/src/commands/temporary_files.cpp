// Start-up clean-up of temporary files left by interrupted writes.
#include "temporary_files.h"

#include <dirent.h>    // fdopendir, readdir, dirfd, closedir
#include <fcntl.h>     // openat
#include <sys/file.h>  // flock
#include <sys/stat.h>  // fstat, fstatat
#include <unistd.h>    // close, unlinkat

#include <memory>  // std::unique_ptr

#include "data_dir.h"
#include "file_descriptor.h"
#include "store_names.h"

namespace tarnivo::commands {

namespace fs = std::filesystem;

namespace {

struct CloseFolder {
  void operator()(DIR* folder) const { ::closedir(folder); }
};
using FolderListing = std::unique_ptr<DIR, CloseFolder>;

/// A listing of the folder `name` inside the open folder `parent`, made only when it is a folder of its own:
/// a symbolic link in its place is not followed, so nothing outside the data folder is listed or changed.
FolderListing list_own_folder(int parent, const char* name) {
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  FolderListing listing(::fdopendir(fd));
  if (!listing) ::close(fd);
  return listing;
}

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

/// Removes the entry `name` of the open folder when it is a regular file that no live writer holds. The lock
/// is held while the file is removed, and the name must still be that file's (a writer renames its file when
/// done), so neither a writer's file nor the file it became is ever removed. Opening it waits on nothing
/// (O_NONBLOCK), whatever is there.
bool remove_if_stale(int folder, const char* name) {
  FileDescriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return false;
  struct stat info;
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return false;
  struct stat named;
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != info.st_dev ||
      named.st_ino != info.st_ino) {
    return false;
  }
  return ::unlinkat(folder, name, 0) == 0;
}

/// The stale temporary files directly in the listed folder.
std::size_t clean_folder(DIR* folder) {
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (is_temporary_name(entry->d_name) && remove_if_stale(::dirfd(folder), entry->d_name)) ++removed;
  }
  return removed;
}

/// The stale temporary files in each folder directly under the store's folder `name` (`profiles`,
/// `attachments`) of the open data folder. Neither that folder nor those under it may be symbolic links.
std::size_t clean_folders_under(int data_folder, const char* name) {
  const FolderListing parent = list_own_folder(data_folder, name);
  if (!parent) return 0;
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(parent.get())) {
    if (is_dot_or_dot_dot(entry->d_name)) continue;
    if (const FolderListing folder = list_own_folder(::dirfd(parent.get()), entry->d_name)) {
      removed += clean_folder(folder.get());
    }
  }
  return removed;
}

}  // namespace

std::size_t remove_stale_temporary_files(const fs::path& data_dir) {
  // The data folder itself may be a link (the user's data kept on another disk): it is followed.
  FileDescriptor data_folder(::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!data_folder.valid()) return 0;
  return clean_folders_under(data_folder.get(), "profiles") + clean_folders_under(data_folder.get(), "attachments");
}

std::size_t remove_stale_temporary_files(const AppHandle& app) {
  Result<fs::path> data_dir = app_data_path(app);
  return data_dir.ok() ? remove_stale_temporary_files(data_dir.value()) : 0;
}

}  // namespace tarnivo::commands
