#pragma once
// The page's alert, confirm and prompt as the application's own dialogs: titled like the main window, with
// French buttons, modal to the window and answered with the keyboard (Enter for OK, Escape to cancel).

#include <webkit2/webkit2.h>

namespace tarnivo::platform {

/// From now on the view's script dialogs are shown as the application's dialogs, over the view's window.
void show_script_dialogs_as_app_dialogs(WebKitWebView* view);

}  // namespace tarnivo::platform
