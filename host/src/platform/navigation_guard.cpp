#include "navigation_guard.h"

#include "app/navigation_rule.h"

namespace tarnivo::platform {
namespace {

app::NavigationCause cause_of(WebKitNavigationAction* action) {
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return app::NavigationCause::kLinkOrForm;
    default:
      return app::NavigationCause::kOther;
  }
}

gboolean apply(WebKitPolicyDecision* decision, app::NavigationVerdict verdict) {
  switch (verdict) {
    case app::NavigationVerdict::kDownload:
      webkit_policy_decision_download(decision);
      return TRUE;
    case app::NavigationVerdict::kRefuse:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case app::NavigationVerdict::kLoad:
      break;
  }
  return FALSE;
}

// Asked before any frame navigates. A file dropped outside the page's drop zones, a link with a download name
// that the web view could not use (a line break in it) and a link without a new-window target all arrive here.
gboolean decide_navigation(WebKitNavigationPolicyDecision* decision) {
  auto* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return apply(WEBKIT_POLICY_DECISION(decision), app::navigation_verdict(uri ? uri : "", cause_of(action)));
}

// Asked when an address answers; only here does the web view tell the main frame from the others.
gboolean decide_response(WebKitResponsePolicyDecision* decision) {
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return FALSE;
  const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
  const bool viewable = webkit_response_policy_decision_is_mime_type_supported(decision);
  return apply(WEBKIT_POLICY_DECISION(decision), app::main_frame_response_verdict(uri ? uri : "", viewable));
}

}  // namespace

gboolean keep_main_frame_on_app_page(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return decide_navigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    default:
      return FALSE;
  }
}

}  // namespace tarnivo::platform
