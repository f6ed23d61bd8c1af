#pragma once
// Prints that the page starts (window.print): the print dialog opens with the page's margins and, for a print
// to a file, a PDF named after the document's title in the user's documents folder, never over an existing
// file. The choice of the file is app/print_target.h; this is its wiring into the web view.

#include <webkit2/webkit2.h>

namespace tarnivo::platform {

/// From now on every print of the view opens its dialog with these defaults.
void offer_named_print_files(WebKitWebView* view);

}  // namespace tarnivo::platform
