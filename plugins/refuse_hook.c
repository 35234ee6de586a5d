/* Example hook: refuses every "before" event whose path contains "forbidden",
 * answering with a two-line reply of its own. Report events are only logged. */
#include <stdlib.h>
#include <string.h>

#include "hook_log.h"

static const char kRefusal[] =
    "550-This action was refused by the refuse_hook example plugin.\n"
    "550 Please choose another name.";

__attribute__((visibility("default"))) int HandleEventHook(TovrikHookEvent* event) {
  int result = 0;
  /* TOVRIK_REFUSE_ALL makes it refuse every event, reports included, which
   * the server must ignore. */
  const char* all = getenv("TOVRIK_REFUSE_ALL");
  if ((all != NULL && *all == '1') ||
      (event->event >= TOVRIK_HOOK_FIRST_BEFORE && strstr(event->aux, "forbidden") != NULL)) {
    event->reply_text = kRefusal;
    result = TOVRIK_HOOK_REFUSE;
  }
  hook_log_event("refuse_hook", event, result);
  return result;
}
