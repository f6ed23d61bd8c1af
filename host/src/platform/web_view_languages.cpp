/*
 * Gives WebKit a null-terminated preference list: French of France, then French without a region.
 */
#include "web_view_languages.h"

namespace tarnivo::platform {

void use_page_languages(WebKitWebContext* web_context) {
  const gchar* languages[] = {"fr-FR", "fr", nullptr};
  webkit_web_context_set_preferred_languages(web_context, languages);
}

}  // namespace tarnivo::platform
