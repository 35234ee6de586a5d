// FTP replies: protocol text, sent the same whatever the operator's
// language. Texts are sent as they stand or filled printf-style; lines that
// start with blanks are middle lines of multi-line replies, and "%Name"-style
// variables are expanded by the session, not by printf.
//
// Entries marked "own wording" are ids that no caller prescribes a text for;
// their wording is ours.

#include "log/string_data.h"
#include "log/text_ids.h"

namespace tovrik::string_data {
namespace {

constexpr Entry kFtpReplyEntries[] = {
    {kReplyCommandOkay, "200 Command okay."},
    // own wording
    {kReplyCommandUnrecognized, "500 Syntax error, command unrecognized."},
    {kReplyCommandNotUnderstood, "500 '%s': command not understood."},
    {kReplyNotLoggedInEmptyUser, "530 Not logged in."},
    {kReplyUserNeedPassword, "331 User name okay, need password."},
    {kReplyPassBadSequence, "503 Bad sequence of commands."},
    {kReplyNotLoggedInWrongPassword, "530 Not logged in."},
    {kReplyUserLoggedIn, "230 User logged in, proceed."},
    {kReplyAcctSuperfluous, "202 Command not implemented, superfluous at this site."},
    {kReplyCommandNeedsLogin, "530 Not logged in."},
    {kReplyCwdPermissionDenied, "550 %s: Permission denied."},
    {kReplyCwdNoSuchDirectory, "550 %s: No such file or directory."},
    {kReplyCwdChanged, "250 Directory changed to %s"},
    {kReplySmntSuperfluous, "202 Command not implemented, superfluous at this site."},
    {kReplyReinServiceReady, "220 Service ready for new user."},
    {kReplyServiceClosing, "221 Service closing control connection."},
    {kReplyPortSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyPortOkay, "200 PORT Command successful."},
    {kReplyPasvEntering, "227 Entering Passive Mode (%d,%d,%d,%d,%d,%d)"},
    {kReplyTypeAscii, "200 Type set to A."},
    {kReplyTypeImage, "200 Type set to I."},
    {kReplyTypeUnsupported, "504 Command not implemented for that parameter."},
    {kReplyStruFileOkay, "200 STRU F ok."},
    {kReplyStruUnsupported, "504 Command not implemented for that parameter."},
    {kReplyModeStreamOkay, "200 MODE S ok."},
    {kReplyModeUnsupported, "504 Command not implemented for that parameter."},
    {kReplyRetrDataBusy, "425 Try later, data connection in use."},
    // own wording
    {kReplyRetrNotPlainFile, "550 Not a plain file."},
    {kReplyRetrSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyRetrPermissionDenied, "550 Permission denied."},
    {kReplyRetrNoSuchFile, "550 %s: No such file or directory."},
    {kReplyRetrOpening, "150 Opening %s mode data connection for %s (%ld bytes)."},
    {kReplyRetrNoSockets, "425 Try later, out of network sockets."},
    {kReplyRetrCannotOpenData, "425 Cannot open data connection."},
    {kReplyRetrAborted, "426 Data connection closed, file transfer %s aborted."},
    {kReplyRetrComplete, "226 Transfer complete."},
    {kReplyListAborted, "426 Data connection closed, transfer aborted."},
    {kReplyListComplete, "226 Transfer complete."},
    {kReplyListDataBusy, "425 Try later, data connection in use."},
    {kReplyListPermissionDenied, "550 Permission denied."},
    // own wording
    {kReplyListNoSuchFile, "550 No such file or directory."},
    {kReplyListOpening, "150 Opening ASCII mode data connection for /bin/ls."},
    {kReplyListNoSockets, "425 Try later, out of network sockets."},
    {kReplyListCannotOpenData, "425 Cannot open data connection."},
    // own wording
    {kReplyNlstDataBusy, "425 Try later, data connection in use."},
    // own wording
    {kReplyNlstPermissionDenied, "550 Permission denied."},
    // own wording
    {kReplyNlstNoSuchFile, "550 No such file or directory."},
    // own wording
    {kReplyNlstOpening, "150 Opening ASCII mode data connection for file list."},
    // own wording
    {kReplyNlstNoSockets, "425 Try later, out of network sockets."},
    // own wording
    {kReplyNlstCannotOpenData, "425 Cannot open data connection."},
    {kReplyStorDataBusy, "425 Try later, data connection in use."},
    // own wording
    {kReplyStorNameNotAllowed, "553 File name not allowed."},
    {kReplyStorSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyStorPermissionDenied, "550 Permission denied."},
    {kReplyStorCannotCreate, "550 %s: Cannot create file."},
    {kReplyStorOpening, "150 Opening %s mode data connection for %s."},
    {kReplyStorNoSockets, "425 Try later, out of network sockets."},
    {kReplyStorCannotOpenData, "425 Cannot open data connection."},
    {kReplyStorAborted, "426 Data connection closed, receive file %s aborted."},
    {kReplyStorComplete, "226 Transfer complete."},
    {kReplyStorDiskFull, "426 Data connection closed, cannot write file %s - disk full?"},
    // own wording
    {kReplyStorLocalError, "451 Requested action aborted, local error in processing."},
    // own wording
    {kReplyStorInsufficientStorage, "452 Requested action not taken, insufficient storage space."},
    {kReplyAlloSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyAlloNotEnoughSpace, "501 Not enough space, only %lu bytes available on drive %c:"},
    {kReplyAlloSpaceAvailable, "200 Command OK, %lu bytes available on drive %c:"},
    // own wording
    {kReplyAlloFreeSpaceUnknown, "550 Cannot determine free disk space."},
    {kReplyRnfrSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyRnfrPermissionDenied, "550 Permission denied"},
    {kReplyRnfrNoSuchFile, "550 %s: No such file or directory."},
    {kReplyRnfrReady, "350 File or directory exists, ready for destination name"},
    {kReplyRntoBadSequence, "503 Bad sequence of commands."},
    {kReplyRntoSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyRntoPermissionDenied, "550 Permission denied."},
    {kReplyRntoCannotRename, "553 %s: Unable to rename file or directory."},
    {kReplyRntoOkay, "250 RNTO command successful."},
    {kReplyAborOkay, "226 ABOR command successful."},
    {kReplyDeleSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyDelePermissionDenied, "550 Permission denied."},
    {kReplyDeleNoSuchFile, "550 %s: No such file or directory."},
    {kReplyDeleCannotDelete, "550 %s: Cannot delete file."},
    {kReplyDeleOkay, "250 DELE command successful."},
    {kReplyTransferAborted, "426 Transfer aborted."},
    {kReplyRmdSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyRmdPermissionDenied, "550 %s: Permission denied."},
    {kReplyRmdNoSuchDirectory, "550 %s: No such file or directory."},
    {kReplyRmdNotEmpty, "550 %s: Directory not empty."},
    {kReplyRmdOkay, "250 RMD command successful."},
    {kReplyMkdSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyMkdPermissionDenied, "550 %s: Permission denied."},
    {kReplyMkdFailed, "550 %s: failed to create."},
    {kReplyMkdCreated, "257 \"%s\" directory created."},
    {kReplyPwdCurrent, "257 \"%s\" is current directory."},
    {kReplySiteUnsupported, "501 SITE option not supported."},
    {kReplySystType, "215 UNIX Type: L8"},
    // own wording
    {kReplyLoginWithUserPass, "530 Please login with USER and PASS."},
    {kReplyNotLoggedInNoHome, "530 Not logged in, cannot find home directory."},
    {kReplyLoggedInSecurityOff, "230 User %s logged in."},
    {kReplyAnonymousNeedEmail,
     "331 User name okay, please send complete E-mail address as password."},
    {kReplyAnonymousNotAllowed, "530 Sorry, no ANONYMOUS access allowed."},
    {kReplyGoodbye, "221 Goodbye!"},
    {kReplyHelpHeader, "214- The following commands are recognized (* => unimplemented)."},
    {kReplyHelpRow1, "   USER    PORT    RETR    ALLO    DELE    SITE    XMKD    CDUP"},
    {kReplyHelpRow2, "   PASS    PASV    STOR    REST    CWD     STAT    RMD     XCUP"},
    {kReplyHelpRow3, "   ACCT    TYPE    APPE    RNFR    XCWD    HELP    XRMD    STOU"},
    {kReplyHelpRow4, "   REIN    STRU    SMNT    RNTO    LIST    NOOP    PWD     SIZE"},
    {kReplyHelpRow5, "   QUIT    MODE    SYST    ABOR    NLST    MKD     XPWD    MDTM"},
    // own wording
    {kReplyHelpOkay, "214 HELP command successful."},
    // own wording
    {kReplyCommandNotImplemented, "502 Command not implemented."},
    // own wording
    {kReplyLineTooLong, "500 Command line too long."},
    // own wording
    {kReplyInvalidNumber, "501 Invalid number."},
    // own wording
    {kReplyActionNotTaken, "550 Requested action not taken."},
    {kReplyAnonymousNeedRealEmail, "530 Not logged in, use real E-mail address as password."},
    {kReplyStouNoUniqueName, "550 Cannot create unique file name."},
    // own wording
    {kReplyPermissionDenied, "550 Permission denied."},
    {kReplySiteExecPermissionDenied, "501 Permission denied."},
    {kReplySiteExecFailed, "501 Cannot EXEC command line (error=%u)."},
    {kReplySiteExecOkay, "200 EXEC command successful (TID=%u)."},
    // own wording
    {kReplySiteExecDisabled, "502 SITE EXEC is disabled."},
    {kReplySizeSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplySizePermissionDenied, "550 Permission denied."},
    {kReplySizeNoSuchFile, "550 %s: No such file."},
    {kReplySizeValue, "213 %ld"},
    {kReplyTooManyWrongPasswords, "530 Not logged in, too many tries with incorrect password."},
    // own wording
    {kReplyLoginIncorrect, "530 Login incorrect."},
    // own wording
    {kReplyAccountDisabled, "530 Not logged in, account disabled."},
    {kReplySiteExecSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyRestSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyRestRestarting, "350 Restarting at %ld - send STORE or RETRIEVE to initiate transfer."},
    {kReplyMdtmSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyMdtmPermissionDenied, "550 Permission denied."},
    {kReplyMdtmNoSuchFile, "550 %s: No such file or directory."},
    {kReplyMdtmValue, "213 %s"},
    {kReplyMdtmTimeUnknown, "550 %s: Cannot determine time/date."},
    {kReplyRetrNoRatioCredit, "550 Sorry, insufficient credit for download - upload first."},
    {kReplyStorQuotaExceeded, "452 Sorry, insufficient disk quota - receive file %s aborted."},
    {kReplyStatHeader, "211-Status for user %Name from %IP:"},
    {kReplyStatStored, "    Stored %fup files, %bup Kbytes"},
    {kReplyStatRetrieved, "    Retrieved %fdown files, %bdown Kbytes"},
    {kReplyStatRatioFilesPerSession,
     "    Using UL/DL ratio %RatioUp/%RatioDown, counting files per session"},
    {kReplyStatRatioBytesPerSession,
     "    Using UL/DL ratio %RatioUp/%RatioDown, counting bytes per session"},
    {kReplyStatRatioFilesOverall,
     "    Using UL/DL ratio %RatioUp/%RatioDown, counting files over all sessions"},
    {kReplyStatRatioBytesOverall,
     "    Using UL/DL ratio %RatioUp/%RatioDown, counting bytes over all sessions"},
    {kReplyStatCreditFiles, "    Current UL/DL ratio credit %RatioCredit files"},
    {kReplyStatCreditBytes, "    Current UL/DL ratio credit %RatioCredit Kbytes"},
    {kReplyStatQuotaMax, "    Maximum disk quota limited to %QuotaMax Kbytes"},
    {kReplyStatQuotaUsed, "    Used disk quota %QuotaUsed Kbytes, available %QuotaLeft Kbytes"},
    {kReplyStatEnd, "211 End of status."},
    {kReplyOneLoginPerAddress,
     "530 Not logged in, only allowed to be logged in once concurrently."},
    {kReplyAddressNotAllowed, "530 Not logged in, unauthorized IP address."},
    {kReplyRetrReadError, "426 Data connection closed, cannot read file %s."},
    {kReplyRetrCannotOpenFile, "450 Cannot open file %s for reading."},
    {kReplySiteIndexHeader, "200-index "},
    {kReplySiteIndexLine, "200-"},
    {kReplySiteIndexEnd, "200  (end of 'index %s')"},
    {kReplyOpenOkay, "200 Opened OK (but not really)."},
    {kReplySitePswdSyntax, "502 Syntax error - use SITE PSWD \"<oldpassword>\" \"<newpassword>\"."},
    {kReplySitePswdCannotChange, "530 Cannot change password."},
    {kReplySitePswdOldMismatch, "431 Password not changed, no match for old password."},
    {kReplySitePswdTooShort, "432 Password not changed, insufficient characters in new password."},
    {kReplySitePswdChanged, "230 Password changed okay."},
    {kReplyMdtmSetOkay, "253 Date/time changed okay."},
    {kReplyMdtmCannotSet, "553 %s: Cannot change date/time."},
    // own wording
    {kReplyMdtmSetFailed, "550 Cannot set date/time."},
    {kReplyStruRecordOkay, "200 STRU R ok."},
    {kReplyPortAddressNotClient, "530 Only client IP address allowed for PORT command."},
    {kReplyNotLoggedInHomeMissing, "530 Not logged in, home directory does not exist."},
    {kReplyStatReceiving, "    Receiving file %s (%lu bytes)"},
    {kReplyStatSending, "    Sending file %s (%lu of %lu bytes)"},
    // own wording
    {kReplyStatNoTransfer, "    No transfer in progress"},
    {kReplySiteZoneOffset, "210 UTC%+ld"},
    {kReplySiteZoneUnknown, "510 Cannot determine server time zone."},
    {kReplyOtpChallenge, "331 Response to otp-md%d %u %s required for skey."},
    {kReplyAccountLocked, "431 Account temporarily locked for other user, please try later."},
    {kReplyTransferProgress, "321 Transferred %lu bytes."},
    {kReplySiteProgressOn, "200 Transfer progress notification is on."},
    {kReplySiteProgressOff, "200 Transfer progress notification is off."},
    {kReplyTooManyLoginsPerAddress,
     "530 Not logged in, only allowed to be logged in %d times concurrently."},
    // own wording
    {kReplyLoginNotAllowedNow, "530 Not logged in, login not allowed at this time."},
    // own wording
    {kReplySitePswdSameAsOld, "431 Password not changed, new password same as old password."},
    // own wording
    {kReplySitePswdOneTime, "530 Cannot change one-time password."},
    // own wording
    {kReplySitePswdNotAllowed, "530 Password change not allowed."},
    {kReplySitePswdAnonymous, "530 Cannot change Anonymous password."},
    // own wording
    {kReplyFileActionNotTaken, "550 Requested file action not taken."},
    // own wording
    {kReplyFileNameNotAllowed, "553 Requested action not taken, file name not allowed."},
    // own wording
    {kReplyFileBusy, "450 Requested file action not taken, file busy."},
    // own wording
    {kReplyLocalError, "451 Requested action aborted, local error in processing."},
    // own wording
    {kReplyInsufficientStorage, "452 Requested action not taken, insufficient storage space."},
    // own wording
    {kReplyNotImplemented, "502 Command not implemented."},
    // own wording
    {kReplyParameterNotImplemented, "504 Command not implemented for that parameter."},
    // own wording
    {kReplyNeedAccountForStoring, "532 Need account for storing files."},
    // own wording
    {kReplyFileInUse, "550 File is in use by another session."},
    // own wording
    {kReplyMdtmBefore1980, "550 File date/time cannot be set before 1980."},
    {kReplyMdtmInFuture, "550 File date/time cannot be set to future."},
};

// The "421" replies that come just before a connection is closed.
constexpr Entry kClosingReplyEntries[] = {
    {kCloseTooManyUsers, "421 Too many users - please try again later."},
    {kCloseTimedOut, "421 Connection timed out - closing."},
    // own wording
    {kCloseTooManyFromAddress,
     "421 Too many connections from your address - please try again later."},
    {kCloseServerGoingDown, "421 Server is going down - please try again later."},
    {kCloseServerUnavailable, "421 Server is temporarily unavailable - please try again later."},
};

// The replies of the protocol's extensions (text_ids.h), in the same form.
constexpr Entry kExtensionReplyEntries[] = {
    // own wording: FEAT (RFC 2389), OPTS, EPSV/EPRT (RFC 2428), HOST (RFC 7151), SITE HELP
    {kReplyFeatHeader, "211-Features:"},
    {kReplyFeatEnd, "211 End"},
    {kReplyOptsUtf8On, "200 UTF8 set to on"},
    {kReplyOptsUtf8Off, "200 UTF8 set to off"},
    {kReplyOptsNotUnderstood, "501 Option not understood."},
    {kReplyEpsvEntering, "229 Entering Extended Passive Mode (|||%u|)"},
    {kReplyEpsvAllOkay, "200 EPSV ALL command successful."},
    {kReplyEpsvSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyEpsvProtocolNotSupported, "522 Network protocol not supported, use (%d)"},
    {kReplyEpsvCannotListen, "425 Cannot open a passive connection."},
    {kReplyEprtOkay, "200 EPRT command successful."},
    {kReplyEprtSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyEprtProtocolNotSupported, "522 Network protocol not supported, use (1,2)"},
    {kReplyEprtAddressNotClient, "530 Only client IP address allowed for EPRT command."},
    {kReplyNotAfterEpsvAll, "503 %s not allowed after EPSV ALL."},
    {kReplyPasvUseEpsv, "522 Network protocol not supported, use EPSV."},
    {kReplyPortUseEprt, "522 Network protocol not supported, use EPRT."},
    {kReplyHostAccepted, "220 Host accepted."},
    {kReplyHostAfterUser, "503 HOST must come before USER."},
    {kReplyHostSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplySiteHelpHeader, "214-The following SITE commands are recognized."},
    {kReplySiteHelpRow, "   EXEC    HELP    INDEX   PSWD    SET     ZONE"},
    {kReplySiteHelpOkay, "214 HELP command successful."},
    // MLSD, MLST, MFMT and OPTS MLST (RFC 3659); own wording where the RFC
    // prescribes only the code.
    {kReplyMlsdDataBusy, "425 Try later, data connection in use."},
    {kReplyMlsdPermissionDenied, "550 Permission denied."},
    {kReplyMlsdNoSuchDirectory, "550 %s: No such file or directory."},
    {kReplyMlsdNotDirectory, "501 %s: Not a directory."},
    {kReplyMlsdOpening, "150 Opening ASCII mode data connection for MLSD."},
    {kReplyMlstPermissionDenied, "550 Permission denied."},
    {kReplyMlstNoSuchFile, "550 %s: No such file or directory."},
    {kReplyMlstHeader, "250-Listing %s"},
    {kReplyMlstEnd, "250 End."},
    {kReplyMfmtSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyMfmtPermissionDenied, "550 Permission denied."},
    {kReplyMfmtNoSuchFile, "550 %s: No such file or directory."},
    {kReplyMfmtCannotSet, "550 %s: Cannot change date/time."},
    {kReplyMfmtOkay, "213 Modify=%s; %s"},
    {kReplyOptsMlstOkay, "200 MLST OPTS%s"},
    {kReplyOptsMlstSyntaxError, "501 Syntax error in parameters or arguments."},
    {kReplyAuthTlsOkay, "234 AUTH %s okay; starting the TLS handshake."},
    {kReplyAuthTlsUnavailable, "431 TLS is not available on this server."},
    {kReplyAuthNotSupported, "504 AUTH %s is not supported; use AUTH TLS."},
    {kReplyAuthAlreadyProtected, "503 The control connection is already protected by TLS."},
    {kReplyPbszOkay, "200 PBSZ=0"},
    {kReplyPbszNeedsAuth, "503 PBSZ needs a protected control connection: AUTH TLS first."},
    {kReplyPbszSyntaxError, "501 PBSZ needs a decimal number."},
    {kReplyProtOkay, "200 Protection level set to %s."},
    {kReplyProtNeedsPbsz, "503 PROT needs PBSZ first."},
    {kReplyProtNotSupported, "536 Protection level %s is not supported with TLS."},
    {kReplyProtUnknownLevel, "504 PROT %s: unknown protection level (C or P)."},
    {kReplyCccRefused, "533 CCC refused: the control connection stays protected."},
    {kReplyUserNeedsTls, "530 This account requires TLS: send AUTH TLS first."},
    {kReplyDataNeedsProtP, "521 Data connection cannot be opened with this PROT setting."},
};

}  // namespace

constinit const FtpReplyTexts kFtpReplies =
    BuildRange<kFtpReplyFirstId, kFtpReplyLastId>(kFtpReplyEntries);
constinit const ExtensionReplyTexts kExtensionReplies =
    BuildRange<kExtensionReplyFirstId, kExtensionReplyLastId>(kExtensionReplyEntries);
constinit const ClosingReplyTexts kClosingReplies =
    BuildRange<kClosingReplyFirstId, kClosingReplyLastId>(kClosingReplyEntries);

}  // namespace tovrik::string_data
