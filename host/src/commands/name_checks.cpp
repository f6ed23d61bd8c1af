// Name checks: a name is used as one folder or file name, so it may not be empty or reach elsewhere.
#include "name_checks.h"

#include <string>  // std::string

#include "store_names.h"

namespace tarnivo::commands {

bool is_safe_name(std::string_view name) {
  // A NUL would cut the path short at the system call, so the name would address another file; "." is the
  // folder itself.
  return !name.empty() && name != "." &&
         name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

std::optional<Failure> check_profile_id(std::string_view profile_id) {
  if (is_safe_name(profile_id)) return std::nullopt;
  return Failure{"Invalid profile id: " + std::string(profile_id)};
}

std::optional<Failure> check_stored_name(std::string_view stored_name) {
  if (is_safe_name(stored_name) && !is_store_own_name(stored_name)) return std::nullopt;
  return Failure{"Invalid stored name: " + std::string(stored_name)};
}

}  // namespace tarnivo::commands
