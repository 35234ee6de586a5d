/*
 * Tovrik event hook plugins: the public C interface.
 *
 * A hook plugin is a shared library named in the configuration file
 * (section EXTERNAL, keys EventHookDLL1, EventHookDLL2, ...) that exports
 *
 *     int HandleEventHook(TovrikHookEvent* event);
 *
 * The server calls it on its main thread for every session event (the codes
 * of TovrikHookEventCode below). Only the low 16 bits of the result count:
 * TOVRIK_HOOK_REFUSE refuses a "before" event (TOVRIK_HOOK_FIRST_BEFORE and
 * up) and stops asking further plugins, TOVRIK_HOOK_POSTPONE parks the
 * session until the plugin resumes it, any other value lets the action go
 * on. A plugin may rewrite `aux` to redirect the action of a before-event
 * (all but TOVRIK_HOOK_BEFORE_SITE).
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

/* 2: the full client and server addresses (IPv6) follow abi_version. */
#define TOVRIK_HOOK_ABI_VERSION 2

/* Room for any address text, IPv6 included, with its terminating NUL. */
#define TOVRIK_HOOK_ADDRESS_SIZE 46

#define TOVRIK_HOOK_REFUSE 2
#define TOVRIK_HOOK_POSTPONE 3

#define TOVRIK_HOOK_AUX_SIZE 512

/* Event codes (the `event` field). Report events only inform: their result
 * and a rewritten `aux` are ignored. `aux2` is empty unless noted. */
enum TovrikHookEventCode {
  /* The client's host name has been looked up. aux: the host name. */
  TOVRIK_HOOK_HOST_NAME_FOUND = 1,
  /* A connection was accepted. */
  TOVRIK_HOOK_CONNECTED = 2,
  /* The connection is closing; `elapsed_ms` holds the connected time in
   * seconds. */
  TOVRIK_HOOK_CLOSING = 3,
  /* Access was refused for the client's address, at connect or at login.
   * aux: the host name when known, else empty. */
  TOVRIK_HOOK_ADDRESS_REFUSED = 4,
  /* USER was refused: too many users of that kind are logged in. */
  TOVRIK_HOOK_TOO_MANY_USERS = 5,
  /* The session is closed after too many wrong passwords. */
  TOVRIK_HOOK_WRONG_PASSWORDS = 6,
  /* The connection timed out. */
  TOVRIK_HOOK_TIMED_OUT = 7,
  /* A user logged in. aux: for an anonymous login the password given,
   * otherwise unchanged. */
  TOVRIK_HOOK_LOGGED_IN = 8,
  /* An upload starts. aux: the file path. */
  TOVRIK_HOOK_UPLOAD_STARTED = 9,
  /* An upload ended successfully. aux: the file path, aux2: "ASCII" or
   * "BINARY"; `elapsed_ms` and `bytes` are set. */
  TOVRIK_HOOK_UPLOAD_DONE = 10,
  /* A download starts. aux: the file path. */
  TOVRIK_HOOK_DOWNLOAD_STARTED = 11,
  /* A download ended successfully; fields as TOVRIK_HOOK_UPLOAD_DONE. */
  TOVRIK_HOOK_DOWNLOAD_DONE = 12,
  /* An upload failed; fields as TOVRIK_HOOK_UPLOAD_DONE, and `sub_code`
   * holds the reason (TovrikHookFailure). */
  TOVRIK_HOOK_UPLOAD_FAILED = 13,
  /* A download failed; fields as TOVRIK_HOOK_UPLOAD_FAILED. */
  TOVRIK_HOOK_DOWNLOAD_FAILED = 14,
  /* A file or directory was renamed. aux: the old path, aux2: the new. */
  TOVRIK_HOOK_RENAMED = 15,
  /* A file was deleted. aux: the path. */
  TOVRIK_HOOK_FILE_DELETED = 16,
  /* A directory was removed. aux: the path. */
  TOVRIK_HOOK_DIR_REMOVED = 17,
  /* The current directory changed. aux: the new current directory. */
  TOVRIK_HOOK_DIR_CHANGED = 18,
  /* A directory was created. aux: the path. */
  TOVRIK_HOOK_DIR_CREATED = 19,
  /* An upload is in progress, on a session tick. aux: the file path, aux2:
   * "ASCII" or "BINARY"; `elapsed_ms` and `bytes` so far are set. */
  TOVRIK_HOOK_UPLOAD_PROGRESS = 20,
  /* A download is in progress; fields as TOVRIK_HOOK_UPLOAD_PROGRESS. */
  TOVRIK_HOOK_DOWNLOAD_PROGRESS = 21,

  /* Before-events ask permission for a command (see the result codes above);
   * `aux` is the path the command will use unless noted. */
  TOVRIK_HOOK_BEFORE_RETR = 100, /* a download */
  TOVRIK_HOOK_BEFORE_STOR = 101, /* an upload by STOR */
  TOVRIK_HOOK_BEFORE_APPE = 102, /* an upload by APPE */
  TOVRIK_HOOK_BEFORE_STOU = 103, /* an upload by STOU */
  TOVRIK_HOOK_BEFORE_RNTO = 104, /* a rename: aux the old path, aux2 the new */
  TOVRIK_HOOK_BEFORE_DELE = 105, /* a file deletion */
  TOVRIK_HOOK_BEFORE_RMD = 106,  /* a directory removal */
  TOVRIK_HOOK_BEFORE_MKD = 107,  /* a directory creation */
  TOVRIK_HOOK_BEFORE_SITE = 108, /* a SITE command: aux the text after SITE,
                                    trimmed; a rewritten aux is ignored */
  TOVRIK_HOOK_BEFORE_CWD = 109   /* a change of the current directory */
};

/* Every code from this one up is a before-event. */
#define TOVRIK_HOOK_FIRST_BEFORE TOVRIK_HOOK_BEFORE_RETR

/* Reasons of a failed transfer (the `sub_code` of TOVRIK_HOOK_UPLOAD_FAILED
 * and TOVRIK_HOOK_DOWNLOAD_FAILED; 0 for every other event). */
enum TovrikHookFailure {
  TOVRIK_HOOK_FAILED_DISK_FULL = 1,  /* the file could not be written (upload) */
  TOVRIK_HOOK_FAILED_READ_ERROR = 2, /* the file could not be read (download) */
  TOVRIK_HOOK_FAILED_QUOTA = 3,      /* the disk quota is used up (upload) */
  TOVRIK_HOOK_FAILED_TIMED_OUT = 4,  /* a data packet timed out */
  TOVRIK_HOOK_FAILED_ABORTED = 5,    /* aborted by the client, or the session was
                                        killed by the server */
  TOVRIK_HOOK_FAILED_OTHER = 6,      /* any other reason */
  TOVRIK_HOOK_FAILED_CONNECTION = 7  /* the data connection did not open or was
                                        closed by the client, or the control
                                        connection closed */
};

#pragma pack(push, 1)
typedef struct TovrikHookEvent {
  int32_t event;                   /*    0: TovrikHookEventCode */
  int32_t sub_code;                /*    4: TovrikHookFailure of the *_FAILED events */
  uint32_t session;                /*    8: session number, key of the resume message */
  char user[40];                   /*   12: user name */
  char client_ip[16];              /*   52: client address, dotted; empty for IPv6 */
  char server_ip[16];              /*   68: local address of the control connection,
                                           dotted; empty for IPv6 */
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
  /* ---- 1148: added in ABI version 2 ---- */
  char client_address[TOVRIK_HOOK_ADDRESS_SIZE]; /* 1148: client address, dotted IPv4
                                                    or IPv6 text (RFC 5952) */
  char server_address[TOVRIK_HOOK_ADDRESS_SIZE]; /* 1194: local address of the control
                                                    connection, either family */
} TovrikHookEvent;
#pragma pack(pop)

typedef int (*TovrikHandleEventHook)(TovrikHookEvent* event);

#ifdef __cplusplus
}
#endif

#endif /* TOVRIK_HOOK_EVENT_H */
