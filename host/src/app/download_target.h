#pragma once
// Where a download that the page starts is saved: the user's download folder, under the name the page gave,
// never over an existing file. Plain functions, so the choice is tested without a display; the web-view layer
// asks them when a download wants its destination.

#include <filesystem>   // std::filesystem::path
#include <functional>   // std::function
#include <string>       // std::string
#include <string_view>  // std::string_view

#include "commands/result.h"

namespace tarnivo::app {

/// The download folder: the desktop's download directory (`desktop_download_dir`, as the XDG user directories
/// give it; empty when unset) when it is an absolute path other than the home folder itself, else "Downloads"
/// in the home folder. The XDG user directories set a directory to the home folder to say it is disabled.
std::filesystem::path download_folder(std::string_view desktop_download_dir, const std::filesystem::path& home);

/// The page's download name made into one plain file name: path separators and control characters become
/// "_", surrounding white space is dropped, "", "." and ".." become "download", and a name longer than a file
/// system allows (255 bytes) is cut before its extension at a character boundary.
std::string safe_download_name(std::string_view suggested);

/// Tells whether a file name is already in use in the download folder.
using NameTaken = std::function<bool(const std::string& file_name)>;

/// The first free name of "name.ext", "name (1).ext", "name (2).ext"… (for a name without extension,
/// "name", "name (1)"…). The number goes before the last extension; a leading dot starts no extension.
/// Numbered names stay within 255 bytes by cutting the stem.
std::string unused_file_name(const std::string& name, const NameTaken& taken);

/// The path to save a download suggested as `suggested` in `folder`: creates the folder with its parents when
/// missing, with the user's usual modes (commands/user_folders.h), and picks a name that neither an existing
/// file nor `also_taken` (downloads still in progress) uses.
/// Fails with the reason when the folder cannot be made.
commands::Result<std::filesystem::path> download_destination(const std::filesystem::path& folder,
                                                             std::string_view suggested, const NameTaken& also_taken);

}  // namespace tarnivo::app
