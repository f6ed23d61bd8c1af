#include "key_file.h"

#include <fcntl.h>     // open, O_*
#include <sys/stat.h>  // mkdir, fstat, fchmod, lstat, chmod
#include <unistd.h>    // read, write, close, fsync, link, unlink

#include <cerrno>   // errno
#include <cstring>  // std::strerror
#include <string>   // std::string
#include <system_error>  // std::error_code

#include "commands/file_descriptor.h"

namespace tarnivo::keys {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

using commands::Failure;

std::string system_text(int error_number) { return std::strerror(error_number); }

// Narrows an existing folder to its owner; errno is kept for the caller on failure.
bool narrow_folder(const std::filesystem::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  if ((info.st_mode & 0777) != kFolderMode && ::chmod(folder.c_str(), kFolderMode) != 0) return false;
  return true;
}

commands::Status make_private_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  if (error) return Failure{"Cannot write the key file: " + error.message()};
  if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) {
    return Failure{"Cannot write the key file: " + system_text(errno)};
  }
  if (!narrow_folder(folder)) return Failure{"Cannot write the key file: " + system_text(errno)};
  return commands::done();
}

std::optional<std::string> read_all(int fd) {
  std::string text;
  char buffer[256];
  for (;;) {
    const auto count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (count == 0) return text;
    text.append(buffer, static_cast<std::size_t>(count));
    if (text.size() > 4096) return text;  // far longer than a key: not ours
  }
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const auto count = ::write(fd, text.data(), text.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

}  // namespace

commands::Result<std::optional<SealKey>> read_key_file(const std::filesystem::path& folder) {
  const auto path = folder / kKeyFileName;
  // O_NONBLOCK: a pipe in the file's place would otherwise hold the open until something writes to it. It is
  // no file of ours: it holds no key.
  commands::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) {
    if (errno == ENOENT) return std::optional<SealKey>{};
    return Failure{"Cannot read the key file: " + system_text(errno)};
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Failure{"Cannot read the key file: " + system_text(errno)};
  if (!S_ISREG(info.st_mode)) return std::optional<SealKey>{};
  if ((info.st_mode & 0777) != kFileMode && ::fchmod(file.get(), kFileMode) != 0) {
    return Failure{"Cannot read the key file: " + system_text(errno)};
  }
  if (!narrow_folder(folder)) return Failure{"Cannot read the key file: " + system_text(errno)};
  const auto text = read_all(file.get());
  if (!text) return Failure{"Cannot read the key file: " + system_text(errno)};
  return seal_key_from_text(*text);
}

commands::Result<SealKey> create_key_file(const std::filesystem::path& folder, const SealKey& key) {
  if (auto made = make_private_folder(folder); !made.ok()) return made.failure();
  const auto path = folder / kKeyFileName;
  auto temporary = (folder / (std::string(kKeyFileName) + ".XXXXXX")).string();
  commands::FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));  // created with mode 0600
  if (!file.valid()) return Failure{"Cannot write the key file: " + system_text(errno)};
  const auto fail = [&](int error_number) {
    ::unlink(temporary.c_str());
    return Failure{"Cannot write the key file: " + system_text(error_number)};
  };
  if (::fchmod(file.get(), kFileMode) != 0 || !write_all(file.get(), seal_key_to_text(key) + "\n") ||
      ::fsync(file.get()) != 0) {
    return fail(errno);
  }
  // link() refuses to replace a file, so a key written meanwhile by another instance wins over ours.
  if (::link(temporary.c_str(), path.c_str()) == 0) {
    ::unlink(temporary.c_str());
    return key;
  }
  if (errno != EEXIST) return fail(errno);
  auto existing = read_key_file(folder);
  if (existing.ok() && existing.value()) {
    ::unlink(temporary.c_str());
    return *existing.value();
  }
  // The file there holds no key: ours takes its place.
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
  return key;
}

}  // namespace tarnivo::keys
