#pragma once
// The database mirror: a copy of each profile's database text in profiles/<profileId>/database.json under
// the data folder, written at every save of the page and never read back by it.

#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view

#include "dispatch.h"
#include "result.h"

namespace tarnivo::commands {

/// The profile's mirror text unchanged, or no value when the profile has no mirror file.
/// Failures: the profile-id refusal, the data folder's texts, "Cannot read database: " and the reader's text.
Result<std::optional<std::string>> load_database(const AppHandle& app, std::string_view profile_id);

/// Replaces the profile's mirror with the text, byte for byte.
/// Failures: the profile-id refusal, the data folder's texts, "Cannot create dir: ", "Cannot write database: ".
Status save_database(const AppHandle& app, std::string_view profile_id, std::string_view data_json);

}  // namespace tarnivo::commands
