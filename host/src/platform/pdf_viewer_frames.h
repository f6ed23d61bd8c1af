#pragma once
// The web view's own PDF viewer (the frame that shows a PDF placed in a frame of the page) saves and closes
// through the page. Its own save works by navigating the frame above it, which the web view refuses from the
// viewer's origin, so the save did nothing; and the keys pressed inside it never reach the page. A script and
// a style sheet added to the viewer's frames alone hand its save (button, menu entry, Ctrl+S) and the Escape
// key to the page as a message posted to the page's window, {pdfViewer: "save"} or {pdfViewer: "escape"},
// and hide its editing tools, whose changes a save of the page's own file would lose. Another script, run
// before the viewer's own, turns its scripting off: no JavaScript of a shown PDF runs.

#include <webkit2/webkit2.h>

namespace tarnivo::platform {

/// Adds the viewer's scripts and style sheet to the content that `content` gives the view's frames.
void hand_pdf_viewer_controls_to_page(WebKitUserContentManager* content);

}  // namespace tarnivo::platform
