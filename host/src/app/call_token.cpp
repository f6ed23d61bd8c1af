#include "call_token.h"

#include <sodium.h>  // sodium_memcmp

#include "commands/identifiers.h"

namespace tarnivo::app {

namespace {
constexpr std::size_t kTokenDigits = 64;
}  // namespace

CallToken CallToken::generate() { return CallToken(commands::random_hex(kTokenDigits)); }

bool CallToken::matches(std::string_view presented) const {
  // The length is no secret: every token has the same.
  return presented.size() == text_.size() && sodium_memcmp(presented.data(), text_.data(), text_.size()) == 0;
}

}  // namespace tarnivo::app
