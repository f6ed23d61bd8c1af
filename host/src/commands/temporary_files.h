#pragma once
// Clean-up at start-up of the temporary files that a write cut short by a crash (kill -9, power loss) left
// beside the files it was replacing.

#include <cstddef>     // std::size_t
#include <filesystem>  // std::filesystem::path

#include "dispatch.h"

namespace tarnivo::commands {

/// Removes the temporary files in the data folder's profile folders (profiles/<id>/) and attachment folders
/// (attachments/<id>/) that no live writer holds: only regular files named as temporary names are, which can
/// be locked at once (a writer holds its file's lock from before it writes until the file is renamed or
/// removed, see ReplacementFile). Anything else, and anything that cannot be examined or removed, is left
/// alone. Gives the number of files removed.
std::size_t remove_stale_temporary_files(const std::filesystem::path& data_dir);

/// The same for the application's data folder; a folder that cannot be resolved holds nothing to remove.
std::size_t remove_stale_temporary_files(const AppHandle& app);

}  // namespace tarnivo::commands
