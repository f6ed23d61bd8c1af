// open_in_explorer over posix_spawnp: the path travels as one argument, never through a shell.
#include "folder_opener.h"

#include <fcntl.h>     // O_RDONLY
#include <spawn.h>     // posix_spawnp
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // environ

#include <cerrno>  // errno, EINTR
#include <string>  // std::string

#include "file_io.h"

namespace tarnivo::commands {

namespace {

/// Owns the spawn file actions.
class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

Failure cannot_open(std::string_view why) { return Failure{"Cannot open: " + std::string(why)}; }

}  // namespace

Status open_in_explorer(std::string_view path) {
  if (path.find('"') != std::string_view::npos) return cannot_open(path);
  // The argument vector ends each argument at a NUL, so such a path would open something else.
  if (path.find('\0') != std::string_view::npos) return cannot_open("file name contains a NUL character");

  SpawnActions actions;
  // The opener reads nothing and writes its chatter to standard error: standard output can be a protocol
  // channel (the command-line driver answers there).
  ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(actions.get(), 2, 1);

  // The opener takes a leading "-" for one of its options ("--help" would answer true and open nothing);
  // "./" in front names the same file relative to the working folder. No URL or absolute path starts so.
  std::string argument = path.starts_with('-') ? "./" + std::string(path) : std::string(path);
  std::string program(kOpenerProgram);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (const int error = ::posix_spawnp(&child, kOpenerProgram, actions.get(), nullptr, argv, environ)) {
    return cannot_open(system_error_text(error));
  }

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return cannot_open(system_error_text(errno));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return done();
  if (WIFEXITED(status)) {
    return cannot_open("`" + program + "` exited with status " + std::to_string(WEXITSTATUS(status)));
  }
  return cannot_open("`" + program + "` was ended by signal " + std::to_string(WTERMSIG(status)));
}

}  // namespace tarnivo::commands
