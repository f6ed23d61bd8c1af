#pragma once
// Handing an address to the desktop's default handler: the browser, the mail program, the file manager for a
// folder. The handler is the user's program, so it is started under the creation mask the user gave the host,
// not the application's private one (commands/private_files.h).

#include <optional>  // std::optional
#include <string>    // std::string

namespace tarnivo::platform {

/// Hands an address to the desktop's default handler (the browser, the mail program, the file manager for a
/// folder's file address). Returns the failure's text, or nothing.
std::optional<std::string> open_with_default_handler(const std::string& address);

}  // namespace tarnivo::platform
