#pragma once
// An exclusive lock shared with other processes: flock on a lock file, held for the life of the object.

#include <filesystem>  // std::filesystem::path

#include "result.h"

namespace tarnivo::commands {

class FileLock {
 public:
  /// Opens the lock file (created when absent) and waits until this process holds its exclusive lock.
  /// Failure: the system's text.
  static Result<FileLock> exclusive(const std::filesystem::path& lock_file);
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  /// Closing the file releases the lock; the lock file stays, for the next holder.
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace tarnivo::commands
