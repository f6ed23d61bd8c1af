#include "download_target.h"

#include <system_error>  // std::error_code

#include "commands/user_folders.h"

namespace tarnivo::app {
namespace {

namespace fs = std::filesystem;

// The longest file name that Linux file systems accept, in bytes.
constexpr std::size_t kMaxNameBytes = 255;
// The longest tail after the last dot that still counts as an extension ("pdf", "docx", "tar.gz"'s "gz").
constexpr std::size_t kMaxExtensionBytes = 16;
// Numbered names are tried up to this number, after which the folder is taken to be unusable.
constexpr int kMaxNumber = 9999;

constexpr std::string_view kFallbackName = "download";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string without_trailing_separators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

struct NameParts {
  std::string stem;
  std::string extension;  // with its dot, or empty
};

// The extension is the tail from the last dot when the dot does not start the name and the tail is short and
// holds no white space; "Jugement T.G.I. Paris" has none.
NameParts split_name(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, {}};
  const std::string tail = name.substr(dot);
  if (tail.size() == 1 || tail.size() > kMaxExtensionBytes + 1) return {name, {}};
  for (char c : tail) {
    if (is_space(c)) return {name, {}};
  }
  return {name.substr(0, dot), tail};
}

// Cuts `text` to at most `bytes` bytes without splitting a UTF-8 character.
std::string cut_at_character(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// stem + suffix + extension, the stem cut so the whole stays a valid file name length.
std::string join_within_limit(const NameParts& parts, const std::string& suffix) {
  const std::size_t fixed = suffix.size() + parts.extension.size();
  return cut_at_character(parts.stem, kMaxNameBytes - fixed) + suffix + parts.extension;
}

bool file_exists(const fs::path& path) {
  std::error_code error;
  // A dangling symbolic link counts: saving through it would write elsewhere.
  return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

fs::path download_folder(std::string_view desktop_download_dir, const fs::path& home) {
  const fs::path desktop(desktop_download_dir);
  const bool usable = desktop.is_absolute() &&
                      without_trailing_separators(desktop.lexically_normal().string()) !=
                          without_trailing_separators(home.lexically_normal().string());
  return usable ? desktop : home / "Downloads";
}

std::string safe_download_name(std::string_view suggested) {
  std::size_t begin = 0;
  std::size_t end = suggested.size();
  while (begin < end && is_space(suggested[begin])) ++begin;
  while (end > begin && is_space(suggested[end - 1])) --end;
  std::string name;
  name.reserve(end - begin);
  for (char c : suggested.substr(begin, end - begin)) {
    const auto byte = static_cast<unsigned char>(c);
    name.push_back(c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F ? '_' : c);
  }
  if (name.empty() || name == "." || name == "..") return std::string(kFallbackName);
  return join_within_limit(split_name(name), {});
}

std::string unused_file_name(const std::string& name, const NameTaken& taken) {
  if (!taken(name)) return name;
  const NameParts parts = split_name(name);
  for (int number = 1; number <= kMaxNumber; ++number) {
    std::string candidate = join_within_limit(parts, " (" + std::to_string(number) + ")");
    if (!taken(candidate)) return candidate;
  }
  return {};
}

commands::Result<fs::path> download_destination(const fs::path& folder, std::string_view suggested,
                                                const NameTaken& also_taken) {
  // The folder is the user's, as the downloads in it are: made with the user's modes, not the application's.
  if (const auto made = commands::create_user_folders(folder); !made.ok()) {
    return commands::Failure{"cannot create the download folder " + folder.string() + ": " + made.error()};
  }
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    return commands::Failure{"the download folder " + folder.string() + " is not a folder"};
  }
  const auto name = unused_file_name(safe_download_name(suggested), [&](const std::string& candidate) {
    return file_exists(folder / candidate) || (also_taken && also_taken(candidate));
  });
  if (name.empty()) return commands::Failure{"no free file name left in " + folder.string()};
  return folder / name;
}

}  // namespace tarnivo::app
