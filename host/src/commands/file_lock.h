#pragma once
// An exclusive lock shared with other processes: flock on a lock file, held for the life of the object.
// The kernel drops it when the process ends, however it ends.

#include <filesystem>  // std::filesystem::path
#include <optional>    // std::optional

#include "result.h"

namespace tarnivo::commands {

class FileLock {
 public:
  /// Opens the lock file (created when absent) and waits until this process holds its exclusive lock.
  /// Failure: the system's text.
  static Result<FileLock> exclusive(const std::filesystem::path& lock_file);
  /// The same without waiting: no lock while another process holds it.
  static Result<std::optional<FileLock>> try_exclusive(const std::filesystem::path& lock_file);
  /// The same on a folder itself, which must exist. The folder is reached through symbolic links, as any
  /// program that works in it reaches it, so the lock belongs to the folder that they would share.
  static Result<std::optional<FileLock>> try_exclusive_on_folder(const std::filesystem::path& folder);
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  /// Closing the file releases the lock; the lock file stays, for the next holder.
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  /// Opens the lock file, created when absent (readable and writable by its owner alone), not inherited by
  /// programs that this process starts. A symbolic link in its place is refused (the system's text for ELOOP),
  /// so that no file is ever created where a link points, and so is anything but a regular file
  /// (open_regular_file).
  static Result<FileLock> open(const std::filesystem::path& lock_file);
  /// Takes the exclusive lock of an opened file without waiting: no lock while another process holds it.
  static Result<std::optional<FileLock>> try_lock(Result<FileLock> opened);
  int fd_;
};

}  // namespace tarnivo::commands
