// The host's own file names.
#include "store_names.h"

#include <algorithm>  // std::all_of

#include "identifiers.h"

namespace tarnivo::commands {

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryDigits = 8;

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string temporary_name() {
  std::string name(".partial");
  name.append(kTemporaryMark).append(random_hex(kTemporaryDigits));
  return name;
}

bool is_temporary_name(std::string_view name) {
  const std::size_t suffix = kTemporaryMark.size() + kTemporaryDigits;
  // "." and at least one character of the target's name before the suffix
  if (name.size() < 2 + suffix || name.front() != '.') return false;
  const std::string_view tail = name.substr(name.size() - suffix);
  return tail.starts_with(kTemporaryMark) &&
         std::all_of(tail.begin() + kTemporaryMark.size(), tail.end(), is_lower_hex);
}

bool is_store_own_name(std::string_view name) {
  return name == kIndexName || name == kIndexLockName || is_temporary_name(name);
}

}  // namespace tarnivo::commands
