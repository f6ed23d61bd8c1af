#pragma once
// Answers the web view's requests for paths of the application's own origin from the asset table.

#include <optional>     // std::optional
#include <span>         // std::span
#include <string>       // std::string
#include <string_view>  // std::string_view

#include "embedded_assets.h"

namespace tarnivo::app {

/// What a request is answered with.
struct ServedAsset {
  std::string key;           // the asset chosen, e.g. "/index.html"
  std::string content_type;  // "text/html" or "text/javascript"
  std::string body;          // decompressed bytes
  std::string content_security_policy;  // served with a page (script_policy.h); empty for the other assets
};

/// Picks the asset for a request path (which may still carry a query and a fragment): the path itself,
/// then path + ".html", then path + "/index.html", else the page. Returns nothing only when the table has
/// no page at all.
std::optional<std::string> resolve_asset_key(std::span<const EmbeddedAsset> assets, std::string_view request_path);

/// The content type of an asset key, from its file extension.
std::string content_type_for(std::string_view key);

/// Resolves and decompresses, and gives a page its policy. Returns nothing when no asset can be chosen or its
/// bytes are corrupt.
std::optional<ServedAsset> serve_asset(std::span<const EmbeddedAsset> assets, std::string_view request_path);

}  // namespace tarnivo::app
