#pragma once
// One copy of Tarnivo per data folder. The first start takes the folder's lock (app/instance_lock.h) and
// listens beside it for later starts; a later start asks it to bring its window to the front and ends.
// The lock, not the session bus, is the guard: it holds without a desktop session and whatever the
// display, and the kernel releases it when the process ends. The request to come forward is a line on a
// local socket in the data folder, so it too needs no bus.

#include <filesystem>  // std::filesystem::path
#include <memory>      // std::unique_ptr
#include <variant>     // std::variant

#include "app/instance_lock.h"
#include "commands/result.h"

namespace tarnivo::platform {

/// Held by the one running copy while its window is open: the lock, and the listener that brings the
/// window to the front when another start asks. The listener answers once the event loop runs.
class InstanceGuard {
 public:
  struct Listener;
  InstanceGuard(app::InstanceLock lock, std::unique_ptr<Listener> listener);
  InstanceGuard(InstanceGuard&&) noexcept;
  InstanceGuard& operator=(InstanceGuard&&) noexcept;
  ~InstanceGuard();

 private:
  app::InstanceLock lock_;
  std::unique_ptr<Listener> listener_;
};

/// Another copy runs on the data folder. `brought_forward` tells whether it answered the request to show
/// its window.
struct RunningElsewhere {
  std::filesystem::path data_folder;
  bool brought_forward = false;
};

using InstanceClaim = std::variant<InstanceGuard, RunningElsewhere>;

/// Claims the data folder for this process, or asks the copy that holds it to bring its window to the
/// front. Failure: the lock file cannot be created or locked.
commands::Result<InstanceClaim> claim_data_folder(const std::filesystem::path& data_folder);

}  // namespace tarnivo::platform
