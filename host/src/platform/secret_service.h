#pragma once
// The desktop's secret store (the Secret Service, through libsecret) as the key source sees it
// (keys/seal_key_source.h). Only the platform layer and the start-up use it.

#include "keys/seal_key_source.h"

namespace tarnivo::platform {

/// The item that holds Tarnivo's seal key in the user's default collection, found by its attributes.
keys::SecretStore desktop_secret_store();

}  // namespace tarnivo::platform
