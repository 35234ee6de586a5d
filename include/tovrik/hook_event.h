/*
 * Tovrik event hook plugins: the public C interface.
 *
 * A hook plugin is a shared library named in the configuration file
 * (section EXTERNAL, keys EventHookDLL1, EventHookDLL2, ...) that exports
 *
 *     int HandleEventHook(TovrikHookEvent* event);
 *
 * The server calls it on its main thread for every session event. Only the
 * low 16 bits of the result count: TOVRIK_HOOK_REFUSE refuses a "before"
 * event (code 100 and up) and stops asking further plugins,
 * TOVRIK_HOOK_POSTPONE parks the session until the plugin resumes it, any
 * other value lets the action go on. A plugin may rewrite `aux` to redirect
 * the action of a before-event (all but 108, SITE).
 *
 * Layout. The fields up to `aux2` keep the order and sizes of the 1128-byte
 * record that hook libraries have always received, so their offsets are
 * unchanged, except that the 4-byte field at offset 100, which held the
 * reply-text pointer on 32-bit systems, is now reserved (always 0): a
 * pointer no longer fits there. The reply text and the resume function
 * follow the historical record, after offset 1128.
 */
#ifndef TOVRIK_HOOK_EVENT_H
#define TOVRIK_HOOK_EVENT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TOVRIK_HOOK_ABI_VERSION 1

#define TOVRIK_HOOK_REFUSE 2
#define TOVRIK_HOOK_POSTPONE 3

#define TOVRIK_HOOK_AUX_SIZE 512

#pragma pack(push, 1)
typedef struct TovrikHookEvent {
  int32_t event;                   /*    0: event code */
  int32_t sub_code;                /*    4: failure reason of events 13 and 14 */
  uint32_t session;                /*    8: session number, key of the resume message */
  char user[40];                   /*   12: user name */
  char client_ip[16];              /*   52: client address, dotted */
  char server_ip[16];              /*   68: local address of the control connection */
  int32_t elapsed_ms;              /*   84: transfer time + 10 ms, or connected seconds */
  uint32_t bytes;                  /*   88: bytes transferred (saturates at 4294967295) */
  uint32_t window;                 /*   92: main window handle, for the resume message */
  uint32_t message;                /*   96: resume message number */
  uint32_t reserved;               /*  100: formerly the reply-text pointer; always 0 */
  char aux[TOVRIK_HOOK_AUX_SIZE];  /*  104: path or detail; may be rewritten */
  char aux2[TOVRIK_HOOK_AUX_SIZE]; /*  616: second path, or "ASCII"/"BINARY" */
  /* ---- 1128: additions of this platform ---- */
  const char* reply_text; /* set by the plugin: lines separated by LF, sent
                             instead of a refused action; must stay valid
                             until the next call into the plugin */
  /* Posts the resume message for `session`; callable from any thread. */
  void (*post_resume)(uint32_t window, uint32_t message, uint32_t session);
  uint32_t abi_version; /* TOVRIK_HOOK_ABI_VERSION */
} TovrikHookEvent;
#pragma pack(pop)

typedef int (*TovrikHandleEventHook)(TovrikHookEvent* event);

#ifdef __cplusplus
}
#endif

#endif /* TOVRIK_HOOK_EVENT_H */
