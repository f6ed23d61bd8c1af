// The one-copy socket over the Linux abstract namespace of Unix sockets.
#include "instance_socket.h"

#include <poll.h>        // poll
#include <sys/socket.h>  // socket, bind, listen, connect, getsockopt, SO_PEERCRED
#include <sys/un.h>      // sockaddr_un
#include <unistd.h>      // close, getuid

#include <algorithm>     // std::min
#include <cerrno>        // errno
#include <cstddef>       // offsetof
#include <cstdint>       // std::uint64_t
#include <cstdio>        // std::snprintf
#include <cstring>       // std::memcpy
#include <system_error>  // std::error_code
#include <thread>        // std::this_thread::sleep_for
#include <utility>       // std::exchange

#include "commands/file_io.h"
#include "instance_request.h"

namespace tarnivo::app {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Enough for the running copy's answer and a line break; more is not read.
constexpr std::size_t kMaxAnswerBytes = 64;
constexpr int kListenBacklog = 16;
constexpr std::chrono::milliseconds kConnectPause{20};

// A stable hash of the folder's path (FNV-1a, 64 bits): the name must be the same in every build.
std::uint64_t path_hash(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// The abstract address: a NUL byte, then the name (no terminating NUL).
socklen_t abstract_address(const std::string& name, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::size_t length = std::min(name.size(), sizeof(address.sun_path) - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

int stream_socket(int flags = 0) { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0); }

int milliseconds_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

enum class Connection { made, backlog_full, refused };

// Connects the non-blocking socket to the name. A holder whose backlog is full refuses at once (a Unix
// socket gives no connection in progress to wait on); it is asked again until the deadline.
Connection connect_until(int fd, const std::string& name, Clock::time_point deadline) {
  sockaddr_un address;
  const socklen_t length = abstract_address(name, address);
  while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return Connection::refused;
    if (Clock::now() >= deadline) return Connection::backlog_full;
    std::this_thread::sleep_for(std::min<Clock::duration>(kConnectPause, deadline - Clock::now()));
  }
  return Connection::made;
}

// Sends all of `text` unless the deadline passes first.
bool send_all(int fd, std::string_view text, Clock::time_point deadline) {
  while (!text.empty()) {
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, milliseconds_left(deadline)) <= 0) return false;
    const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (sent <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// The first line the other end sends, up to kMaxAnswerBytes, unless the deadline passes first.
std::string first_line(int fd, Clock::time_point deadline) {
  std::string answer;
  char buffer[kMaxAnswerBytes];
  while (answer.size() < kMaxAnswerBytes) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, milliseconds_left(deadline)) <= 0) break;
    const ssize_t got = ::recv(fd, buffer, kMaxAnswerBytes - answer.size(), MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
    if (const std::size_t end = answer.find('\n'); end != std::string::npos) return answer.substr(0, end);
  }
  return {};
}

}  // namespace

std::string instance_socket_name(uid_t user, const fs::path& data_folder) {
  std::error_code error;
  fs::path named = fs::absolute(data_folder, error);
  if (error) named = data_folder;
  named = named.lexically_normal();
  if (!named.has_filename() && named.has_parent_path()) named = named.parent_path();  // a trailing separator
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(path_hash(named.string())));
  return "tarnivo-instance-" + std::to_string(user) + "-" + hash;
}

UnixSocket::UnixSocket(UnixSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UnixSocket& UnixSocket::operator=(UnixSocket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UnixSocket::~UnixSocket() {
  if (fd_ >= 0) ::close(fd_);
}

int UnixSocket::release() { return std::exchange(fd_, -1); }

commands::Result<std::variant<UnixSocket, NameTaken>> listen_under(const std::string& name) {
  UnixSocket socket(stream_socket());
  if (socket.fd() < 0) return commands::Failure{commands::system_error_text(errno)};
  sockaddr_un address;
  const socklen_t length = abstract_address(name, address);
  if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    if (errno == EADDRINUSE) return std::variant<UnixSocket, NameTaken>(NameTaken{});
    return commands::Failure{commands::system_error_text(errno)};
  }
  if (::listen(socket.fd(), kListenBacklog) != 0) return commands::Failure{commands::system_error_text(errno)};
  return std::variant<UnixSocket, NameTaken>(std::move(socket));
}

CopyAnswer ask_holder(const std::string& name, std::string_view token, std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  UnixSocket connection(stream_socket(SOCK_NONBLOCK));  // closed on every way out
  if (connection.fd() < 0) return CopyAnswer::nobody;
  switch (connect_until(connection.fd(), name, std::min(deadline, Clock::now() + kConnectWait))) {
    case Connection::made:
      break;
    case Connection::backlog_full:
      return CopyAnswer::unreachable;
    case Connection::refused:
      return CopyAnswer::nobody;
  }
  if (!peer_is_this_user(connection.fd())) return CopyAnswer::stranger;
  if (!send_all(connection.fd(), request_line(token), deadline)) return CopyAnswer::silent;
  return first_line(connection.fd(), deadline) == kShownAnswer ? CopyAnswer::shown : CopyAnswer::silent;
}

bool peer_is_this_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::getuid();
}

}  // namespace tarnivo::app
