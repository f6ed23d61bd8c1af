#pragma once
// The checks that a profile id or a stored file name must pass before any path is built from it.

#include <optional>     // std::optional
#include <string_view>  // std::string_view

#include "result.h"

namespace tarnivo::commands {

/// Refuses a profile id that is not a plain folder name: empty, ".", or holding "/", "\", ":", ".." or a NUL
/// character. Failure: "Invalid profile id: " followed by the value as sent.
std::optional<Failure> check_profile_id(std::string_view profile_id);

/// The same test for the file name of a stored attachment, which may also not be one of the store's own
/// names (the index, its lock file, a temporary file; see store_names.h).
/// Failure: "Invalid stored name: " followed by the value as sent or built.
std::optional<Failure> check_stored_name(std::string_view stored_name);

/// Whether a name passes the test shared by both checks: one plain name inside its folder.
bool is_safe_name(std::string_view name);

}  // namespace tarnivo::commands
