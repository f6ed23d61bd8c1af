#pragma once
// The framework's own command names: what the page may send through __HOST_INTERNALS__.invoke besides the
// nine application commands (which are plain snake-case names without a colon).
//
// A framework name is "<area>:<command>". Which of them run is decided by the permission list of the
// application context (app_context.h):
//
//   granted (the core facility; they answer from the package information):
//     app:name          -> "Tarnivo"
//     app:version       -> "1.0.0"
//     app:identifier    -> "com.tarnivo.app"
//     window:title      -> "Tarnivo"
//   granted (the opener facility):
//     opener:open_url   {url: text} -> null; opens a web, mail or telephone address with the desktop's
//                       default handler (address_rule.h), and the Copilot application's own address
//                       "ms-copilot:" exactly; any other address is refused
//   granted (the sealing facility, sealing_facility.h; the user's seal key stays in the host):
//     keys:seal         {text: text} -> the text sealed with the user's seal key (printable)
//     keys:open         {sealed: text} -> the text it was sealed from; refused when it cannot be opened
//   known but never granted (the call is refused as not allowed; this host has no body for them):
//     opener:open_path  opener:reveal_item_in_dir
//     dialog:open  dialog:save  dialog:message  dialog:ask  dialog:confirm
//     fs:read_file  fs:read_text_file  fs:write_file  fs:write_text_file  fs:read_dir  fs:mkdir
//     fs:remove  fs:rename  fs:copy_file  fs:exists  fs:stat
//
// The host answers its own "print:title" (platform/printing.h) before this list is consulted. Any other name
// goes to the application's dispatcher; a name it declines is refused as not found.

#include <string_view>  // std::string_view

namespace tarnivo::app::framework {

inline constexpr std::string_view kAppName = "app:name";
inline constexpr std::string_view kAppVersion = "app:version";
inline constexpr std::string_view kAppIdentifier = "app:identifier";
inline constexpr std::string_view kWindowTitle = "window:title";

inline constexpr std::string_view kOpenUrl = "opener:open_url";
inline constexpr std::string_view kOpenPath = "opener:open_path";
inline constexpr std::string_view kRevealItem = "opener:reveal_item_in_dir";

inline constexpr std::string_view kSealSecret = "keys:seal";
inline constexpr std::string_view kOpenSealed = "keys:open";

inline constexpr std::string_view kDialogCommands[] = {"dialog:open", "dialog:save", "dialog:message", "dialog:ask",
                                                       "dialog:confirm"};
inline constexpr std::string_view kFileCommands[] = {
    "fs:read_file", "fs:read_text_file", "fs:write_file", "fs:write_text_file", "fs:read_dir", "fs:mkdir",
    "fs:remove",    "fs:rename",         "fs:copy_file",  "fs:exists",          "fs:stat"};

}  // namespace tarnivo::app::framework
