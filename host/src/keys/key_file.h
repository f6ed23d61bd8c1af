#pragma once
// The seal key kept in a file when the desktop has no secret store: one line of base64 in `seal.key`,
// readable and writable by this user only (mode 0600), in a folder that only this user may enter (0700).

#include <filesystem>  // std::filesystem::path
#include <optional>    // std::optional

#include "commands/result.h"
#include "seal_key.h"

namespace tarnivo::keys {

inline constexpr const char* kKeyFileName = "seal.key";

/// The key in `folder`/seal.key: nothing when there is no such file or it holds no key. A file or folder
/// that others may read is narrowed to this user first. Failure: "Cannot read the key file: " and the
/// system's text.
commands::Result<std::optional<SealKey>> read_key_file(const std::filesystem::path& folder);

/// Creates the folder (mode 0700) and writes `key` as `folder`/seal.key (mode 0600). The file appears
/// whole or not at all; when another instance has just written a valid key there, that key is kept and
/// returned instead. A file holding no valid key is replaced. Failure: "Cannot write the key file: " and
/// the system's text.
commands::Result<SealKey> create_key_file(const std::filesystem::path& folder, const SealKey& key);

}  // namespace tarnivo::keys
