#pragma once
// Splits the addresses the web view reports into the parts the host looks at.

#include <string>       // std::string
#include <string_view>  // std::string_view

namespace tarnivo::app {

/// "scheme://host[:port]" of an address with an authority ("tarnivo://localhost/x" -> "tarnivo://localhost");
/// the scheme alone followed by ":" for one without ("about:blank" -> "about:"); empty when there is no scheme.
std::string origin_of(std::string_view uri);

/// What follows the origin: the path with its query and fragment ("tarnivo://localhost/a?b" -> "/a?b").
std::string_view path_of(std::string_view uri);

}  // namespace tarnivo::app
