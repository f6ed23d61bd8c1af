#include "running_copies.h"

#include <sys/stat.h>  // stat
#include <unistd.h>    // getuid, getpid

#include <fstream>       // std::ifstream
#include <iterator>      // std::istreambuf_iterator
#include <string>        // std::string
#include <string_view>   // std::string_view
#include <system_error>  // std::error_code

#include "commands/data_dir.h"
#include "commands/dispatch.h"

namespace tarnivo::app {
namespace {

namespace fs = std::filesystem;

// A process's environment as it started; the user database is asked only when it names no home, as at start.
commands::HomeSources home_sources_of(const fs::path& environ_file) {
  std::ifstream file(environ_file, std::ios::binary);
  const std::string block((std::istreambuf_iterator<char>(file)), {});
  commands::HomeSources sources;
  for (std::size_t at = 0; at < block.size();) {
    std::size_t end = block.find('\0', at);
    if (end == std::string::npos) end = block.size();
    const std::string_view entry(block.data() + at, end - at);
    if (entry.starts_with("XDG_DATA_HOME=")) sources.xdg_data_home = std::string(entry.substr(14));
    if (entry.starts_with("HOME=")) sources.home = std::string(entry.substr(5));
    at = end + 1;
  }
  if (!(sources.home && !sources.home->empty()) && !(sources.xdg_data_home && !sources.xdg_data_home->empty())) {
    sources.passwd_home = commands::current_home_sources().passwd_home;
  }
  return sources;
}

// The data folder's path with symbolic links and "." resolved, whether the folder exists or not: two
// processes' homes, read at the same moment, name the same folder when these are equal.
fs::path data_folder_identity(const fs::path& data_folder) {
  std::error_code error;
  fs::path absolute = fs::absolute(data_folder, error);
  if (error) absolute = data_folder;
  fs::path canonical = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : canonical;
}

bool owned_by_this_user(const fs::path& process) {
  struct stat status{};
  return ::stat(process.c_str(), &status) == 0 && status.st_uid == ::getuid();
}

}  // namespace

bool another_copy_runs(const fs::path& data_folder, const fs::path& proc) {
  std::error_code error;
  const fs::path program = fs::read_symlink(proc / "self" / "exe", error);
  if (error) return false;
  const fs::path wanted = data_folder_identity(data_folder);
  const std::string self = std::to_string(::getpid());
  for (const auto& entry : fs::directory_iterator(proc, error)) {
    const std::string pid = entry.path().filename();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
    if (!owned_by_this_user(entry.path())) continue;
    std::error_code unreadable;
    if (fs::read_symlink(entry.path() / "exe", unreadable) != program || unreadable) continue;
    auto home = commands::user_data_home(home_sources_of(entry.path() / "environ"));
    if (home.ok() && data_folder_identity(home.value() / commands::kAppIdentifier) == wanted) return true;
  }
  return false;
}

}  // namespace tarnivo::app
