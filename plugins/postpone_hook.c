/* Example hook: postpones every "before" event, then resumes the session from
 * a thread of its own about 200 ms later. When asked again for the same
 * session (the resume), it lets the action go on. */
#include <pthread.h>
#include <stdlib.h>
#include <time.h>

#include "hook_log.h"

struct resume_job {
  void (*post_resume)(uint32_t window, uint32_t message, uint32_t session);
  uint32_t window;
  uint32_t message;
  uint32_t session;
};

/* Sessions waiting for their resume; the server calls the plugin on one
 * thread only, so this needs no lock. */
#define MAX_WAITING 64
static uint32_t waiting[MAX_WAITING];

static int take_waiting(uint32_t session) {
  for (int i = 0; i < MAX_WAITING; ++i)
    if (waiting[i] == session) {
      waiting[i] = 0;
      return 1;
    }
  return 0;
}

static void add_waiting(uint32_t session) {
  for (int i = 0; i < MAX_WAITING; ++i)
    if (waiting[i] == 0) {
      waiting[i] = session;
      return;
    }
}

static void* resume_later(void* arg) {
  struct resume_job* job = arg;
  struct timespec delay = {0, 200 * 1000 * 1000};
  nanosleep(&delay, NULL);
  job->post_resume(job->window, job->message, job->session);
  free(job);
  return NULL;
}

__attribute__((visibility("default"))) int HandleEventHook(TovrikHookEvent* event) {
  int result = 0;
  if (event->event >= TOVRIK_HOOK_FIRST_BEFORE) {
    if (take_waiting(event->session)) {
      result = 0;
    } else {
      struct resume_job* job = malloc(sizeof *job);
      pthread_t thread;
      if (job != NULL) {
        job->post_resume = event->post_resume;
        job->window = event->window;
        job->message = event->message;
        job->session = event->session;
        if (pthread_create(&thread, NULL, resume_later, job) == 0) {
          pthread_detach(thread);
          add_waiting(event->session);
          result = TOVRIK_HOOK_POSTPONE;
        } else {
          free(job);
        }
      }
    }
  }
  hook_log_event("postpone_hook", event, result);
  return result;
}
