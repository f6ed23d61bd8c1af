#pragma once
// Keeps the window on the application's page: a navigation of the main frame to any other address (an
// object or data address, a file, another scheme or origin) is refused, or saved as a download when it holds
// data that the page made. The rule itself is app/navigation_rule.h; this is its wiring into the web view.

#include <webkit2/webkit2.h>

namespace tarnivo::platform {

/// The web view's decide-policy for navigations and responses (new-window actions are decided elsewhere).
/// Returns TRUE when it has taken the decision, FALSE to leave it to the web view.
gboolean keep_main_frame_on_app_page(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

}  // namespace tarnivo::platform
