// Fuzz target: the reader of the requests that later starts send to the running copy. Checks that the bytes
// give the same outcome whatever pieces they arrive in, that a request is taken only from a first line within
// the limit holding a usable token or nothing, and that an unfinished request never holds more than the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/instance_request.h"

using namespace tarnivo::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  RequestReader reader;
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.take(bytes.substr(at, piece));
  const auto whole = read_request(bytes);
  if (reader.request() != whole) std::abort();

  const std::size_t end = bytes.find('\n');
  const std::string_view line = bytes.substr(0, end);
  const bool within = end != std::string_view::npos && end + 1 <= kMaxRequestBytes;
  const bool expected = within && (line.empty() || is_activation_token(line));
  if (whole.has_value() != expected) std::abort();
  if (whole && whole->token != line) std::abort();
  if (reader.state() == RequestReader::State::reading &&
      (end != std::string_view::npos || bytes.size() > kMaxRequestBytes)) {
    std::abort();
  }
  return 0;
}
