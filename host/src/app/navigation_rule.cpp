#include "navigation_rule.h"

#include "app_context.h"
#include "uri_parts.h"

namespace tarnivo::app {
namespace {

bool is_own_page(std::string_view uri) { return origin_of(uri) == kAppOrigin; }

// Data that the page made: an object address of the application's origin, or a data address.
bool is_page_data(std::string_view uri) {
  const auto scheme = origin_of(uri);
  if (scheme == "data:") return true;
  return scheme == "blob:" && is_own_page(path_of(uri));
}

bool is_empty_frame_document(std::string_view uri) { return uri == "about:blank" || uri == "about:srcdoc"; }

// The page itself: "/" or "/index.html" of the own origin, with or without a fragment. The origin answers any
// other path too (with the page, or the bridge's source), but under another address the page would load anew
// in place of the one the user works in.
bool is_app_page_address(std::string_view uri) {
  if (!is_own_page(uri)) return false;
  const auto path = path_of(uri);
  const auto document = path.substr(0, path.find('#'));
  return document == "/" || document == "/index.html";
}

}  // namespace

NavigationVerdict navigation_verdict(std::string_view uri, NavigationCause cause) {
  if (is_own_page(uri)) return NavigationVerdict::kLoad;
  if (is_page_data(uri)) {
    return cause == NavigationCause::kLinkOrForm ? NavigationVerdict::kDownload : NavigationVerdict::kLoad;
  }
  if (is_empty_frame_document(uri) && cause == NavigationCause::kOther) return NavigationVerdict::kLoad;
  return NavigationVerdict::kRefuse;
}

NavigationVerdict main_frame_response_verdict(std::string_view uri, bool viewable) {
  if (is_app_page_address(uri)) return NavigationVerdict::kLoad;
  if (is_page_data(uri) && !viewable) return NavigationVerdict::kDownload;
  return NavigationVerdict::kRefuse;
}

}  // namespace tarnivo::app
