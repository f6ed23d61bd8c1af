#pragma once
// Identifiers drawn from the system's cryptographic random source.

#include <array>    // std::array
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint8_t
#include <string>   // std::string

namespace tarnivo::commands {

/// Fills the buffer from the kernel's cryptographic random source (getrandom).
/// Throws std::system_error when the source fails, which the dispatcher turns into the call's error text.
void fill_random(std::uint8_t* buffer, std::size_t size);

/// A new version-4 UUID: lower-case hexadecimal in the 8-4-4-4-12 layout.
std::string new_uuid_v4();

/// The version-4 UUID made from sixteen random bytes (the version and variant bits are set here).
std::string uuid_v4_text(std::array<std::uint8_t, 16> bytes);

/// `digits` random lower-case hexadecimal digits.
std::string random_hex(std::size_t digits);

}  // namespace tarnivo::commands
