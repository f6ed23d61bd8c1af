#pragma once
// The files built into the executable: the page's two assets (stored Brotli-compressed, the page with the
// hashes of its inline scripts) and the default window icon (raw RGBA). The definitions are generated at build time by tarnivo-embed.

#include <cstddef>      // std::size_t
#include <cstdint>      // std::uint8_t
#include <span>         // std::span
#include <string_view>  // std::string_view

namespace tarnivo::app {

/// One served asset as stored in the executable.
struct EmbeddedAsset {
  std::string_view key;                     // the path it answers, e.g. "/index.html"
  std::span<const std::uint8_t> compressed; // Brotli stream
  std::size_t size = 0;                     // size once decompressed
  std::span<const std::string_view> script_hashes;  // a page's inline scripts, as policy sources (script_policy.h)
};

/// The asset table: "/index.html" and "/host-bridge.js".
std::span<const EmbeddedAsset> embedded_assets();

/// The default window icon: 32 × 32 pixels, 8-bit RGBA, rows top to bottom (4,096 bytes).
std::span<const std::uint8_t> embedded_window_icon();

}  // namespace tarnivo::app
