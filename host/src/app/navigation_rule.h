#pragma once
// Which addresses the window's frames may load. The main frame never leaves the application's own page, nor
// loads it under another address: another address is refused, or saved as a download when it holds data that the page made (an object or
// data address). Plain functions, so the rule is tested without a display.

#include <string_view>  // std::string_view

namespace tarnivo::app {

/// How a navigation was started, as far as the rule cares.
enum class NavigationCause {
  kLinkOrForm,  // a click on a link, the submission of a form
  kOther,       // a script, a frame given an address, a reload, the history
};

enum class NavigationVerdict {
  kLoad,      // let the frame load it
  kDownload,  // save it in the download folder instead
  kRefuse,    // nothing happens, the frame stays as it is
};

/// The verdict on a navigation of any frame, when it is asked for. The web view does not say which frame
/// navigates, so data that the page made is loaded here (a frame of the page may show it) and the main frame
/// is kept from showing it by `main_frame_response_verdict`. Loaded: the application's own origin; object
/// addresses of that origin and data addresses; "about:blank" and "about:srcdoc" when not from a link or
/// form (the first document of a new frame). Downloaded: an object or data address from a link (a link with a
/// download name that the web view did not take as a download). Everything else is refused: files, other
/// origins, other schemes.
NavigationVerdict navigation_verdict(std::string_view uri, NavigationCause cause);

/// The verdict on what the main frame is about to show, once its address answers: the application's page is
/// shown, at "/" or "/index.html" of its origin with any fragment; an object address of that origin or a data
/// address is saved as a download when the web view cannot show its content (`viewable` false), as a browser
/// would, and refused otherwise; anything else is refused, other paths of the own origin included (the
/// bridge's source, another address of the page).
NavigationVerdict main_frame_response_verdict(std::string_view uri, bool viewable);

}  // namespace tarnivo::app
