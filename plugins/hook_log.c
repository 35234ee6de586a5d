#include "hook_log.h"

#include <stdio.h>
#include <stdlib.h>

void hook_log_event(const char* plugin, const TovrikHookEvent* event, int result) {
  const char* path = getenv("TOVRIK_HOOK_LOG");
  if (path == NULL || *path == '\0') return;
  FILE* f = fopen(path, "a");
  if (f == NULL) return;
  fprintf(f, "%s event=%d session=%u user=%s aux=%s aux2=%s result=%d elapsed=%d bytes=%u\n",
          plugin, event->event, event->session, event->user, event->aux, event->aux2, result,
          event->elapsed_ms, event->bytes);
  fclose(f);
}
