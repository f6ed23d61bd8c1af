#pragma once
// The content security policy served with the page: scripts from the application's own origin and the page's
// own inline scripts, named by their hashes, run; no other script does. A javascript: address is a script of
// neither kind, so it never replaces the page. Nothing else is restricted: fonts, styles, images, frames,
// object and data addresses and the requests of the page go where they went.

#include <span>         // std::span
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

namespace tarnivo::app {

/// The text of each script element of an HTML document that has no src attribute, in document order, as the
/// engine reads it (every line break as LF). Script elements inside comments are not counted.
std::vector<std::string> inline_scripts(std::string_view html);

/// The policy's source naming a script text by its hash: "'sha256-" + base64 of its SHA-256 + "'".
std::string script_hash_source(std::string_view script);

/// The policy of a page whose inline scripts have these hash sources.
std::string page_script_policy(std::span<const std::string_view> hash_sources);

}  // namespace tarnivo::app
