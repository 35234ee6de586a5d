/*
 * Tovrik client-check plugins: the public C interface.
 *
 * A client-check plugin is a shared library named in the configuration file
 * (section EXTERNAL, keys ClientCheckDLL1, ClientCheckDLL2, ...) that exports
 *
 *     int HandleClientEvent(TovrikClientEvent* event);
 *
 * The server calls it on its main thread, one call at a time, whenever its
 * account store has no "yes" of its own for an account question (and always
 * for TVRK_Connect and TVRK_Close). A non-zero result means "handled": the
 * record's `flag` (1 yes, 0 no) and `aux` become the answer and no further
 * plugin is asked. Zero means "not handled": the next plugin gets the same
 * record, including whatever this one changed in it. The results of
 * TVRK_Connect and TVRK_Close are ignored, so every plugin sees them.
 *
 * Layout. The record holds no pointers; it is the 580-byte record that
 * client-check libraries have always received, little-endian, every field at
 * its natural alignment. Texts are zero-terminated.
 */
#ifndef TOVRIK_CLIENT_EVENT_H
#define TOVRIK_CLIENT_EVENT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TOVRIK_CLIENT_USER_SIZE 40
#define TOVRIK_CLIENT_AUX_SIZE 512
#define TOVRIK_CLIENT_HOST_SIZE 16

/* Event numbers: the account questions of the server. */
enum TovrikClientEventNumber {
  TVRK_LoginMesFile = 1, /* aux out: login message file */
  TVRK_HomeDir = 2,      /* aux out: home directory */
  TVRK_Password = 3,     /* aux in: password, then the user name as typed */
  TVRK_IPAccess = 4,     /* aux in: client address, then host name */
  TVRK_WriteFile = 5,    /* aux in: physical path (also 6 to 12 and 35) */
  TVRK_ReadFile = 6,
  TVRK_ModifyFile = 7,
  TVRK_ExecProg = 8,
  TVRK_ListDir = 9,
  TVRK_ChangeDir = 10,
  TVRK_DeleteDir = 11,
  TVRK_CreateDir = 12,
  TVRK_HideHidden = 13,    /* aux out: 32-bit number 1 or 0 */
  TVRK_RelPaths = 14,      /* aux out: 32-bit number 1 or 0 */
  TVRK_RatioType = 15,     /* aux out: ratio type text */
  TVRK_RatioDown = 16,     /* aux out: number text */
  TVRK_RatioUp = 17,       /* aux out: number text */
  TVRK_RatioCredit = 18,   /* aux in: change "%lf"; out: new credit "%lf" */
  TVRK_RatioFree = 19,     /* aux in: physical path */
  TVRK_QuotaEnable = 20,   /* aux out: 32-bit number 1 or 0 */
  TVRK_QuotaChange = 21,   /* aux in: signed change; out: bytes in use */
  TVRK_QuotaMax = 22,      /* aux out: maximum bytes */
  TVRK_AlwaysLogin = 23,   /* aux out: 32-bit number 1 or 0 */
  TVRK_OneLoginPerIP = 24, /* aux out: 32-bit number 1 or 0 */
  TVRK_LogClientIP = 25,   /* aux in: client address */
  TVRK_SpeedLimit = 26,    /* aux out: bytes per second */
  TVRK_PassChange = 27,    /* aux in: the new password */
  TVRK_TimeOut = 28,       /* aux out: minutes */
  TVRK_MaxUsers = 29,      /* aux out: number; empty host_ip: count on all IP homes */
  TVRK_PassChallenge = 30, /* aux out: complete reply line to USER */
  TVRK_Connect = 31,       /* aux in: client address; notification only */
  TVRK_Close = 32,         /* notification only */
  TVRK_MaxLoginPerIP = 33, /* aux out: number */
  TVRK_VerifyPasswd = 34,  /* aux in: the password to check */
  TVRK_AppendFile = 35,    /* aux in: physical path */
  TVRK_SignOnMes = 36,     /* aux out: sign-on message file */
  TVRK_SignOffMes = 37,    /* aux out: sign-off message file */
  TVRK_TlsRequired = 38    /* aux out: 32-bit number 1 or 0 */
};

typedef struct TovrikClientEvent {
  uint32_t event;                        /*   0: event number, above */
  int32_t flag;                          /*   4: in 0; out the answer, 1 yes, 0 no */
  char user[TOVRIK_CLIENT_USER_SIZE];    /*   8: user name, empty for connection events */
  char aux[TOVRIK_CLIENT_AUX_SIZE];      /*  48: argument in, answer out */
  char host_ip[TOVRIK_CLIENT_HOST_SIZE]; /* 560: server address the client reached;
                                            emptying it clears it for the query */
  uint32_t session;                      /* 576: session number, as in log lines */
} TovrikClientEvent;

#ifdef __cplusplus
#define TOVRIK_CLIENT_STATIC_ASSERT static_assert
#else
#define TOVRIK_CLIENT_STATIC_ASSERT _Static_assert
#endif
TOVRIK_CLIENT_STATIC_ASSERT(sizeof(TovrikClientEvent) == 580, "record size");
TOVRIK_CLIENT_STATIC_ASSERT(offsetof(TovrikClientEvent, flag) == 4, "flag offset");
TOVRIK_CLIENT_STATIC_ASSERT(offsetof(TovrikClientEvent, user) == 8, "user offset");
TOVRIK_CLIENT_STATIC_ASSERT(offsetof(TovrikClientEvent, aux) == 48, "aux offset");
TOVRIK_CLIENT_STATIC_ASSERT(offsetof(TovrikClientEvent, host_ip) == 560, "host_ip offset");
TOVRIK_CLIENT_STATIC_ASSERT(offsetof(TovrikClientEvent, session) == 576, "session offset");
#undef TOVRIK_CLIENT_STATIC_ASSERT

typedef int (*TovrikHandleClientEvent)(TovrikClientEvent* event);

/* Optional second entry point. A plugin that also exports
 *
 *     void ClientCheckConfigure(const char* config_file);
 *
 * is called with the path of the configuration file the server runs on,
 * once after each load (at start and after every reload) and before any
 * event, so that it can read settings of its own (keys of section
 * EXTERNAL). The text is only valid during the call. */
typedef void (*TovrikClientCheckConfigure)(const char* config_file);

#ifdef __cplusplus
}
#endif

#endif /* TOVRIK_CLIENT_EVENT_H */
