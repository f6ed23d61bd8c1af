// The default handler is looked up as GIO's own g_app_info_launch_default_for_uri does; it is then started
// through GIO's launch with a child set-up step, which runs in the new process between fork and exec. That is
// the one place where the mask can be the user's for the handler alone: changing the host's own mask around
// the launch would also reach whatever the web view's threads and processes create meanwhile.
#include "default_handler.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>  // std::unique_ptr

#include "commands/private_files.h"
#include "glib_ptr.h"

namespace tarnivo::platform {
namespace {

/// The desktop's handler for the address: the handler of its scheme, else of the file it names (a folder's
/// file address opens with the handler of folders). Nothing, with the reason in `error`, when there is none.
GObjectPtr<GAppInfo> default_handler_for(const std::string& address, GError** error) {
  std::unique_ptr<char, decltype(&g_free)> scheme(g_uri_parse_scheme(address.c_str()), g_free);
  if (scheme && *scheme) {
    if (GAppInfo* handler = g_app_info_get_default_for_uri_scheme(scheme.get())) return GObjectPtr<GAppInfo>(handler);
  }
  GObjectPtr<GFile> file(g_file_new_for_uri(address.c_str()));
  return GObjectPtr<GAppInfo>(g_file_query_default_handler(file.get(), nullptr, error));
}

/// In the handler's process, before it runs: only async-signal-safe calls may be made here.
void give_back_user_mask(gpointer) { commands::restore_user_creation_mask(); }

}  // namespace

std::optional<std::string> open_with_default_handler(const std::string& address) {
  GError* raw_error = nullptr;
  const GObjectPtr<GAppInfo> handler = default_handler_for(address, &raw_error);
  GList addresses{.data = const_cast<char*>(address.c_str()), .next = nullptr, .prev = nullptr};
  bool launched = false;
  if (handler && G_IS_DESKTOP_APP_INFO(handler.get())) {
    // The flags of GIO's own launch; a handler that the session bus activates is started by the bus, not by
    // this process, and takes nothing from it.
    launched = g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(handler.get()), &addresses, nullptr,
                                                         G_SPAWN_SEARCH_PATH, give_back_user_mask, nullptr, nullptr,
                                                         nullptr, &raw_error);
  } else if (handler) {
    launched = g_app_info_launch_uris(handler.get(), &addresses, nullptr, &raw_error);
  } else {
    // No handler of the desktop's own: GIO may still hand the address to the desktop portal (in a sandbox),
    // whose handler is not this process's child.
    g_clear_error(&raw_error);
    launched = g_app_info_launch_default_for_uri(address.c_str(), nullptr, &raw_error);
  }
  GErrorPtr error(raw_error);
  if (launched) return std::nullopt;
  return error ? std::string(error->message) : std::string("no handler");
}

}  // namespace tarnivo::platform
