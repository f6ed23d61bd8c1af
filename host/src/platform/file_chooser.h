#pragma once
// The file dialog of the page's file inputs. For an input that accepts given media types (the PDF drop zones),
// the dialog offers a filter of those types first, chosen, and a filter of every file second, so the other
// files stay reachable. An input without accepted media types gets the web view's own dialog unchanged.

#include <webkit2/webkit2.h>

namespace tarnivo::platform {

/// From now on the view's file inputs open their dialog as above.
void offer_accepted_types_first(WebKitWebView* view);

}  // namespace tarnivo::platform
