#pragma once
// The page's tooltips (an element's title) are drawn by GTK in a small window of their own, placed under the
// pointer once it rests. That window took the clicks that landed on it: a click on the text under a tooltip
// (the PDF drop zone's "Place restante pour les PDF : …" covers the middle of "Glissez vos PDF ici ou cliquez
// pour parcourir") reached no element of the page and was lost. The tooltip windows of the view's display let
// the pointer through to the window below, as tooltips do on other desktops.

#include <webkit2/webkit2.h>

namespace tarnivo::platform {

/// From now on the tooltips the view shows take no pointer event.
void let_clicks_through_tooltips(WebKitWebView* view);

}  // namespace tarnivo::platform
