#pragma once
// The data folder's lock, one of the guards that let one copy of the program at a time use the folder
// (app/instance_claim.h). The kernel drops the lock when the process ends, however it ends, so a crash
// never leaves the folder locked.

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

}  // namespace tarnivo::app
