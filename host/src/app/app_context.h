#pragma once
// The application context: everything the host knows before the page runs, fixed in the executable and
// gathered once at start-up. Nothing in it changes afterwards.

#include <cstdint>      // std::uint8_t
#include <span>         // std::span
#include <string>       // std::string
#include <vector>       // std::vector

#include "embedded_assets.h"

namespace tarnivo::app {

struct PackageInfo {
  std::string product_name;  // also the window title
  std::string version;
  std::string description;
  std::string company_name;
  std::string identifier;    // names the per-user data folder, so it never changes
};

/// The one window and its web view. Options without a comment keep the value the toolkit gives them.
struct WindowConfig {
  std::string label = "main";
  std::string address = "index.html";  // the embedded asset shown first
  std::string title;
  int width = 1400;                    // logical pixels
  int height = 900;
  int min_width = 900;
  int min_height = 600;
  bool centered = true;                // no position given: centred when created
  bool host_takes_drops = false;       // drops go to the page, never to the host
  bool visible = true;
  bool focused = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool scripts_enabled = true;
  bool zoom_hotkeys = false;
  bool incognito = false;
};

/// The opener's and the file-access facility's settings.
struct ExtensionSettings {
  bool file_scope_requires_literal_leading_dot = false;
  bool opener_opens_addresses = true;  // web, mail and telephone addresses only (address_rule.h)
};

/// Where the file-access scope reaches (no file-access command is granted, so it opens nothing itself).
struct FileScope {
  std::vector<std::string> allowed;  // patterns under the data and download folders
};

/// The permission list: for the window `window` and the page served from `origin` only.
struct Permissions {
  std::string window;
  std::string origin;
  std::vector<std::string> granted_commands;  // framework command names (framework_commands.h)
  FileScope file_scope;

  bool grants(std::string_view command) const;
};

/// An RGBA image, rows top to bottom.
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

struct AppContext {
  PackageInfo package;
  WindowConfig window;
  bool content_security_policy = true;  // the page is served with one: its own scripts only (script_policy.h)
  ExtensionSettings extensions;
  Permissions permissions;
  WindowIcon icon;
  std::span<const EmbeddedAsset> assets;
};

/// The scheme and host of the application's own origin, under which the assets are served.
inline constexpr std::string_view kAppScheme = "tarnivo";
inline constexpr std::string_view kAppOrigin = "tarnivo://localhost";

/// The program's name, which names the web view's storage folder under the user's data home.
inline constexpr std::string_view kProgramName = "tarnivo";

/// Builds the complete context around the given asset table. Reads nothing from disk. Throws
/// std::runtime_error when the embedded icon is not a 32 × 32 RGBA image.
AppContext build_app_context(std::span<const EmbeddedAsset> assets);

}  // namespace tarnivo::app
