#include "pdf_viewer_frames.h"

#include <string>  // std::string

#include "app/app_context.h"

namespace tarnivo::platform {
namespace {

// The web view serves its viewer under this scheme; nothing else loads there.
const char* const kViewerFrames[] = {"webkit-pdfjs-viewer://*/*", nullptr};

// The save buttons show only once the script below has taken the save over.
constexpr char kViewerStyle[] = R"CSS(
html:not([data-saves-through-page]) #download,
html:not([data-saves-through-page]) #secondaryDownload,
#editorModeButtons,
#editorModeSeparator { display: none !important; }
)CSS";

// Runs in the viewer's frame before any of its own scripts. A PDF comes from outside (opposing counsel, a court):
// its JavaScript (opening action, page and field actions, document scripts) must not run, since it can show
// dialogs over the window or loop for ever in the web process. The viewer reads its options when it starts,
// right after it publishes them on the window, and its stored preferences would otherwise put scripting back.
constexpr char kScriptingOffScript[] = R"JS((function () {
  'use strict';
  var options;
  Object.defineProperty(window, 'PDFViewerApplicationOptions', {
    configurable: true,
    get: function () { return options; },
    set: function (value) {
      options = value;
      if (!options || typeof options.set !== 'function') return;
      options.set('disablePreferences', true);
      options.set('enableScripting', false);
    }
  });
})();
)JS";

// Runs in the viewer's frame once its document is parsed.
std::string viewer_script() {
  return R"JS((function () {
  'use strict';
  var page = window.top;
  function tell(action) { page.postMessage({ pdfViewer: action }, ')JS" +
         std::string(app::kAppOrigin) + R"JS('); }
  function takeSaveOver() {
    var viewer = window.PDFViewerApplication;
    if (!viewer || typeof viewer.downloadOrSave !== 'function') return false;
    viewer.downloadOrSave = function () { tell('save'); };
    document.documentElement.setAttribute('data-saves-through-page', '');
    return true;
  }
  // The viewer's application object may come after this script: it says so before it starts.
  if (!takeSaveOver()) document.addEventListener('webviewerloaded', takeSaveOver, { once: true });
  window.addEventListener('keydown', function (event) {
    if (event.key === 'Escape') tell('escape');
  }, true);
})();
)JS";
}

}  // namespace

void hand_pdf_viewer_controls_to_page(WebKitUserContentManager* content) {
  WebKitUserStyleSheet* style = webkit_user_style_sheet_new(kViewerStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                            WEBKIT_USER_STYLE_LEVEL_USER, kViewerFrames, nullptr);
  webkit_user_content_manager_add_style_sheet(content, style);
  webkit_user_style_sheet_unref(style);
  WebKitUserScript* scripting_off =
      webkit_user_script_new(kScriptingOffScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kViewerFrames, nullptr);
  webkit_user_content_manager_add_script(content, scripting_off);
  webkit_user_script_unref(scripting_off);
  WebKitUserScript* script =
      webkit_user_script_new(viewer_script().c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kViewerFrames, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace tarnivo::platform
