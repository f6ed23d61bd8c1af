#pragma once
// Whole-file reads and writes, with the system's error text as the failure. Callers add their own prefix.

#include <sys/types.h>  // mode_t

#include <filesystem>   // std::filesystem::path
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <utility>      // std::move

#include "result.h"

namespace tarnivo::commands {

/// The operating system's description of an errno value.
std::string system_error_text(int error_number);

/// The reason given for a pipe, socket or device in place of one of the store's files (the system has no
/// text of its own for it).
inline constexpr std::string_view kNotRegularFile = "Not a regular file";

/// Opens a file with open(2)'s `flags` (and `mode`, should they create it) without waiting on anything
/// behind it, such as a pipe's other end or a device, and gives the descriptor only when it is a regular
/// file; it then blocks again as a file's reads and writes do. Anything else is refused with
/// kNotRegularFile, or with the system's text for a folder. The caller owns the descriptor.
Result<int> open_regular_file(const std::filesystem::path& path, int flags, mode_t mode = 0);

/// Whether the path's own attributes can be read: a symbolic link counts as there, whatever it points to.
bool can_read_attributes(const std::filesystem::path& path);

/// Creates the folder and every missing parent, each readable by its owner alone (0700); an existing folder
/// is no error and keeps its mode. Symbolic links on the way are followed (the user may keep the data
/// elsewhere).
Status create_folders(const std::filesystem::path& path);

/// Creates the folders of `relative` below `base` as create_folders does, except that none of them may be a
/// symbolic link: the store's own folders never lead out of it. Failure: the system's text (for a link, that
/// of ELOOP).
Status create_store_folders(const std::filesystem::path& base, const std::filesystem::path& relative);

/// Refuses, with the system's text for ELOOP, a folder of `relative` below `base` that is a symbolic link;
/// folders that do not exist are no failure. Creates nothing.
Status refuse_linked_folders(const std::filesystem::path& base, const std::filesystem::path& relative);

/// Reads the whole file as bytes. A symbolic link is not followed (the system's text for ELOOP), and only a
/// regular file is read (open_regular_file).
Result<std::string> read_file(const std::filesystem::path& path);

/// Reads the whole file as UTF-8 text; ill-formed UTF-8 fails with "stream did not contain valid UTF-8".
Result<std::string> read_text_file(const std::filesystem::path& path);

/// A file open for writing from its start, closed at the end of its life.
class FileWriter {
 public:
  /// Creates the file (readable and writable by its owner alone), or truncates it; a symbolic link in its
  /// place is not followed, and anything but a regular file is refused (open_regular_file).
  static Result<FileWriter> create(const std::filesystem::path& path);
  FileWriter(FileWriter&& other) noexcept;
  FileWriter& operator=(FileWriter&&) = delete;
  ~FileWriter();

  /// Appends every byte, going on after short writes.
  Status write(std::string_view bytes);
  /// Closes the file; its failure can be the first sign of a failed write.
  Status close();

 private:
  explicit FileWriter(int fd) : fd_(fd) {}
  int fd_;
};

/// Writes the bytes over the file in place: created, or truncated first.
Status write_file(const std::filesystem::path& path, std::string_view bytes);

/// A new version of a file, written beside it under a temporary name (temporary_name) and put in its place
/// by commit(), so that a crash or a full disk never leaves a truncated or mixed file. Until then the old
/// file stays whole; a failure, or a writer dropped without commit, removes the temporary file. The file is
/// readable and writable by its owner alone. The writer holds an exclusive flock on the temporary file for
/// its whole life, which tells the clean-up at start-up that it is in use.
class ReplacementFile {
 public:
  static Result<ReplacementFile> create(const std::filesystem::path& path);
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ~ReplacementFile();

  /// Appends every byte, going on after short writes; a failure removes the temporary file.
  Status write(std::string_view bytes);
  /// Flushes the file to the disk and renames it over the target; a failure removes the temporary file.
  Status commit();

 private:
  ReplacementFile(std::filesystem::path target, std::filesystem::path temporary, int fd)
      : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}
  /// Removes and closes the temporary file, unless already committed or discarded.
  void discard() noexcept;
  /// Discards the file and gives the failure of `error`.
  Failure abandon(int error);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_;  // -1 once committed or abandoned
};

/// Replaces the file with the bytes through a ReplacementFile.
Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

/// Deletes the file (never a folder).
Status delete_file(const std::filesystem::path& path);

/// Copies the file onto the target, replacing a file there; missing folders on the way are not created. The
/// source is not followed when it is a symbolic link; the target is taken as it stands. Both must be regular
/// files (open_regular_file): a pipe or a device would hold the copy until its other end answers. A new target
/// gets the mode of the user's own files (user_file_mode), being the user's copy; a replaced one keeps its mode.
Status copy_file_over(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tarnivo::commands
