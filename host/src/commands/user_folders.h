#pragma once
// Folders that belong to the user rather than to the application (the download folder, the documents folder
// that printing offers): when the host has to create them, they get the modes of the user's other folders,
// not the application's private one.

#include <filesystem>  // std::filesystem::path

#include "result.h"

namespace tarnivo::commands {

/// Creates `folder` and every missing parent. Each folder made here gets the user's usual folder mode
/// (user_folder_mode: 0755 under the usual mask 022), whatever the process's own mask; a folder already there,
/// or a symbolic link in its place, keeps its mode, and no mode is given through a link. Links on the way are
/// followed (the user may keep the folder on another disk). Failure: the system's text.
Status create_user_folders(const std::filesystem::path& folder);

}  // namespace tarnivo::commands
