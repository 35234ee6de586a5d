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

namespace tovrik::string_data {
namespace {

constexpr Entry kLogEntries[] = {
    {2000, "CANNOT ACCESS/CREATE TOVRIK.INI FILE! - NO FTP ACCESS"},
    {2001, "Connection denied to IP-number %s"},
    {2002, "CANNOT WRITE TO LOGFILE %s!"},
    {2003, "(%06u) Connected to %s (Local address %s)"},
    {2004, "(%06u) Closing connection"},
    {2005, "Logging messages to file %s"},
    {2006, "No logfile specified, logging messages to screen only"},
    {2007, "FTP Server on-line: IP-number(s) %s, port number %u"},
    {2008, "(%06u) Connection timed out"},
    {2009, "(%06u) Error receiving file %s, aborting"},
    {2010, "(%06u) Received file %s successfully"},
    {2011, "(%06u) Error sending file %s, aborting"},
    {2012, "(%06u) Sent file %s successfully"},
    {2013, "(%06u) Receiving file %s"},
    {2014, "(%06u) Sending file %s"},
    // number assigned here
    {2015, "(%06u) User %s logged in"},
    // number assigned here
    {2016, "(%06u) ANONYMOUS logged in, password: %s"},
    {2017, "TOVRIK.INI not found, creating new one"},
    {2018, "Logging messages to screen only"},
    {2019, "SECURITY SWITCHED OFF! - NO ACCESS RESTRICTIONS"},
    // number assigned here
    {2020, "CHECK THE SYSTEM'S CLOCK!! DATE NEEDS TO BE SET CORRECTLY FOR SERVER TO WORK"},
    {2021, "FTP Server going off-line..."},
    {2022, "SERVER IS NOT LISTENING: Port number %u is already in use!"},
    {2023, "SERVER IS NOT LISTENING: Unknown problem, network down?..."},
    {2024, " for user %s (%02d:%02d:%02d connected)"},
    {2025, "(%06u) Too many %s users - disconnecting"},
    {2026, "Starting FTP Server..."},
    {2027, ", client aborted transfer"},
    {2028, ", client closed data connection"},
    {2029, ", packet timed out"},
    {2030, ", reason unknown"},
    // number assigned here
    {2031, "(%06u) Error logging in user %s, home dir %s does not exist"},
    // number assigned here
    {2032, "(%06u) User %s changed password"},
    // own wording
    {2033, "Reloading settings..."},
    // own wording
    {2034, "(%06u) Connection killed by the operator"},
    // own wording
    {2035, "PROBLEM: Cannot start the directory cache watcher"},
    // own wording
    {2036, "PROBLEM: Cannot write IP log file %s"},
    // own wording
    {2037, "Unloaded external DLL %s"},
    {2038, "FTP server going down..."},
    {2039, "Using %s - max. %u sockets"},
    {2040, "(%06u) IP-Name: %s"},
    {2041, "Converting TOVRIK.INI file to new format..."},
    {2042, "(%06u) Too many times wrong password for user \"%s\" - disconnecting"},
    {2043, "Server exit pending - waiting for users to log out"},
    {2044, "Canceled pending server exit"},
    {2045, ", error writing to disk - no space?"},
    {2046, "Loaded external DLL %s"},
    {2047,
     "PROBLEM: Cannot find/load DLL %s (can also happen if the DLL uses other DLLs which are not "
     "available)"},
    {2048, "PROBLEM: Cannot find entry point in DLL %s - Is it a DLL for use with Tovrik?"},
    {2049, "PROBLEM: Listening socket trashed - will attempt to get new one"},
    {2050, ", insufficient disk quota"},
    // own wording
    {2051, ", transfer refused by event hook"},
    // own wording
    {2052, ", file could not be opened"},
    {2053, "Connection denied for user %s to IP-number %s"},
    {2054, ", error reading file from disk"},
    // own wording
    {2055, ", data connection reset"},
    // own wording
    {2056, ", server going down"},
    {2057, ", command connection closed"},
    {2058, "FTP Server on-line..."},
    {2059, "PROBLEM: Cannot set up listening socket - server off-line"},
    // own wording
    {2060, ", out of network sockets"},
    {2061, ", unable to open data connection"},
    // own wording
    {2062, ", session closed during transfer"},
    {2063, "FTP Server listening on port number %u, IP %s"},
    {2064, "SERVER IS NOT LISTENING ON IP %s: Port number %u already in use!"},
    {2065,
     "SERVER IS NOT LISTENING: Server is set up to listen to home IPs, but no IP addresses have "
     "been specified"},
    {2066, "SERVER IS NOT LISTENING ON IP %s port %u - cannot create listening socket"},
    {2067, "PROBLEM: Listening socket at %s trashed - will attempt to get new one"},
    {2068, "SERVER IS NOT LISTENING ON IP %s: Trying to use non-existent IP address?"},
    {2069, ", client killed by server"},
};

constexpr Entry kMessageBoxEntries[] = {
    // own wording
    {4001, "Invalid Port Number$Please specify a port number from 1 to 65535"},
    // own wording
    {4002,
     "Invalid User Limit$Please specify the maximum number of users as a number\n\ror leave the "
     "field empty for no limit"},
    // own wording
    {4003, "Invalid Speed Limit$Please specify a speed limit from 0 to 9765.625 KB per second"},
    // own wording
    {4004, "User Exists$A user named %s already exists"},
    // own wording
    {4005, "Group Exists$A group named %s already exists"},
    {4006, "Invalid Path$Please specify a full path name\n\rOnly the drive letter is optional!"},
    // own wording
    {4007, "Delete User$Are you sure you want to delete user %s?"},
    // own wording
    {4008, "Delete Group$Are you sure you want to delete group %s?"},
    {4009, "There are still %d users logged in\n\rAre you sure you want to stop Tovrik?"},
    {4010, "There is still %d user logged in\n\rAre you sure you want to stop Tovrik?"},
    // own wording
    {4011,
     "Invalid IP Mask$Please specify an IP address mask such as 192.168.1.*\n\ror a host name mask "
     "such as *.example.com"},
    // own wording
    {4012, "Directory Not Found$The directory %s does not exist"},
    // own wording
    {4013, "File Not Found$The file %s does not exist"},
    // own wording
    {4014,
     "Cannot Save Settings$The configuration file cannot be written\n\rYour changes have not been "
     "saved!"},
    // own wording
    {4015,
     "Passwords Differ$The two passwords are not the same\n\rPlease type the new password again"},
    // own wording
    {4016, "Invalid Ratio$Please specify both parts of the ratio as numbers above 0"},
    // own wording
    {4017, "Invalid Disk Quota$Please specify the disk quota in Kbytes as a number above 0"},
    // own wording
    {4018,
     "Invalid Name$Please specify a name that is not empty\n\rand holds none of the characters [ ] "
     "="},
};

}  // namespace

constinit const LogTexts kEnglishLogTexts =
    BuildRange<kLogTextFirstId, kLogTextLastId>(kLogEntries);
constinit const MessageBoxTexts kEnglishMessageBoxes =
    BuildRange<kMessageBoxFirstId, kMessageBoxLastId>(kMessageBoxEntries);

}  // namespace tovrik::string_data
