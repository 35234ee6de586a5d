/* Shared by the example hook plugins: appends one line per event to the file
 * named by the environment variable TOVRIK_HOOK_LOG, so tests can see what a
 * plugin was told. */
#ifndef TOVRIK_EXAMPLE_HOOK_LOG_H
#define TOVRIK_EXAMPLE_HOOK_LOG_H

#include "tovrik/hook_event.h"

void hook_log_event(const char* plugin, const TovrikHookEvent* event, int result);

#endif
