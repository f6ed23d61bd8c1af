/*
 * Builds and reads the one-line request between two copies: request_line writes it, RequestReader
 * gathers it from pieces of any size until a line break or a refusal, and both check the token
 * with is_activation_token.
 */
#include "instance_request.h"

#include <algorithm>  // std::all_of

namespace tarnivo::app {

bool is_activation_token(std::string_view token) {
  return !token.empty() && token.size() <= kMaxActivationTokenBytes &&
         std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::string request_line(std::string_view token) {
  return (is_activation_token(token) ? std::string(token) : std::string()) + "\n";
}

RequestReader::State RequestReader::take(std::string_view bytes) {
  if (state_ != State::reading) return state_;
  // Without a line break `end` is npos, so `part` is all of `bytes`.
  const std::size_t end = bytes.find('\n');
  const std::string_view part = bytes.substr(0, end);
  // The line break counts towards the limit: a request is at most kMaxRequestBytes in all.
  if (line_.size() + part.size() + (end == std::string_view::npos ? 0 : 1) > kMaxRequestBytes) {
    line_.clear();
    return state_ = State::refused;
  }
  line_.append(part);
  if (end == std::string_view::npos) return state_;
  // An empty line is a request without a token; 600 characters pass the size limit above but are
  // refused here.
  if (!line_.empty() && !is_activation_token(line_)) {
    line_.clear();
    return state_ = State::refused;
  }
  return state_ = State::complete;
}

std::optional<ActivationRequest> RequestReader::request() const {
  if (state_ != State::complete) return std::nullopt;
  return ActivationRequest{line_};
}

std::optional<ActivationRequest> read_request(std::string_view message) {
  RequestReader reader;
  reader.take(message);
  return reader.request();
}

}  // namespace tarnivo::app
