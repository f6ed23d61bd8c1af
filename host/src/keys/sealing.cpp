/*
 * Seals a text into one printable string and opens it again. Both directions share one byte
 * layout: nonce, ciphertext, tag. The nonce travels in the clear because decryption needs it.
 * Changing the layout, kPrefix or kPurpose would leave texts sealed earlier unopenable.
 */
#include "sealing.h"

#include <sodium.h>

#include <stdexcept>  // std::runtime_error
#include <vector>     // std::vector

namespace tarnivo::keys {
namespace {

constexpr std::string_view kPrefix = "tv1:";
// Binds a sealed text to its use: a text sealed for something else with the same key does not open here.
constexpr std::string_view kPurpose = "tarnivo page secret v1";
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string to_base64(const std::vector<unsigned char>& bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);
  return text;
}

std::optional<std::vector<unsigned char>> from_base64(std::string_view text) {
  // Four characters give at most three bytes; the extra 3 cover a last incomplete group. The real
  // length is set after decoding.
  std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace

std::string seal_text(const SealKey& key, std::string_view plain) {
  require_sodium();
  // A 5-byte text takes 24 + 5 + 16 = 45 bytes, which become 60 base64 characters after the
  // prefix.
  std::vector<unsigned char> sealed(kNonceSize + plain.size() + kTagSize);
  // The nonce must be in place before encryption, which reads it from the front of this buffer and
  // writes behind it.
  randombytes_buf(sealed.data(), kNonceSize);
  unsigned long long length = 0;
  if (crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + kNonceSize, &length, bytes_of(plain), plain.size(),
                                                 bytes_of(kPurpose), kPurpose.size(), nullptr, sealed.data(),
                                                 key.data()) != 0) {
    throw std::runtime_error("the text cannot be sealed");
  }
  return std::string(kPrefix) + to_base64(sealed);
}

std::optional<std::string> open_text(const SealKey& key, std::string_view sealed) {
  require_sodium();
  if (!sealed.starts_with(kPrefix)) return std::nullopt;
  const auto bytes = from_base64(sealed.substr(kPrefix.size()));
  // This check must precede the subtraction below, which is unsigned and would wrap to a huge
  // size. Exactly 40 bytes pass: they are a sealed empty text.
  if (!bytes || bytes->size() < kNonceSize + kTagSize) return std::nullopt;
  std::string plain(bytes->size() - kNonceSize - kTagSize, '\0');
  unsigned long long length = 0;
  // The tag covers the ciphertext and kPurpose; a changed nonce fails too, since the tag's key
  // derives from it.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr,
                                                 bytes->data() + kNonceSize, bytes->size() - kNonceSize,
                                                 bytes_of(kPurpose), kPurpose.size(), bytes->data(),
                                                 key.data()) != 0) {
    return std::nullopt;
  }
  plain.resize(length);
  return plain;
}

}  // namespace tarnivo::keys
