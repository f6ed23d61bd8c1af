/*
 * Two plain string tests, neither of which parses the address as a URL.
 */
#include "address_rule.h"

#include <array>  // std::array

namespace tarnivo::app {
namespace {

bool is_word_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool is_openable_address(std::string_view address) {
  constexpr std::array<std::string_view, 4> kPrefixes = {"http://", "https://", "mailto:", "tel:"};
  for (const auto prefix : kPrefixes) {
    if (address.starts_with(prefix)) {
      return address.size() > prefix.size() && is_word_character(address[prefix.size()]);
    }
  }
  return false;
}

bool is_assistant_app_address(std::string_view address) { return address == "ms-copilot:"; }

}  // namespace tarnivo::app
