#pragma once
// One copy of Tarnivo per data folder (app/instance_claim.h): the first start holds the folder and listens
// for later starts; a later start asks it to bring its window to the front and ends. The guards, not the
// session bus, keep the second copy off: they hold without a desktop session and whatever the display,
// and the kernel releases them when the process ends.

#include <memory>      // std::unique_ptr
#include <variant>     // std::variant

#include "app/instance_claim.h"

namespace tarnivo::platform {

/// Held by the one running copy while its window is open: the folder's guards, and the listener that
/// brings the window to the front when a later start asks. The listener answers once the event loop runs.
class InstanceGuard {
 public:
  struct Listener;
  explicit InstanceGuard(app::DataFolderHold hold);
  InstanceGuard(InstanceGuard&&) noexcept;
  InstanceGuard& operator=(InstanceGuard&&) noexcept;
  ~InstanceGuard();
  const app::DataFolderHold& hold() const { return hold_; }

 private:
  app::DataFolderHold hold_;
  std::unique_ptr<Listener> listener_;
};

using InstanceClaim = std::variant<InstanceGuard, app::RunningElsewhere>;

/// Claims the folders for this process, or asks the copy that holds them to bring its window to the
/// front, with the launcher's activation token.
InstanceClaim claim_data_folder(const app::SharedFolders& folders);

}  // namespace tarnivo::platform
