/*
 * Makes keys from random bytes and carries them to and from base64. Each of these operations
 * starts libsodium first. Reading trims surrounding white space, which writing never adds.
 */
#include "seal_key.h"

#include <sodium.h>

#include <stdexcept>  // std::runtime_error

namespace tarnivo::keys {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  // For " ab\n", first is 1 and the last kept character is at 2, so the length is 2.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

void require_sodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

SealKey random_seal_key() {
  require_sodium();
  SealKey key{};
  randombytes_buf(key.data(), key.size());
  return key;
}

std::string seal_key_to_text(const SealKey& key) {
  require_sodium();
  // 32 bytes take 44 characters; the macro also counts the terminating zero, giving 45.
  std::string text(sodium_base64_ENCODED_LEN(kSealKeySize, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), key.data(), key.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

std::optional<SealKey> seal_key_from_text(std::string_view text) {
  require_sodium();
  const auto encoded = trimmed(text);
  SealKey key{};
  std::size_t length = 0;
  const char* end = nullptr;
  // Decoding also succeeds on too few bytes or when it stops at a foreign character, hence the
  // checks on length and end.
  if (sodium_base642bin(key.data(), key.size(), encoded.data(), encoded.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != kSealKeySize || end != encoded.data() + encoded.size()) {
    return std::nullopt;
  }
  return key;
}

}  // namespace tarnivo::keys
