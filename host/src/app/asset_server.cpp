/*
 * Answers a request path in steps: a key is chosen, its table entry found and the entry
 * decompressed. The content type follows the key chosen, not the path asked for, and decides
 * whether a script policy is added. No state is kept between requests.
 */
#include "asset_server.h"

#include <algorithm>  // std::ranges::find

#include "asset_decoder.h"
#include "script_policy.h"

namespace tarnivo::app {
namespace {

constexpr std::string_view kPageKey = "/index.html";

const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> assets, std::string_view key) {
  const auto it = std::ranges::find(assets, key, &EmbeddedAsset::key);
  return it == assets.end() ? nullptr : &*it;
}

std::string_view without_query_and_fragment(std::string_view path) {
  // With neither mark present the position is npos, and substr keeps the whole path.
  return path.substr(0, path.find_first_of("?#"));
}

}  // namespace

std::optional<std::string> resolve_asset_key(std::span<const EmbeddedAsset> assets, std::string_view request_path) {
  std::string path(without_query_and_fragment(request_path));
  if (path.empty() || path == "/") path = kPageKey;
  // For "/help?x=1" this tries "/help", "/help.html", then "/help/index.html".
  for (const std::string& candidate : {path, path + ".html", path + "/index.html"}) {
    if (find_asset(assets, candidate)) return candidate;
  }
  if (find_asset(assets, kPageKey)) return std::string(kPageKey);
  return std::nullopt;
}

std::string content_type_for(std::string_view key) {
  if (key.ends_with(".html")) return "text/html";
  if (key.ends_with(".js")) return "text/javascript";
  return "application/octet-stream";
}

std::optional<ServedAsset> serve_asset(std::span<const EmbeddedAsset> assets, std::string_view request_path) {
  auto key = resolve_asset_key(assets, request_path);
  if (!key) return std::nullopt;
  const auto* asset = find_asset(assets, *key);
  // The pointer cannot be null here: resolve_asset_key returns only keys it has found in this same
  // table.
  auto body = decompress_asset(*asset);
  if (!body) return std::nullopt;
  auto type = content_type_for(*key);
  auto policy = type == "text/html" ? page_script_policy(asset->script_hashes) : std::string();
  return ServedAsset{std::move(*key), std::move(type), std::move(*body), std::move(policy)};
}

}  // namespace tarnivo::app
