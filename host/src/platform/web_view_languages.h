#pragma once
// The web view speaks the page's language whatever the process locale: navigator.language, the
// Accept-Language header and the format of date fields follow it.

#include <webkit2/webkit2.h>

namespace tarnivo::platform {

/// Gives the web context the page's languages, French first. Call before the first web view exists.
void use_page_languages(WebKitWebContext* web_context);

}  // namespace tarnivo::platform
