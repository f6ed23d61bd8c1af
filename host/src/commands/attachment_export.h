#pragma once
// Copying a stored attachment to a path the user chose.

#include <string_view>  // std::string_view

#include "dispatch.h"
#include "result.h"

namespace tarnivo::commands {

/// Copies the stored file onto `target_path`, taken unchanged: a file there is replaced, a missing folder on
/// the way is not created. Failures: the name refusals, "Source file not found: " and the stored name,
/// "Cannot copy file: " and the system's text.
Status export_attachment(const AppHandle& app, std::string_view profile_id, std::string_view stored_name,
                         std::string_view target_path);

}  // namespace tarnivo::commands
