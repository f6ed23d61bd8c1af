#pragma once
// The secret that tells the page's own calls from messages of any other frame. The web view delivers a
// message of every frame of the window to the same handler and does not say which frame sent it; only the
// host-call object, injected into the window's own document, is given this token, and the host answers a
// message only when it carries it.

#include <string>       // std::string
#include <string_view>  // std::string_view
#include <utility>      // std::move

namespace tarnivo::app {

class CallToken {
 public:
  /// A new token of 256 bits from the system's cryptographic random source, as 64 hexadecimal digits, fresh
  /// for each run. Throws std::system_error when the source fails.
  static CallToken generate();

  /// The token's text, for the host-call object's script alone.
  const std::string& text() const { return text_; }

  /// Whether `presented` is the token. The time taken does not depend on how much of it is right.
  bool matches(std::string_view presented) const;

 private:
  explicit CallToken(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

}  // namespace tarnivo::app
