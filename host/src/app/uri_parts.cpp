#include "uri_parts.h"

#include <algorithm>  // std::ranges::transform
#include <cctype>     // std::tolower

namespace tarnivo::app {
namespace {

// Where the scheme's colon is, or npos when the address starts with no scheme.
std::size_t scheme_end(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::string_view::npos;
  const auto scheme = uri.substr(0, colon);
  const bool valid = std::ranges::all_of(scheme, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
  return valid ? colon : std::string_view::npos;
}

// Where the authority ends (the path, query or fragment begins), or npos when there is no authority.
std::size_t authority_end(std::string_view uri, std::size_t colon) {
  if (uri.substr(colon + 1, 2) != "//") return std::string_view::npos;
  const auto end = uri.find_first_of("/?#", colon + 3);
  return end == std::string_view::npos ? uri.size() : end;
}

}  // namespace

std::string origin_of(std::string_view uri) {
  const auto colon = scheme_end(uri);
  if (colon == std::string_view::npos) return {};
  std::string origin(uri.substr(0, colon + 1));
  std::ranges::transform(origin, origin.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  const auto end = authority_end(uri, colon);
  if (end != std::string_view::npos) origin.append(uri.substr(colon + 1, end - colon - 1));
  return origin;
}

std::string_view path_of(std::string_view uri) {
  const auto colon = scheme_end(uri);
  if (colon == std::string_view::npos) return uri;
  const auto end = authority_end(uri, colon);
  return end == std::string_view::npos ? uri.substr(colon + 1) : uri.substr(end);
}

}  // namespace tarnivo::app
