#pragma once
// What a later start says to the running copy on the one-copy socket, and how the running copy reads it.
// The request is one short line: the launcher's activation token (empty when there is none), then a line
// break. The running copy answers "shown" and a line break once its window is in front. Whatever else
// arrives is ignored: the reader keeps at most kMaxRequestBytes, whatever a client sends.

#include <cstddef>      // std::size_t
#include <optional>     // std::optional
#include <string>       // std::string
#include <string_view>  // std::string_view

namespace tarnivo::app {

/// The most bytes the running copy reads from one connection, line break included.
inline constexpr std::size_t kMaxRequestBytes = 1024;
/// The longest activation token passed on. Startup ids and activation tokens are far shorter.
inline constexpr std::size_t kMaxActivationTokenBytes = 512;
/// The running copy's answer, without its line break.
inline constexpr std::string_view kShownAnswer = "shown";

/// True for a text usable as an X startup id or an activation token: 1 to kMaxActivationTokenBytes
/// printable ASCII characters without spaces.
bool is_activation_token(std::string_view token);

/// The request a later start sends: the token and a line break; a token that is not usable is left out.
std::string request_line(std::string_view token);

/// A request of a later start: the token to use for the window, empty when none was given.
struct ActivationRequest {
  std::string token;
  bool operator==(const ActivationRequest&) const = default;
};

/// Reads one request from the bytes of a connection as they come, keeping at most kMaxRequestBytes.
class RequestReader {
 public:
  enum class State { reading, complete, refused };

  /// Takes the next bytes of the connection and says where the reading stands. Once it is complete or
  /// refused, later bytes are not looked at: what follows the line break is no part of the request.
  State take(std::string_view bytes);
  State state() const { return state_; }
  /// The request, once complete.
  std::optional<ActivationRequest> request() const;

 private:
  State state_ = State::reading;
  std::string line_;
};

/// The request that a whole message holds, or nothing when it is refused or unfinished.
std::optional<ActivationRequest> read_request(std::string_view message);

}  // namespace tarnivo::app
