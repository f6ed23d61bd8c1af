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

/// A name under which a new version of a file is written before it is renamed over it: ".partial.tmp-" and 8
/// random lower-case hexadecimal digits. Its length is fixed and short, so that any name the file system takes
/// for the file itself can be written through it.
std::string temporary_name();

/// Whether the name has the form of temporary names: ".", at least one character, ".tmp-" and 8 lower-case
/// hexadecimal digits (the form of temporary_name and of the longer names of earlier builds, which held the
/// target's name).
bool is_temporary_name(std::string_view name);

/// Whether the name belongs to the store itself: the index, its lock file or a temporary file.
bool is_store_own_name(std::string_view name);

}  // namespace tarnivo::commands
