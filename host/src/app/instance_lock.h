#pragma once
// The locks that let one copy of the program at a time use its folders (app/instance_claim.h): the data
// folder's lock file, and the web view's folder itself. The kernel drops a lock when the process ends,
// however it ends, so a crash never leaves a folder locked.

#include <filesystem>  // std::filesystem::path
#include <variant>     // std::variant

#include "commands/file_lock.h"
#include "commands/result.h"

namespace tarnivo::app {

/// The lock, held while the value lives. Move-only.
using InstanceLock = commands::FileLock;

/// Another process holds the lock.
struct HeldElsewhere {};

/// What taking the lock finds.
using InstanceLockClaim = std::variant<InstanceLock, HeldElsewhere>;

/// Takes the lock of `file` (created when missing, its folder too) without waiting: the lock, or
/// HeldElsewhere while another process holds it. Failure: the file cannot be created or locked, with the
/// system's reason. The lock is not handed to programs that this process starts.
commands::Result<InstanceLockClaim> take_instance_lock(const std::filesystem::path& file);

/// Takes the lock of `folder` itself (created when missing, with its parents) without waiting, as
/// take_instance_lock does. The folder is reached through symbolic links, as the programs that keep their
/// files in it reach it: whatever path leads to the same folder meets the same lock, and no file inside it
/// can be deleted or replaced to free the lock.
commands::Result<InstanceLockClaim> take_folder_lock(const std::filesystem::path& folder);

}  // namespace tarnivo::app
