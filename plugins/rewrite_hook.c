/* Example hook: redirects every "before" event except SITE by appending
 * ".rewritten" to the path in aux, when it fits. */
#include <string.h>

#include "hook_log.h"

static const char kSuffix[] = ".rewritten";

__attribute__((visibility("default"))) int HandleEventHook(TovrikHookEvent* event) {
  if (event->event >= TOVRIK_HOOK_FIRST_BEFORE && event->event != TOVRIK_HOOK_BEFORE_SITE) {
    size_t n = strnlen(event->aux, sizeof event->aux);
    if (n + sizeof kSuffix <= sizeof event->aux) memcpy(event->aux + n, kSuffix, sizeof kSuffix);
  }
  hook_log_event("rewrite_hook", event, 0);
  return 0;
}
