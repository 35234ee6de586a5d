// FTP replies: protocol text, sent the same whatever the operator's
// language. Texts are sent as they stand or filled printf-style; lines that
// start with blanks are middle lines of multi-line replies, and "%Name"-style
// variables are expanded by the session, not by printf.
//
// Entries marked "own wording" are ids that no caller prescribes a text for;
// their wording is ours.

#include "log/string_data.h"

namespace tovrik::string_data {
namespace {

constexpr Entry kFtpReplyEntries[] = {
    {1000, "200 Command okay."},
    // own wording
    {1001, "500 Syntax error, command unrecognized."},
    {1002, "500 '%s': command not understood."},
    {1003, "530 Not logged in."},
    {1004, "331 User name okay, need password."},
    {1005, "503 Bad sequence of commands."},
    {1006, "530 Not logged in."},
    {1007, "230 User logged in, proceed."},
    {1008, "202 Command not implemented, superfluous at this site."},
    {1009, "530 Not logged in."},
    {1010, "550 %s: Permission denied."},
    {1011, "550 %s: No such file or directory."},
    {1012, "250 Directory changed to %s"},
    {1013, "202 Command not implemented, superfluous at this site."},
    {1014, "220 Service ready for new user."},
    {1015, "221 Service closing control connection."},
    {1016, "501 Syntax error in parameters or arguments."},
    {1017, "200 PORT Command successful."},
    {1018, "227 Entering Passive Mode (%d,%d,%d,%d,%d,%d)"},
    {1019, "200 Type set to A."},
    {1020, "200 Type set to I."},
    {1021, "504 Command not implemented for that parameter."},
    {1022, "200 STRU F ok."},
    {1023, "504 Command not implemented for that parameter."},
    {1024, "200 MODE S ok."},
    {1025, "504 Command not implemented for that parameter."},
    {1026, "425 Try later, data connection in use."},
    // own wording
    {1027, "550 Not a plain file."},
    {1028, "501 Syntax error in parameters or arguments."},
    {1029, "550 Permission denied."},
    {1030, "550 %s: No such file or directory."},
    {1031, "150 Opening %s mode data connection for %s (%ld bytes)."},
    {1032, "425 Try later, out of network sockets."},
    {1033, "425 Cannot open data connection."},
    {1034, "426 Data connection closed, file transfer %s aborted."},
    {1035, "226 Transfer complete."},
    {1036, "426 Data connection closed, transfer aborted."},
    {1037, "226 Transfer complete."},
    {1038, "425 Try later, data connection in use."},
    {1039, "550 Permission denied."},
    // own wording
    {1040, "550 No such file or directory."},
    {1041, "150 Opening ASCII mode data connection for /bin/ls."},
    {1042, "425 Try later, out of network sockets."},
    {1043, "425 Cannot open data connection."},
    // own wording
    {1044, "425 Try later, data connection in use."},
    // own wording
    {1045, "550 Permission denied."},
    // own wording
    {1046, "550 No such file or directory."},
    // own wording
    {1047, "150 Opening ASCII mode data connection for file list."},
    // own wording
    {1048, "425 Try later, out of network sockets."},
    // own wording
    {1049, "425 Cannot open data connection."},
    {1050, "425 Try later, data connection in use."},
    // own wording
    {1051, "553 File name not allowed."},
    {1052, "501 Syntax error in parameters or arguments."},
    {1053, "550 Permission denied."},
    {1054, "550 %s: Cannot create file."},
    {1055, "150 Opening %s mode data connection for %s."},
    {1056, "425 Try later, out of network sockets."},
    {1057, "425 Cannot open data connection."},
    {1058, "426 Data connection closed, receive file %s aborted."},
    {1059, "226 Transfer complete."},
    {1060, "426 Data connection closed, cannot write file %s - disk full?"},
    // own wording
    {1061, "451 Requested action aborted, local error in processing."},
    // own wording
    {1062, "452 Requested action not taken, insufficient storage space."},
    {1063, "501 Syntax error in parameters or arguments."},
    {1064, "501 Not enough space, only %lu bytes available on drive %c:"},
    {1065, "200 Command OK, %lu bytes available on drive %c:"},
    // own wording
    {1066, "550 Cannot determine free disk space."},
    {1067, "501 Syntax error in parameters or arguments."},
    {1068, "550 Permission denied"},
    {1069, "550 %s: No such file or directory."},
    {1070, "350 File or directory exists, ready for destination name"},
    {1071, "503 Bad sequence of commands."},
    {1072, "501 Syntax error in parameters or arguments."},
    {1073, "550 Permission denied."},
    {1074, "553 %s: Unable to rename file or directory."},
    {1075, "250 RNTO command successful."},
    {1076, "226 ABOR command successful."},
    {1077, "501 Syntax error in parameters or arguments."},
    {1078, "550 Permission denied."},
    {1079, "550 %s: No such file or directory."},
    {1080, "550 %s: Cannot delete file."},
    {1081, "250 DELE command successful."},
    {1082, "426 Transfer aborted."},
    {1083, "501 Syntax error in parameters or arguments."},
    {1084, "550 %s: Permission denied."},
    {1085, "550 %s: No such file or directory."},
    {1086, "550 %s: Directory not empty."},
    {1087, "250 RMD command successful."},
    {1088, "501 Syntax error in parameters or arguments."},
    {1089, "550 %s: Permission denied."},
    {1090, "550 %s: failed to create."},
    {1091, "257 \"%s\" directory created."},
    {1092, "257 \"%s\" is current directory."},
    {1093, "501 SITE option not supported."},
    {1094, "215 UNIX Type: L8"},
    // own wording
    {1095, "530 Please login with USER and PASS."},
    {1096, "530 Not logged in, cannot find home directory."},
    {1097, "230 User %s logged in."},
    {1098, "331 User name okay, please send complete E-mail address as password."},
    {1099, "530 Sorry, no ANONYMOUS access allowed."},
    {1100, "221 Goodbye!"},
    {1101, "214- The following commands are recognized (* => unimplemented)."},
    {1102, "   USER    PORT    RETR    ALLO    DELE    SITE    XMKD    CDUP"},
    {1103, "   PASS    PASV    STOR    REST    CWD     STAT    RMD     XCUP"},
    {1104, "   ACCT    TYPE    APPE    RNFR    XCWD    HELP    XRMD    STOU"},
    {1105, "   REIN    STRU    SMNT    RNTO    LIST    NOOP    PWD     SIZE"},
    {1106, "   QUIT    MODE    SYST    ABOR    NLST    MKD     XPWD    MDTM"},
    // own wording
    {1107, "214 HELP command successful."},
    // own wording
    {1108, "502 Command not implemented."},
    // own wording
    {1109, "500 Command line too long."},
    // own wording
    {1110, "501 Invalid number."},
    // own wording
    {1111, "550 Requested action not taken."},
    {1112, "530 Not logged in, use real E-mail address as password."},
    {1113, "550 Cannot create unique file name."},
    // own wording
    {1114, "550 Permission denied."},
    {1115, "501 Permission denied."},
    {1116, "501 Cannot EXEC command line (error=%u)."},
    {1117, "200 EXEC command successful (TID=%u)."},
    // own wording
    {1118, "502 SITE EXEC is disabled."},
    {1119, "501 Syntax error in parameters or arguments."},
    {1120, "550 Permission denied."},
    {1121, "550 %s: No such file."},
    {1122, "213 %ld"},
    {1123, "530 Not logged in, too many tries with incorrect password."},
    // own wording
    {1124, "530 Login incorrect."},
    // own wording
    {1125, "530 Not logged in, account disabled."},
    {1126, "501 Syntax error in parameters or arguments."},
    {1127, "501 Syntax error in parameters or arguments."},
    {1128, "350 Restarting at %ld - send STORE or RETRIEVE to initiate transfer."},
    {1129, "501 Syntax error in parameters or arguments."},
    {1130, "550 Permission denied."},
    {1131, "550 %s: No such file or directory."},
    {1132, "213 %s"},
    {1133, "550 %s: Cannot determine time/date."},
    {1134, "550 Sorry, insufficient credit for download - upload first."},
    {1135, "452 Sorry, insufficient disk quota - receive file %s aborted."},
    {1136, "211-Status for user %Name from %IP:"},
    {1137, "    Stored %fup files, %bup Kbytes"},
    {1138, "    Retrieved %fdown files, %bdown Kbytes"},
    {1139, "    Using UL/DL ratio %RatioUp/%RatioDown, counting files per session"},
    {1140, "    Using UL/DL ratio %RatioUp/%RatioDown, counting bytes per session"},
    {1141, "    Using UL/DL ratio %RatioUp/%RatioDown, counting files over all sessions"},
    {1142, "    Using UL/DL ratio %RatioUp/%RatioDown, counting bytes over all sessions"},
    {1143, "    Current UL/DL ratio credit %RatioCredit files"},
    {1144, "    Current UL/DL ratio credit %RatioCredit Kbytes"},
    {1145, "    Maximum disk quota limited to %QuotaMax Kbytes"},
    {1146, "    Used disk quota %QuotaUsed Kbytes, available %QuotaLeft Kbytes"},
    {1147, "211 End of status."},
    {1148, "530 Not logged in, only allowed to be logged in once concurrently."},
    {1149, "530 Not logged in, unauthorized IP address."},
    {1150, "426 Data connection closed, cannot read file %s."},
    {1151, "450 Cannot open file %s for reading."},
    {1152, "200-index "},
    {1153, "200-"},
    {1154, "200  (end of 'index %s')"},
    {1155, "200 Opened OK (but not really)."},
    {1156, "502 Syntax error - use SITE PSWD \"<oldpassword>\" \"<newpassword>\"."},
    {1157, "530 Cannot change password."},
    {1158, "431 Password not changed, no match for old password."},
    {1159, "432 Password not changed, insufficient characters in new password."},
    {1160, "230 Password changed okay."},
    {1161, "253 Date/time changed okay."},
    {1162, "553 %s: Cannot change date/time."},
    // own wording
    {1163, "550 Cannot set date/time."},
    {1164, "200 STRU R ok."},
    {1165, "530 Only client IP address allowed for PORT command."},
    {1166, "530 Not logged in, home directory does not exist."},
    {1167, "    Receiving file %s (%lu bytes)"},
    {1168, "    Sending file %s (%lu of %lu bytes)"},
    // own wording
    {1169, "    No transfer in progress"},
    {1170, "210 UTC%+ld"},
    {1171, "510 Cannot determine server time zone."},
    {1172, "331 Response to otp-md%d %u %s required for skey."},
    {1173, "431 Account temporarily locked for other user, please try later."},
    {1174, "321 Transferred %lu bytes."},
    {1175, "200 Transfer progress notification is on."},
    {1176, "200 Transfer progress notification is off."},
    {1177, "530 Not logged in, only allowed to be logged in %d times concurrently."},
    // own wording
    {1178, "530 Not logged in, login not allowed at this time."},
    // own wording
    {1179, "431 Password not changed, new password same as old password."},
    // own wording
    {1180, "530 Cannot change one-time password."},
    // own wording
    {1181, "530 Password change not allowed."},
    {1182, "530 Cannot change Anonymous password."},
    // own wording
    {1183, "550 Requested file action not taken."},
    // own wording
    {1184, "553 Requested action not taken, file name not allowed."},
    // own wording
    {1185, "450 Requested file action not taken, file busy."},
    // own wording
    {1186, "451 Requested action aborted, local error in processing."},
    // own wording
    {1187, "452 Requested action not taken, insufficient storage space."},
    // own wording
    {1188, "502 Command not implemented."},
    // own wording
    {1189, "504 Command not implemented for that parameter."},
    // own wording
    {1190, "532 Need account for storing files."},
    // own wording
    {1191, "550 File is in use by another session."},
    // own wording
    {1192, "550 File date/time cannot be set before 1980."},
    {1193, "550 File date/time cannot be set to future."},
};

// The "421" replies that come just before a connection is closed.
constexpr Entry kClosingReplyEntries[] = {
    {3000, "421 Too many users - please try again later."},
    {3001, "421 Connection timed out - closing."},
    // own wording
    {3002, "421 Too many connections from your address - please try again later."},
    {3003, "421 Server is going down - please try again later."},
    {3004, "421 Server is temporarily unavailable - please try again later."},
};

}  // namespace

constinit const FtpReplyTexts kFtpReplies =
    BuildRange<kFtpReplyFirstId, kFtpReplyLastId>(kFtpReplyEntries);
constinit const ClosingReplyTexts kClosingReplies =
    BuildRange<kClosingReplyFirstId, kClosingReplyLastId>(kClosingReplyEntries);

}  // namespace tovrik::string_data
