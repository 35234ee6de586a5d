/* Example client-check plugin: knows one account that the configuration file
 * does not, and writes a line for every connection opened and closed.
 *
 *   - User "plugin" (any letter case) logs in with the password
 *     "plugin-secret"; its home directory is $TOVRIK_CLIENT_HOME, or
 *     /tmp/tovrik-client-home when that is unset. Paths may be given in
 *     POSIX form: the server reads "/x" as drive C:.
 *   - The same user may log in twice at a time, counted over all IP homes
 *     (the emptied host_ip says so).
 *   - Every event is appended to the file $TOVRIK_CLIENT_LOG (when set) as
 *     "example call event=<n> session=<n> user=<name> aux=<text>", with the aux of
 *     the password events left out.
 *   - Connects and closes are logged as "example connect ..." and
 *     "example close ...". The plugin returns 1 for them, which the server
 *     ignores: every plugin is told of every connection.
 *   - The configuration file the server hands over after each load is
 *     appended to the file $TOVRIK_CLIENT_CONFIG_LOG (when set) as
 *     "example configure file=<path>".
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "tovrik/client_event.h"

static const char kUser[] = "plugin";
static const char kPassword[] = "plugin-secret";
static const char kDefaultHome[] = "/tmp/tovrik-client-home";

static void set_aux(TovrikClientEvent* event, const char* text) {
  memset(event->aux, 0, sizeof event->aux);
  strncpy(event->aux, text, sizeof event->aux - 1);
}

static int is_secret(uint32_t number) {
  return number == TVRK_Password || number == TVRK_PassChange || number == TVRK_VerifyPasswd;
}

static void log_line(const char* what, const TovrikClientEvent* event) {
  const char* path = getenv("TOVRIK_CLIENT_LOG");
  if (path == NULL || *path == '\0') return;
  FILE* f = fopen(path, "a");
  if (f == NULL) return;
  fprintf(f, "example %s event=%u session=%u user=%.39s aux=%.511s\n", what, event->event,
          event->session, event->user, is_secret(event->event) ? "" : event->aux);
  fclose(f);
}

static int answer(TovrikClientEvent* event, int flag) {
  event->flag = flag;
  return 1;
}

static int handle_own_user(TovrikClientEvent* event) {
  const char* home;
  switch (event->event) {
    case TVRK_Password:
      return answer(event, strcmp(event->aux, kPassword) == 0);
    case TVRK_HomeDir:
      home = getenv("TOVRIK_CLIENT_HOME");
      set_aux(event, home != NULL && *home != '\0' ? home : kDefaultHome);
      return answer(event, 1);
    case TVRK_MaxUsers:
      set_aux(event, "2");
      event->host_ip[0] = '\0';
      return answer(event, 1);
    default:
      return 0;
  }
}

__attribute__((visibility("default"))) void ClientCheckConfigure(const char* config_file) {
  const char* path = getenv("TOVRIK_CLIENT_CONFIG_LOG");
  if (path == NULL || *path == '\0') return;
  FILE* f = fopen(path, "a");
  if (f == NULL) return;
  fprintf(f, "example configure file=%s\n", config_file);
  fclose(f);
}

__attribute__((visibility("default"))) int HandleClientEvent(TovrikClientEvent* event) {
  switch (event->event) {
    case TVRK_Connect:
      log_line("connect", event);
      return 1;
    case TVRK_Close:
      log_line("close", event);
      return 1;
    default:
      log_line("call", event);
      return strcasecmp(event->user, kUser) == 0 ? handle_own_user(event) : 0;
  }
}
