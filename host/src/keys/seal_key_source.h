#pragma once
// Where the user's seal key comes from: the desktop's secret store when one answers, otherwise the key
// file under the application's data folder (key_file.h). The store itself is reached through the platform
// layer; this file only decides.

#include <filesystem>  // std::filesystem::path
#include <functional>  // std::function
#include <string>      // std::string

#include "commands/result.h"
#include "seal_key.h"

namespace tarnivo::keys {

/// What a look-up in the secret store found.
struct StoreLookup {
  enum class State { unavailable, absent, found };
  State state = State::unavailable;
  std::string secret;  // the stored text when found
};

/// The desktop's secret store, as the platform layer reaches it.
struct SecretStore {
  std::function<StoreLookup()> lookup;
  /// Stores the text; true when the store kept it.
  std::function<bool(const std::string& secret)> store;
};

/// The user's seal key, in this order: the one in the secret store; the one in the key file; a new one,
/// kept in the secret store when it answers and accepts it, otherwise in a new key file in `key_folder`.
/// Failure: the key file's text when the file was needed and could not be read or written.
commands::Result<SealKey> resolve_seal_key(const SecretStore& store, const std::filesystem::path& key_folder);

}  // namespace tarnivo::keys
