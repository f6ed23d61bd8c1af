#pragma once
// Whole-file reads and writes, with the system's error text as the failure. Callers add their own prefix.

#include <filesystem>   // std::filesystem::path
#include <string>       // std::string
#include <string_view>  // std::string_view

#include "result.h"

namespace tarnivo::commands {

/// The operating system's description of an errno value.
std::string system_error_text(int error_number);

/// Whether the path's attributes can be read (following symbolic links).
bool can_read_attributes(const std::filesystem::path& path);

/// Creates the folder and every missing parent; an existing folder is no error.
Status create_folders(const std::filesystem::path& path);

/// Reads the whole file as bytes.
Result<std::string> read_file(const std::filesystem::path& path);

/// Reads the whole file as UTF-8 text; ill-formed UTF-8 fails with "stream did not contain valid UTF-8".
Result<std::string> read_text_file(const std::filesystem::path& path);

/// A file open for writing from its start, closed at the end of its life.
class FileWriter {
 public:
  /// Creates the file, or truncates it.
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

/// Replaces the file with the bytes so that a crash or a full disk never leaves a truncated or mixed file:
/// the bytes go to a new file in the same folder, which is flushed to the disk and then renamed over the old
/// one. On failure the old file is left whole and the temporary file is removed.
Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

/// Deletes the file (never a folder).
Status delete_file(const std::filesystem::path& path);

/// Copies the file onto the target, replacing a file there; missing folders on the way are not created.
Status copy_file_over(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tarnivo::commands
