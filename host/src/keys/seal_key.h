#pragma once
// The page's secrets are sealed with one random 256-bit key per user. This file holds the key's type and
// its text form (how the key file and the desktop's secret store keep it).

#include <array>        // std::array
#include <cstdint>      // std::uint8_t
#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view

namespace tarnivo::keys {

inline constexpr std::size_t kSealKeySize = 32;

using SealKey = std::array<std::uint8_t, kSealKeySize>;

/// Starts libsodium once (later calls return at once). Throws std::runtime_error when it cannot start.
void require_sodium();

/// A fresh key from the system's random source. Throws std::runtime_error when libsodium cannot start.
SealKey random_seal_key();

/// The key as base64 text (44 characters).
std::string seal_key_to_text(const SealKey& key);

/// The key read back from its text form; nothing when the text is not exactly one key in base64 (white
/// space around it is allowed).
std::optional<SealKey> seal_key_from_text(std::string_view text);

}  // namespace tarnivo::keys
