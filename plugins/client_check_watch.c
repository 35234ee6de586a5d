/* Example client-check plugin that only watches: it handles no event, so it
 * never changes an answer. It appends every event it is told of to the file
 * $TOVRIK_CLIENT_LOG (when set) as "watch event=<n> flag=<n> user=<name>
 * host=<address> aux=<text>", showing password events' aux as "******".
 *
 * It also leaves a mark: for TVRK_SpeedLimit it writes "watched" into aux.
 * Because it does not handle the event, that change reaches only the plugins
 * after it, never the server's answer.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tovrik/client_event.h"

static int is_secret(uint32_t number) {
  return number == TVRK_Password || number == TVRK_PassChange || number == TVRK_VerifyPasswd;
}

__attribute__((visibility("default"))) int HandleClientEvent(TovrikClientEvent* event) {
  const char* path = getenv("TOVRIK_CLIENT_LOG");
  if (path != NULL && *path != '\0') {
    FILE* f = fopen(path, "a");
    if (f != NULL) {
      fprintf(f, "watch event=%u flag=%d user=%.39s host=%.15s aux=%.511s\n", event->event,
              event->flag, event->user, event->host_ip,
              is_secret(event->event) ? "******" : event->aux);
      fclose(f);
    }
  }
  if (event->event == TVRK_SpeedLimit) {
    memset(event->aux, 0, sizeof event->aux);
    strcpy(event->aux, "watched");
  }
  return 0;
}
