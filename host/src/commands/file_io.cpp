// Whole-file operations over POSIX descriptors.
#include "file_io.h"

#include <fcntl.h>     // open, fcntl
#include <sys/file.h>  // flock
#include <sys/stat.h>  // stat, fstat
#include <unistd.h>    // read, write, close, fsync, unlink

#include <cerrno>        // errno
#include <cstdio>        // std::rename
#include <system_error>  // std::system_category, std::error_code
#include <utility>       // std::exchange

#include "file_descriptor.h"
#include "private_files.h"
#include "store_names.h"
#include "utf8.h"

namespace tarnivo::commands {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNulInPath = "file name contains a NUL character";

bool holds_nul(const fs::path& path) { return path.native().find('\0') != std::string::npos; }

Failure last_system_error() { return Failure{system_error_text(errno)}; }

int open_retrying(const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(name, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

/// Writes every byte, going on after short writes and interruptions; returns 0 or the errno.
int write_all(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

/// Waits for an exclusive flock of the file; 0 or the errno.
int lock_exclusively(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

/// Makes a finished rename durable; a failure here changes nothing the caller can act on.
void sync_folder(const fs::path& folder) {
  FileDescriptor fd(open_retrying(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (fd.valid()) ::fsync(fd.get());
}

}  // namespace

std::string system_error_text(int error_number) { return std::system_category().message(error_number); }

Result<int> open_regular_file(const fs::path& path, int flags, mode_t mode) {
  if (holds_nul(path)) return Failure{std::string(kNulInPath)};
  // O_NONBLOCK: opening a pipe would otherwise wait for its other end, and a device's driver might wait too.
  // O_NOCTTY: a terminal in the file's place must not become the process's.
  FileDescriptor fd(open_retrying(path.c_str(), flags | O_NONBLOCK | O_NOCTTY, mode));
  if (!fd.valid()) {
    // Only a special file gives ENXIO: a pipe opened for writing that no one reads, a socket, a device
    // without its driver.
    return errno == ENXIO ? Failure{std::string(kNotRegularFile)} : last_system_error();
  }
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return last_system_error();
  if (S_ISDIR(info.st_mode)) return Failure{system_error_text(EISDIR)};
  if (!S_ISREG(info.st_mode)) return Failure{std::string(kNotRegularFile)};
  const int status_flags = ::fcntl(fd.get(), F_GETFL);
  if (status_flags < 0 || ::fcntl(fd.get(), F_SETFL, status_flags & ~O_NONBLOCK) != 0) return last_system_error();
  return fd.release();
}

bool can_read_attributes(const fs::path& path) {
  struct stat info;
  return !holds_nul(path) && ::lstat(path.c_str(), &info) == 0;
}

namespace {

/// Creates one folder (0700) unless something is there already; 0 or the errno.
int make_folder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), kPrivateFolderMode) == 0 || errno == EEXIST) return 0;
  return errno;
}

/// 0 when the folder is absent or a folder of its own; ELOOP for a symbolic link, ENOTDIR for anything else.
int linked_or_not_folder(const fs::path& folder) {
  struct stat info;
  if (::lstat(folder.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISLNK(info.st_mode)) return ELOOP;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

Status create_folders(const fs::path& path) {
  if (holds_nul(path)) return Failure{std::string(kNulInPath)};
  fs::path folder;
  for (const fs::path& part : path) {
    folder /= part;
    if (part.empty() || part == folder.root_path()) continue;
    if (const int error = make_folder(folder)) return Failure{system_error_text(error)};
  }
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return last_system_error();
  if (!S_ISDIR(info.st_mode)) return Failure{system_error_text(ENOTDIR)};
  return done();
}

Status create_store_folders(const fs::path& base, const fs::path& relative) {
  if (holds_nul(base) || holds_nul(relative)) return Failure{std::string(kNulInPath)};
  fs::path folder = base;
  for (const fs::path& part : relative) {
    folder /= part;
    if (const int error = make_folder(folder)) return Failure{system_error_text(error)};
    if (const int error = linked_or_not_folder(folder)) return Failure{system_error_text(error)};
  }
  return done();
}

Status refuse_linked_folders(const fs::path& base, const fs::path& relative) {
  if (holds_nul(base) || holds_nul(relative)) return Failure{std::string(kNulInPath)};
  fs::path folder = base;
  for (const fs::path& part : relative) {
    folder /= part;
    if (const int error = linked_or_not_folder(folder); error == ELOOP) return Failure{system_error_text(error)};
  }
  return done();
}

Result<std::string> read_file(const fs::path& path) {
  if (holds_nul(path)) return Failure{std::string(kNulInPath)};
  Result<int> opened = open_regular_file(path, O_RDONLY | O_NOFOLLOW);
  if (!opened.ok()) return opened.failure();
  FileDescriptor fd(opened.value());
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return last_system_error();
  std::string bytes;
  bytes.resize(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0);
  std::size_t filled = 0;
  while (true) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + 64 * 1024);  // the file grew, or reports no size
    const ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_system_error();
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return bytes;
}

Result<std::string> read_text_file(const fs::path& path) {
  Result<std::string> bytes = read_file(path);
  if (bytes.ok() && !is_valid_utf8(bytes.value())) return Failure{"stream did not contain valid UTF-8"};
  return bytes;
}

Result<FileWriter> FileWriter::create(const fs::path& path) {
  if (holds_nul(path)) return Failure{std::string(kNulInPath)};
  Result<int> opened = open_regular_file(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, kPrivateFileMode);
  if (!opened.ok()) return opened.failure();
  return FileWriter(opened.value());
}

FileWriter::FileWriter(FileWriter&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileWriter::~FileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

Status FileWriter::write(std::string_view bytes) {
  if (const int error = write_all(fd_, bytes)) return Failure{system_error_text(error)};
  return done();
}

Status FileWriter::close() {
  const int fd = std::exchange(fd_, -1);
  if (fd >= 0 && ::close(fd) != 0) return last_system_error();
  return done();
}

Status write_file(const fs::path& path, std::string_view bytes) {
  Result<FileWriter> file = FileWriter::create(path);
  if (!file.ok()) return file.failure();
  if (Status written = file.value().write(bytes); !written.ok()) return written;
  return file.value().close();
}

Result<ReplacementFile> ReplacementFile::create(const fs::path& path) {
  if (holds_nul(path)) return Failure{std::string(kNulInPath)};
  const fs::path folder = path.parent_path();
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path temporary = folder / temporary_name();
    FileDescriptor fd(open_retrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, kPrivateFileMode));
    if (!fd.valid()) {
      if (errno == EEXIST) continue;
      return last_system_error();
    }
    // The clean-up at start-up of another process may have found the file before this lock was taken and
    // removed it (it holds the lock while it removes, so the wait is short): then write under another name.
    if (const int error = lock_exclusively(fd.get())) return Failure{system_error_text(error)};
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) return last_system_error();
    if (info.st_nlink == 0) continue;
    return ReplacementFile(path, std::move(temporary), fd.release());
  }
  return Failure{system_error_text(EEXIST)};
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), fd_(std::exchange(other.fd_, -1)) {}

ReplacementFile::~ReplacementFile() { discard(); }

void ReplacementFile::discard() noexcept {
  if (fd_ < 0) return;
  ::unlink(temporary_.c_str());  // before the close, so the lock still says that the file is in use
  ::close(std::exchange(fd_, -1));
}

Failure ReplacementFile::abandon(int error) {
  discard();
  return Failure{system_error_text(error)};
}

Status ReplacementFile::write(std::string_view bytes) {
  if (const int error = write_all(fd_, bytes)) return abandon(error);
  return done();
}

Status ReplacementFile::commit() {
  if (::fsync(fd_) != 0) return abandon(errno);
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return abandon(errno);
  // Renamed: the data is on the disk, so a failing close can no longer lose any of it.
  ::close(std::exchange(fd_, -1));
  sync_folder(target_.parent_path());
  return done();
}

Status write_file_atomically(const fs::path& path, std::string_view bytes) {
  Result<ReplacementFile> file = ReplacementFile::create(path);
  if (!file.ok()) return file.failure();
  if (Status written = file.value().write(bytes); !written.ok()) return written;
  return file.value().commit();
}

Status delete_file(const fs::path& path) {
  if (holds_nul(path)) return Failure{std::string(kNulInPath)};
  if (::unlink(path.c_str()) != 0) return last_system_error();
  return done();
}

namespace {

/// Opens the target of a copy for writing from its start: a new file with the mode of the user's own files,
/// or the file there emptied. The source itself (`source` is its attributes) is refused, since emptying it
/// would lose what is to be copied.
Result<int> open_copy_target(const fs::path& to, const struct stat& source) {
  bool created = true;
  FileDescriptor fd(open_retrying(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, user_file_mode()));
  if (!fd.valid() && errno == EEXIST) {
    created = false;
    Result<int> existing = open_regular_file(to, O_WRONLY);
    if (!existing.ok()) return existing.failure();
    fd = FileDescriptor(existing.value());
  }
  if (!fd.valid()) return last_system_error();
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return last_system_error();
  if (info.st_dev == source.st_dev && info.st_ino == source.st_ino) return Failure{system_error_text(EINVAL)};
  // The process's creation mask may be narrower than the user's (see private_files.h).
  if (created ? ::fchmod(fd.get(), user_file_mode()) != 0 : ::ftruncate(fd.get(), 0) != 0) {
    return last_system_error();
  }
  return fd.release();
}

}  // namespace

Status copy_file_over(const fs::path& from, const fs::path& to) {
  if (holds_nul(from) || holds_nul(to)) return Failure{std::string(kNulInPath)};
  Result<int> opened_source = open_regular_file(from, O_RDONLY | O_NOFOLLOW);
  if (!opened_source.ok()) return opened_source.failure();
  FileDescriptor source(opened_source.value());
  struct stat info;
  if (::fstat(source.get(), &info) != 0) return last_system_error();
  Result<int> opened = open_copy_target(to, info);
  if (!opened.ok()) return opened.failure();
  FileDescriptor target(opened.value());
  std::string buffer(256 * 1024, '\0');
  while (true) {
    const ssize_t n = ::read(source.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_system_error();
    }
    if (n == 0) break;
    if (const int error = write_all(target.get(), std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
      return Failure{system_error_text(error)};
    }
  }
  if (::close(target.release()) != 0) return last_system_error();
  return done();
}

}  // namespace tarnivo::commands
