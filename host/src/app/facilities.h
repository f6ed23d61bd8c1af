#pragma once
// The framework's facilities as declared by this host: file dialogs, file access, the opener and the core.

#include <functional>  // std::function
#include <optional>    // std::optional
#include <string>      // std::string

#include "call_router.h"

namespace tarnivo::app {

/// The file dialogs: known names only; none is granted.
Facility file_dialog_facility();

/// File access: known names only; none is granted, so its scope opens nothing by itself.
Facility file_access_facility();

/// Hands an address to the desktop's default handler; returns the failure's text, or nothing.
using OpenAddress = std::function<std::optional<std::string>(const std::string& address)>;

/// The opener: `opener:open_url` opens web, mail and telephone addresses, and the Copilot application's own
/// address, through `open_address`; opening paths is known by name only.
Facility opener_facility(OpenAddress open_address);

/// The core queries that answer from the package information (application name, version, identifier, the
/// window's title).
Facility core_facility();

}  // namespace tarnivo::app
