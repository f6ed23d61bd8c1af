#pragma once
// The one-copy socket: a Unix socket in the abstract namespace, named after the user and the data folder.
// It is no file, so nothing done to the data folder (a lock file deleted or replaced, the folder renamed,
// replaced by a link, made read-only or never made) frees its name while a copy holds it, and the kernel
// frees the name when that process ends, however it ends. Later starts send their request to it
// (app/instance_request.h). Any account can bind a name first, so a later start trusts only a holder that
// runs as its own user.

#include <sys/types.h>  // uid_t

#include <chrono>       // std::chrono::milliseconds
#include <filesystem>   // std::filesystem::path
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <variant>      // std::variant

#include "commands/result.h"

namespace tarnivo::app {

/// The socket's name for the user and the data folder as the user's home names it: "." and ".." are read as
/// written but no symbolic link is resolved, so the name stays the same when the folder, or one above it, is
/// replaced by a link while a copy runs (and two copies then share the web view's storage all the same).
std::string instance_socket_name(uid_t user, const std::filesystem::path& data_folder);

/// A socket descriptor, closed with the value. Move-only.
class UnixSocket {
 public:
  explicit UnixSocket(int fd) : fd_(fd) {}
  UnixSocket(UnixSocket&& other) noexcept;
  UnixSocket& operator=(UnixSocket&& other) noexcept;
  ~UnixSocket();
  int fd() const { return fd_; }
  /// Hands the descriptor over to the caller, who closes it from then on.
  int release();

 private:
  int fd_;
};

/// Some process listens under the name already.
struct NameTaken {};

/// Binds the name and listens on it, without waiting. Failure: the system's reason.
/// The socket is not handed to programs that this process starts.
commands::Result<std::variant<UnixSocket, NameTaken>> listen_under(const std::string& name);

/// What the holder of the name answered.
enum class CopyAnswer {
  shown,     // it brought its window to the front
  silent,       // it took the request and gave no answer in time
  stranger,     // the name is held by a process of another user, which was told nothing
  unreachable,  // a process holds the name but takes no connection (its backlog stays full): told nothing
  nobody,       // nothing listens under the name
};

/// How long a later start keeps trying to connect while the holder's backlog is full. A copy whose main
/// loop runs empties it at once.
inline constexpr std::chrono::milliseconds kConnectWait{1000};

/// Sends the request with `token` to the holder of the name and waits at most `wait` for its answer. The
/// connection itself is waited for at most kConnectWait (and at most `wait`).
CopyAnswer ask_holder(const std::string& name, std::string_view token, std::chrono::milliseconds wait);

/// True when the process at the other end of the connected socket runs as this process's user.
bool peer_is_this_user(int fd);

}  // namespace tarnivo::app
