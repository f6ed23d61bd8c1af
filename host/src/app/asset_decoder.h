#pragma once
// Turns a stored asset back into the bytes that are served.

#include <optional>  // std::optional
#include <string>    // std::string

#include "embedded_assets.h"

namespace tarnivo::app {

/// Decompresses one asset. Returns nothing when the stream is corrupt or its size is not the recorded one.
std::optional<std::string> decompress_asset(const EmbeddedAsset& asset);

}  // namespace tarnivo::app
