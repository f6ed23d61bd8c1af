#pragma once
// Prints that the page starts (window.print): the print dialog opens with the page's margins and, for a print
// to a file, a PDF named after the document's title in the user's documents folder, never over an existing
// file. The choice of the file is app/print_target.h; this is its wiring into the web view.

#include <webkit2/webkit2.h>

#include <string_view>  // std::string_view

#include "commands/dispatch.h"

namespace tarnivo::platform {

/// From now on every print of the view opens its dialog with these defaults.
void offer_named_print_files(WebKitWebView* view);

/// The page's call that names its next print, "print:title" {title: text}, answered with null. The web view
/// hands a new document title to the desktop from a task of its own, which a busy page may run only after the
/// print has started; a print named this way takes the name, given once, instead of the document's title.
inline constexpr std::string_view kNamePrintCall = "print:title";

/// Answers a kNamePrintCall of the view's page.
commands::Answer name_next_print(WebKitWebView* view, const commands::CallArgs& args);

}  // namespace tarnivo::platform
