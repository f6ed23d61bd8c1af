// Data folder resolution, in plain C++ so that the command layer needs no GLib.
#include "data_dir.h"

#include <pwd.h>     // getpwuid_r
#include <unistd.h>  // getuid, sysconf

#include <cstdlib>  // std::getenv
#include <vector>   // std::vector

#include "file_io.h"

namespace tarnivo::commands {

namespace fs = std::filesystem;

namespace {

// Finds the application's data folder in stages: candidate homes are gathered from the environment
// and the user database, the first suitable one is picked in a fixed order, and the application
// identifier is joined to it. The picking works on the gathered values alone and reads no process
// state. Failures travel up as results, with a prefix added on the way that tells a folder that
// could not be resolved from one that could not be created.
std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> passwd_home_folder() {
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit, so 16384 bytes is then the starting size.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry;
  passwd* found = nullptr;
  // getpwuid_r returns its error number directly. ERANGE means the entry did not fit, so the
  // buffer doubles and the call is repeated; any other result ends the loop, and a missing entry
  // leaves found null.
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr || found->pw_dir == nullptr) return std::nullopt;
  // pw_dir points into the local buffer, so the text is copied out before the buffer is freed.
  return std::string(found->pw_dir);
}

bool usable(const std::optional<std::string>& folder) { return folder && !folder->empty(); }

}  // namespace

HomeSources current_home_sources() {
  HomeSources sources{environment_value("XDG_DATA_HOME"), environment_value("HOME"), std::nullopt};
  // The user database can be slow to ask (network directories), so it is asked only when needed.
  if (!usable(sources.xdg_data_home) && !usable(sources.home)) sources.passwd_home = passwd_home_folder();
  return sources;
}

Result<fs::path> user_data_home(const HomeSources& sources) {
  // A relative value is passed over, not reported: with XDG_DATA_HOME "data" and HOME "/home/u"
  // the result is /home/u/.local/share.
  if (usable(sources.xdg_data_home) && fs::path(*sources.xdg_data_home).is_absolute()) {
    return fs::path(*sources.xdg_data_home);
  }
  if (usable(sources.home)) return fs::path(*sources.home) / ".local" / "share";
  if (usable(sources.passwd_home)) return fs::path(*sources.passwd_home) / ".local" / "share";
  return Failure{"no user data folder: XDG_DATA_HOME is not an absolute path, HOME is not set and the user "
                 "database has no home folder"};
}

Result<fs::path> app_data_path(const AppHandle& app) {
  Result<fs::path> home = user_data_home(current_home_sources());
  if (!home.ok()) return Failure{"Cannot resolve app data dir: " + home.error()};
  return home.value() / app.identifier;
}

Result<fs::path> get_data_dir(const AppHandle& app) {
  Result<fs::path> folder = app_data_path(app);
  if (!folder.ok()) return folder;
  if (Status created = create_folders(folder.value()); !created.ok()) {
    return Failure{"Cannot create data dir: " + created.error()};
  }
  return folder;
}

}  // namespace tarnivo::commands
