// Log texts and operator message boxes in English, the reference for the
// translations: every other language keeps these printf conversions in the
// same order.
//
// Log texts that start with ", " are failure reasons appended to a transfer's
// log line; " for user ..." continues the closing line. A message box text
// is "caption$body"; the exit dialog texts have no caption.
//
// Entries marked "own wording" are ids that no caller prescribes a text for;
// their wording is ours. Entries marked "number assigned here" carry a fixed
// text whose id was free.

#include "log/string_data.h"
#include "log/text_ids.h"

namespace tovrik::string_data {
namespace {

constexpr Entry kLogEntries[] = {
    {kLogConfigUnavailable, "CANNOT ACCESS/CREATE TOVRIK.INI FILE! - NO FTP ACCESS"},
    {kLogConnectionDenied, "Connection denied to IP-number %s"},
    {kLogCannotWriteLogFile, "CANNOT WRITE TO LOGFILE %s!"},
    {kLogConnected, "(%06u) Connected to %s (Local address %s)"},
    {kLogClosingConnection, "(%06u) Closing connection"},
    {kLogLoggingToFile, "Logging messages to file %s"},
    {kLogNoLogFileName, "No logfile specified, logging messages to screen only"},
    {kLogServerOnlineAt, "FTP Server on-line: IP-number(s) %s, port number %u"},
    {kLogConnectionTimedOut, "(%06u) Connection timed out"},
    {kLogReceiveFailed, "(%06u) Error receiving file %s, aborting"},
    {kLogReceived, "(%06u) Received file %s successfully"},
    {kLogSendFailed, "(%06u) Error sending file %s, aborting"},
    {kLogSent, "(%06u) Sent file %s successfully"},
    {kLogReceiving, "(%06u) Receiving file %s"},
    {kLogSending, "(%06u) Sending file %s"},
    // number assigned here
    {kLogUserLoggedIn, "(%06u) User %s logged in"},
    // number assigned here
    {kLogAnonymousLoggedIn, "(%06u) ANONYMOUS logged in, password: %s"},
    {kLogConfigCreated, "TOVRIK.INI not found, creating new one"},
    {kLogLoggingToScreenOnly, "Logging messages to screen only"},
    {kLogSecurityOff, "SECURITY SWITCHED OFF! - NO ACCESS RESTRICTIONS"},
    // number assigned here
    {kLogCheckClock,
     "CHECK THE SYSTEM'S CLOCK!! DATE NEEDS TO BE SET CORRECTLY FOR SERVER TO WORK"},
    {kLogServerGoingOffline, "FTP Server going off-line..."},
    {kLogPortInUse, "SERVER IS NOT LISTENING: Port number %u is already in use!"},
    {kLogNotListeningUnknown, "SERVER IS NOT LISTENING: Unknown problem, network down?..."},
    {kLogClosingForUser, " for user %s (%02d:%02d:%02d connected)"},
    {kLogTooManyUsers, "(%06u) Too many %s users - disconnecting"},
    {kLogStartingServer, "Starting FTP Server..."},
    {kLogFailClientAborted, ", client aborted transfer"},
    {kLogFailClientClosedData, ", client closed data connection"},
    {kLogFailPacketTimedOut, ", packet timed out"},
    {kLogFailReasonUnknown, ", reason unknown"},
    // number assigned here
    {kLogHomeDirMissing, "(%06u) Error logging in user %s, home dir %s does not exist"},
    // number assigned here
    {kLogPasswordChanged, "(%06u) User %s changed password"},
    // own wording
    {kLogReloadingSettings, "Reloading settings..."},
    // own wording
    {kLogKilledByOperator, "(%06u) Connection killed by the operator"},
    // own wording
    {kLogDirWatcherFailed, "PROBLEM: Cannot start the directory cache watcher"},
    // own wording
    {kLogCannotWriteIpLog, "PROBLEM: Cannot write IP log file %s"},
    // own wording
    {kLogPluginUnloaded, "Unloaded external DLL %s"},
    {kLogServerGoingDown, "FTP server going down..."},
    {kLogSocketLayer, "Using %s - max. %u sockets"},
    {kLogIpName, "(%06u) IP-Name: %s"},
    {kLogConvertingConfig, "Converting TOVRIK.INI file to new format..."},
    {kLogTooManyWrongPasswords,
     "(%06u) Too many times wrong password for user \"%s\" - disconnecting"},
    {kLogExitPending, "Server exit pending - waiting for users to log out"},
    {kLogExitCanceled, "Canceled pending server exit"},
    {kLogFailDiskFull, ", error writing to disk - no space?"},
    {kLogPluginLoaded, "Loaded external DLL %s"},
    {kLogPluginNotLoadable,
     "PROBLEM: Cannot find/load DLL %s (can also happen if the DLL uses other DLLs which are not "
     "available)"},
    {kLogPluginNoEntryPoint,
     "PROBLEM: Cannot find entry point in DLL %s - Is it a DLL for use with Tovrik?"},
    {kLogListenerTrashed, "PROBLEM: Listening socket trashed - will attempt to get new one"},
    {kLogFailQuota, ", insufficient disk quota"},
    // own wording
    {kLogFailRefusedByHook, ", transfer refused by event hook"},
    // own wording
    {kLogFailCannotOpenFile, ", file could not be opened"},
    {kLogUserConnectionDenied, "Connection denied for user %s to IP-number %s"},
    {kLogFailReadError, ", error reading file from disk"},
    // own wording
    {kLogFailDataReset, ", data connection reset"},
    // own wording
    {kLogFailServerGoingDown, ", server going down"},
    {kLogFailControlClosed, ", command connection closed"},
    {kLogServerOnline, "FTP Server on-line..."},
    {kLogCannotListenOffline, "PROBLEM: Cannot set up listening socket - server off-line"},
    // own wording
    {kLogFailNoSockets, ", out of network sockets"},
    {kLogFailDataNotOpened, ", unable to open data connection"},
    // own wording
    {kLogFailSessionClosed, ", session closed during transfer"},
    {kLogListeningOn, "FTP Server listening on port number %u, IP %s"},
    {kLogAddressPortInUse, "SERVER IS NOT LISTENING ON IP %s: Port number %u already in use!"},
    {kLogNoHomeAddresses,
     "SERVER IS NOT LISTENING: Server is set up to listen to home IPs, but no IP addresses have "
     "been specified"},
    {kLogCannotCreateListener,
     "SERVER IS NOT LISTENING ON IP %s port %u - cannot create listening socket"},
    {kLogListenerAtTrashed,
     "PROBLEM: Listening socket at %s trashed - will attempt to get new one"},
    {kLogAddressNotLocal,
     "SERVER IS NOT LISTENING ON IP %s: Trying to use non-existent IP address?"},
    {kLogFailKilledByServer, ", client killed by server"},
    // own wording
    {kLogTlsNotAvailable, "TLS NOT AVAILABLE: %s - AUTH TLS will be refused"},
    // own wording
    {kLogTlsHandshakeFailed, "(%06u) TLS with %s failed: %s - connection dropped"},
    // own wording
    {kLogTlsImplicitListening, "Implicit TLS listening on port %u"},
    // own wording
    {kLogTlsImplicitNotListening, "NOT LISTENING FOR IMPLICIT TLS on port %u: %s"},
};

constexpr Entry kMessageBoxEntries[] = {
    // own wording
    {kBoxInvalidPort, "Invalid Port Number$Please specify a port number from 1 to 65535"},
    // own wording
    {kBoxInvalidUserLimit,
     "Invalid User Limit$Please specify the maximum number of users as a number\n\ror leave the "
     "field empty for no limit"},
    // own wording
    {kBoxInvalidSpeedLimit,
     "Invalid Speed Limit$Please specify a speed limit from 0 to 9765.625 KB per second"},
    // own wording
    {kBoxUserExists, "User Exists$A user named %s already exists"},
    // own wording
    {kBoxGroupExists, "Group Exists$A group named %s already exists"},
    {kBoxInvalidPath,
     "Invalid Path$Please specify a full path name\n\rOnly the drive letter is optional!"},
    // own wording
    {kBoxDeleteUser, "Delete User$Are you sure you want to delete user %s?"},
    // own wording
    {kBoxDeleteGroup, "Delete Group$Are you sure you want to delete group %s?"},
    {kBoxExitUsersLoggedIn,
     "There are still %d users logged in\n\rAre you sure you want to stop Tovrik?"},
    {kBoxExitOneUserLoggedIn,
     "There is still %d user logged in\n\rAre you sure you want to stop Tovrik?"},
    // own wording
    {kBoxInvalidIpMask,
     "Invalid IP Mask$Please specify an IP address mask such as 192.168.1.*\n\ror a host name mask "
     "such as *.example.com"},
    // own wording
    {kBoxDirectoryNotFound, "Directory Not Found$The directory %s does not exist"},
    // own wording
    {kBoxFileNotFound, "File Not Found$The file %s does not exist"},
    // own wording
    {kBoxCannotSaveSettings,
     "Cannot Save Settings$The configuration file cannot be written\n\rYour changes have not been "
     "saved!"},
    // own wording
    {kBoxPasswordsDiffer,
     "Passwords Differ$The two passwords are not the same\n\rPlease type the new password again"},
    // own wording
    {kBoxInvalidRatio, "Invalid Ratio$Please specify both parts of the ratio as numbers above 0"},
    // own wording
    {kBoxInvalidQuota,
     "Invalid Disk Quota$Please specify the disk quota in Kbytes as a number above 0"},
    // own wording
    {kBoxInvalidName,
     "Invalid Name$Please specify a name that is not empty\n\rand holds none of the characters [ ] "
     "="},
};

}  // namespace

constinit const LogTexts kEnglishLogTexts =
    BuildRange<kLogTextFirstId, kLogTextLastId>(kLogEntries);
constinit const MessageBoxTexts kEnglishMessageBoxes =
    BuildRange<kMessageBoxFirstId, kMessageBoxLastId>(kMessageBoxEntries);

}  // namespace tovrik::string_data
