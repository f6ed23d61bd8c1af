// open_in_explorer: the opener is started as a grandchild that this process does not wait for. The path
// travels as one argument, never through a shell.
#include "folder_opener.h"

#include <fcntl.h>     // open, O_RDONLY, O_CLOEXEC
#include <sys/stat.h>  // stat
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, vfork, execve, pipe2, _exit, environ

#include <cerrno>    // errno, EINTR, ENOENT
#include <cstdlib>   // std::getenv
#include <optional>  // std::optional
#include <string>    // std::string
#include <variant>   // std::variant

#include "file_io.h"
#include "private_files.h"

namespace tarnivo::commands {

namespace {

Failure cannot_open(std::string_view why) { return Failure{"Cannot open: " + std::string(why)}; }

/// The program file that a search of PATH finds for `name`, as execvp would run it; or the errno of the
/// failed search.
std::variant<std::string, int> find_in_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  int error = ENOENT;
  while (true) {
    const std::size_t end = folders.find(':');
    const std::string_view folder = folders.substr(0, end);
    const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + '/' + std::string(name);
    struct stat info;
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      error = EACCES;
    }
    if (end == std::string_view::npos) return error;
    folders.remove_prefix(end + 1);
  }
}

/// Owns the two ends of a pipe.
class Pipe {
 public:
  Pipe() {
    if (::pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close_write_end();
    if (ends_[0] >= 0) ::close(ends_[0]);
  }
  bool valid() const { return ends_[0] >= 0; }
  int read_end() const { return ends_[0]; }
  int write_end() const { return ends_[1]; }
  void close_write_end() {
    if (ends_[1] >= 0) ::close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2];
};

/// In the middle child: starts the opener as its own child and ends at once, so that the opener is nobody's
/// child to wait for. Only calls that are safe after a fork of a threaded process are made here. An errno
/// that stops the opener from starting goes up the pipe; the pipe closes without a word once it runs.
[[noreturn]] void start_opener_and_leave(const char* program, char* const argv[], int report) {
  // The opener and the handler it starts are the user's programs, not the application's.
  restore_user_creation_mask();
  const pid_t opener = ::vfork();
  if (opener == 0) {
    // The opener reads nothing and writes its chatter to standard error: standard output can be a protocol
    // channel (the command-line driver answers there).
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing >= 0 && nothing != 0) ::dup2(nothing, 0);
    ::dup2(2, 1);
    ::execve(program, argv, environ);
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
  }
  if (opener < 0) {
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
  }
  ::_exit(0);
}

/// The errno that the middle child reported, if any; waits only until the opener has started or failed to.
std::optional<int> start_failure(int read_end) {
  int error = 0;
  std::size_t filled = 0;
  while (filled < sizeof error) {
    const ssize_t n = ::read(read_end, reinterpret_cast<char*>(&error) + filled, sizeof error - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled == sizeof error) return error;
  return std::nullopt;
}

}  // namespace

Status open_in_explorer(std::string_view path) {
  if (path.find('"') != std::string_view::npos) return cannot_open(path);
  // The argument vector ends each argument at a NUL, so such a path would open something else.
  if (path.find('\0') != std::string_view::npos) return cannot_open("file name contains a NUL character");

  // Found before the fork: the child may only make the few calls that are safe after it.
  auto program = find_in_path(kOpenerProgram);
  if (const int* error = std::get_if<int>(&program)) return cannot_open(system_error_text(*error));
  // The opener takes a leading "-" for one of its options ("--help" would answer true and open nothing);
  // "./" in front names the same file relative to the working folder. No URL or absolute path starts so.
  std::string argument = path.starts_with('-') ? "./" + std::string(path) : std::string(path);
  std::string name(kOpenerProgram);
  char* argv[] = {name.data(), argument.data(), nullptr};

  Pipe report;
  if (!report.valid()) return cannot_open(system_error_text(errno));
  const pid_t middle = ::fork();
  if (middle < 0) return cannot_open(system_error_text(errno));
  if (middle == 0) start_opener_and_leave(std::get<std::string>(program).c_str(), argv, report.write_end());
  report.close_write_end();
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  if (const auto error = start_failure(report.read_end())) return cannot_open(system_error_text(*error));
  return done();
}

}  // namespace tarnivo::commands
