// Placeholder dispatcher: declines every name until the storage commands land.
#include "dispatch.h"

namespace tarnivo::commands {

std::optional<Answer> dispatch_command(std::string_view, const CallArgs&, const AppHandle&) {
  return std::nullopt;
}

}  // namespace tarnivo::commands
