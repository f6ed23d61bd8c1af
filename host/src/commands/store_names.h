#pragma once
// The names that the host gives its own files in the profile and attachment folders. No stored attachment
// may carry one of them, and only files with these names are ever cleaned up by the host.

#include <string>       // std::string
#include <string_view>  // std::string_view

namespace tarnivo::commands {

/// The index of a profile's attachment records.
inline constexpr std::string_view kIndexName = "_index.json";

/// The file beside the index whose lock serialises the index's read-change-write across processes.
inline constexpr std::string_view kIndexLockName = "_index.json.lock";

/// The name under which a new version of `target` is written before it is renamed over it:
/// ".", the target's name, ".tmp-" and 8 random lower-case hexadecimal digits.
std::string temporary_name_for(std::string_view target);

/// Whether the name has the form that temporary_name_for gives.
bool is_temporary_name(std::string_view name);

/// Whether the name belongs to the store itself: the index, its lock file or a temporary file.
bool is_store_own_name(std::string_view name);

}  // namespace tarnivo::commands
