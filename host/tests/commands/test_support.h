#pragma once
// Shared fixtures of the command tests: a throwaway data home and calls through the dispatcher.

#include <gtest/gtest.h>
#include <sys/resource.h>  // rlimit

#include <filesystem>   // std::filesystem::path
#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view

#include "commands/dispatch.h"

namespace tarnivo::commands::testing {

/// A fresh folder, removed with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Sets an environment variable for the life of the object and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> old_;
};

/// Base fixture: XDG_DATA_HOME points to a temporary folder, so the data folder is data_dir().
class CommandTest : public ::testing::Test {
 protected:
  CommandTest();

  /// The application's data folder (not created by the fixture).
  std::filesystem::path data_dir() const { return home_.path() / std::string(kAppIdentifier); }
  std::filesystem::path home() const { return home_.path(); }

  /// Runs a call through the dispatcher; `args` is the arguments' JSON text.
  std::optional<Answer> call(std::string_view command, std::string_view args) const;
  /// Runs a call that must be handled, and gives its answer.
  Answer answer(std::string_view command, std::string_view args) const;

 private:
  TempFolder home_;
  ScopedEnv xdg_;
};

/// Makes writes beyond `bytes` fail with EFBIG ("File too large") while it lives. Tests run as root, which
/// permission bits do not stop, but the file-size limit does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit();

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

/// The whole content of a file.
std::string read_bytes(const std::filesystem::path& path);

/// Writes a file, creating it or replacing its content.
void write_bytes(const std::filesystem::path& path, std::string_view bytes);

/// The names in a folder, sorted (empty when the folder does not exist).
std::vector<std::string> folder_names(const std::filesystem::path& folder);

/// A JSON string literal of the text, for building argument objects.
std::string json_quoted(std::string_view text);

}  // namespace tarnivo::commands::testing
