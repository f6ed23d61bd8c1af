#pragma once
// Authenticated encryption of a text under the user's seal key (XChaCha20-Poly1305 from libsodium, a
// fresh random nonce per text). A sealed text is printable, so the page can keep it in local storage:
// "tv1:" followed by the base64 of the nonce and the ciphertext.

#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view

#include "seal_key.h"

namespace tarnivo::keys {

/// The sealed form of `plain`; a new nonce each time, so sealing the same text twice gives two texts.
std::string seal_text(const SealKey& key, std::string_view plain);

/// The text that `sealed` was made from, or nothing when it was not sealed with this key, was altered or
/// is not a sealed text at all.
std::optional<std::string> open_text(const SealKey& key, std::string_view sealed);

}  // namespace tarnivo::keys
