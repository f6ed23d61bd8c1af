/*
 * Assembles the start-up context from constants compiled into the host, the embedded icon and the
 * caller's asset table. build_app_context fills in the package before the window, whose title is
 * copied from it, and leaves the window's other fields and the extension settings at their header
 * defaults.
 */
#include "app_context.h"

#include <algorithm>  // std::ranges::find
#include <stdexcept>  // std::runtime_error

#include "commands/dispatch.h"
#include "framework_commands.h"

namespace tarnivo::app {
namespace {

constexpr int kIconSide = 32;

PackageInfo package_info() {
  return {.product_name = "Tarnivo",
          .version = "1.0.0",
          .description = "Tarnivo \u2014 Gestion juridique professionnelle",
          .company_name = "tarnivo",
          .identifier = std::string(commands::kAppIdentifier)};
}

Permissions permissions() {
  return {.window = "main",
          .origin = std::string(kAppOrigin),
          .granted_commands = {std::string(framework::kAppName), std::string(framework::kAppVersion),
                               std::string(framework::kAppIdentifier), std::string(framework::kWindowTitle),
                               std::string(framework::kOpenUrl), std::string(framework::kSealSecret),
                               std::string(framework::kOpenSealed)},
          .file_scope = {.allowed = {"$APPDATA", "$APPDATA/**", "$DOWNLOAD/**"}}};
}

WindowIcon window_icon() {
  const auto bytes = embedded_window_icon();
  // Four bytes per pixel, so exactly 32 * 32 * 4 = 4096 bytes.
  if (bytes.size() != std::size_t{kIconSide} * kIconSide * 4) {
    throw std::runtime_error("the window icon is not a 32 x 32 RGBA image");
  }
  return {.width = kIconSide, .height = kIconSide, .rgba = {bytes.begin(), bytes.end()}};
}

}  // namespace

bool Permissions::grants(std::string_view command) const {
  // An exact, case-sensitive match: no pattern or prefix grants a command, and an empty list
  // grants none.
  return std::ranges::find(granted_commands, command) != granted_commands.end();
}

AppContext build_app_context(std::span<const EmbeddedAsset> assets) {
  AppContext context;
  context.package = package_info();
  context.window.title = context.package.product_name;
  context.permissions = permissions();
  context.icon = window_icon();
  // Only the span is copied, so the table behind it must outlive the context.
  context.assets = assets;
  return context;
}

}  // namespace tarnivo::app
