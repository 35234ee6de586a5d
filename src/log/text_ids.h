// The names of the string table's ids (string_table.h), the one place where
// their numbers are written. Call sites and the strings_*.cc data files use
// the names; a name says what its text says and, where several ids share a
// text, where it is used (kReplyRetrSyntaxError, kReplyStorSyntaxError, ...).
//
// Each range is an X-macro list of X(name, id) in id order, so that tools
// and tests can walk every name; the constants and the id lists below are
// made from them, and the string table takes its ranges from the lists.
// Prefixes: kReply FTP replies, kLog log texts, kClose the "421" replies that
// close a connection, kBox operator message boxes.
#pragma once

// FTP replies.
#define TOVRIK_FTP_REPLY_IDS(X)           \
  X(kReplyCommandOkay, 1000)              \
  X(kReplyCommandUnrecognized, 1001)      \
  X(kReplyCommandNotUnderstood, 1002)     \
  X(kReplyNotLoggedInEmptyUser, 1003)     \
  X(kReplyUserNeedPassword, 1004)         \
  X(kReplyPassBadSequence, 1005)          \
  X(kReplyNotLoggedInWrongPassword, 1006) \
  X(kReplyUserLoggedIn, 1007)             \
  X(kReplyAcctSuperfluous, 1008)          \
  X(kReplyCommandNeedsLogin, 1009)        \
  X(kReplyCwdPermissionDenied, 1010)      \
  X(kReplyCwdNoSuchDirectory, 1011)       \
  X(kReplyCwdChanged, 1012)               \
  X(kReplySmntSuperfluous, 1013)          \
  X(kReplyReinServiceReady, 1014)         \
  X(kReplyServiceClosing, 1015)           \
  X(kReplyPortSyntaxError, 1016)          \
  X(kReplyPortOkay, 1017)                 \
  X(kReplyPasvEntering, 1018)             \
  X(kReplyTypeAscii, 1019)                \
  X(kReplyTypeImage, 1020)                \
  X(kReplyTypeUnsupported, 1021)          \
  X(kReplyStruFileOkay, 1022)             \
  X(kReplyStruUnsupported, 1023)          \
  X(kReplyModeStreamOkay, 1024)           \
  X(kReplyModeUnsupported, 1025)          \
  X(kReplyRetrDataBusy, 1026)             \
  X(kReplyRetrNotPlainFile, 1027)         \
  X(kReplyRetrSyntaxError, 1028)          \
  X(kReplyRetrPermissionDenied, 1029)     \
  X(kReplyRetrNoSuchFile, 1030)           \
  X(kReplyRetrOpening, 1031)              \
  X(kReplyRetrNoSockets, 1032)            \
  X(kReplyRetrCannotOpenData, 1033)       \
  X(kReplyRetrAborted, 1034)              \
  X(kReplyRetrComplete, 1035)             \
  X(kReplyListAborted, 1036)              \
  X(kReplyListComplete, 1037)             \
  X(kReplyListDataBusy, 1038)             \
  X(kReplyListPermissionDenied, 1039)     \
  X(kReplyListNoSuchFile, 1040)           \
  X(kReplyListOpening, 1041)              \
  X(kReplyListNoSockets, 1042)            \
  X(kReplyListCannotOpenData, 1043)       \
  X(kReplyNlstDataBusy, 1044)             \
  X(kReplyNlstPermissionDenied, 1045)     \
  X(kReplyNlstNoSuchFile, 1046)           \
  X(kReplyNlstOpening, 1047)              \
  X(kReplyNlstNoSockets, 1048)            \
  X(kReplyNlstCannotOpenData, 1049)       \
  X(kReplyStorDataBusy, 1050)             \
  X(kReplyStorNameNotAllowed, 1051)       \
  X(kReplyStorSyntaxError, 1052)          \
  X(kReplyStorPermissionDenied, 1053)     \
  X(kReplyStorCannotCreate, 1054)         \
  X(kReplyStorOpening, 1055)              \
  X(kReplyStorNoSockets, 1056)            \
  X(kReplyStorCannotOpenData, 1057)       \
  X(kReplyStorAborted, 1058)              \
  X(kReplyStorComplete, 1059)             \
  X(kReplyStorDiskFull, 1060)             \
  X(kReplyStorLocalError, 1061)           \
  X(kReplyStorInsufficientStorage, 1062)  \
  X(kReplyAlloSyntaxError, 1063)          \
  X(kReplyAlloNotEnoughSpace, 1064)       \
  X(kReplyAlloSpaceAvailable, 1065)       \
  X(kReplyAlloFreeSpaceUnknown, 1066)     \
  X(kReplyRnfrSyntaxError, 1067)          \
  X(kReplyRnfrPermissionDenied, 1068)     \
  X(kReplyRnfrNoSuchFile, 1069)           \
  X(kReplyRnfrReady, 1070)                \
  X(kReplyRntoBadSequence, 1071)          \
  X(kReplyRntoSyntaxError, 1072)          \
  X(kReplyRntoPermissionDenied, 1073)     \
  X(kReplyRntoCannotRename, 1074)         \
  X(kReplyRntoOkay, 1075)                 \
  X(kReplyAborOkay, 1076)                 \
  X(kReplyDeleSyntaxError, 1077)          \
  X(kReplyDelePermissionDenied, 1078)     \
  X(kReplyDeleNoSuchFile, 1079)           \
  X(kReplyDeleCannotDelete, 1080)         \
  X(kReplyDeleOkay, 1081)                 \
  X(kReplyTransferAborted, 1082)          \
  X(kReplyRmdSyntaxError, 1083)           \
  X(kReplyRmdPermissionDenied, 1084)      \
  X(kReplyRmdNoSuchDirectory, 1085)       \
  X(kReplyRmdNotEmpty, 1086)              \
  X(kReplyRmdOkay, 1087)                  \
  X(kReplyMkdSyntaxError, 1088)           \
  X(kReplyMkdPermissionDenied, 1089)      \
  X(kReplyMkdFailed, 1090)                \
  X(kReplyMkdCreated, 1091)               \
  X(kReplyPwdCurrent, 1092)               \
  X(kReplySiteUnsupported, 1093)          \
  X(kReplySystType, 1094)                 \
  X(kReplyLoginWithUserPass, 1095)        \
  X(kReplyNotLoggedInNoHome, 1096)        \
  X(kReplyLoggedInSecurityOff, 1097)      \
  X(kReplyAnonymousNeedEmail, 1098)       \
  X(kReplyAnonymousNotAllowed, 1099)      \
  X(kReplyGoodbye, 1100)                  \
  X(kReplyHelpHeader, 1101)               \
  X(kReplyHelpRow1, 1102)                 \
  X(kReplyHelpRow2, 1103)                 \
  X(kReplyHelpRow3, 1104)                 \
  X(kReplyHelpRow4, 1105)                 \
  X(kReplyHelpRow5, 1106)                 \
  X(kReplyHelpOkay, 1107)                 \
  X(kReplyCommandNotImplemented, 1108)    \
  X(kReplyLineTooLong, 1109)              \
  X(kReplyInvalidNumber, 1110)            \
  X(kReplyActionNotTaken, 1111)           \
  X(kReplyAnonymousNeedRealEmail, 1112)   \
  X(kReplyStouNoUniqueName, 1113)         \
  X(kReplyPermissionDenied, 1114)         \
  X(kReplySiteExecPermissionDenied, 1115) \
  X(kReplySiteExecFailed, 1116)           \
  X(kReplySiteExecOkay, 1117)             \
  X(kReplySiteExecDisabled, 1118)         \
  X(kReplySizeSyntaxError, 1119)          \
  X(kReplySizePermissionDenied, 1120)     \
  X(kReplySizeNoSuchFile, 1121)           \
  X(kReplySizeValue, 1122)                \
  X(kReplyTooManyWrongPasswords, 1123)    \
  X(kReplyLoginIncorrect, 1124)           \
  X(kReplyAccountDisabled, 1125)          \
  X(kReplySiteExecSyntaxError, 1126)      \
  X(kReplyRestSyntaxError, 1127)          \
  X(kReplyRestRestarting, 1128)           \
  X(kReplyMdtmSyntaxError, 1129)          \
  X(kReplyMdtmPermissionDenied, 1130)     \
  X(kReplyMdtmNoSuchFile, 1131)           \
  X(kReplyMdtmValue, 1132)                \
  X(kReplyMdtmTimeUnknown, 1133)          \
  X(kReplyRetrNoRatioCredit, 1134)        \
  X(kReplyStorQuotaExceeded, 1135)        \
  X(kReplyStatHeader, 1136)               \
  X(kReplyStatStored, 1137)               \
  X(kReplyStatRetrieved, 1138)            \
  X(kReplyStatRatioFilesPerSession, 1139) \
  X(kReplyStatRatioBytesPerSession, 1140) \
  X(kReplyStatRatioFilesOverall, 1141)    \
  X(kReplyStatRatioBytesOverall, 1142)    \
  X(kReplyStatCreditFiles, 1143)          \
  X(kReplyStatCreditBytes, 1144)          \
  X(kReplyStatQuotaMax, 1145)             \
  X(kReplyStatQuotaUsed, 1146)            \
  X(kReplyStatEnd, 1147)                  \
  X(kReplyOneLoginPerAddress, 1148)       \
  X(kReplyAddressNotAllowed, 1149)        \
  X(kReplyRetrReadError, 1150)            \
  X(kReplyRetrCannotOpenFile, 1151)       \
  X(kReplySiteIndexHeader, 1152)          \
  X(kReplySiteIndexLine, 1153)            \
  X(kReplySiteIndexEnd, 1154)             \
  X(kReplyOpenOkay, 1155)                 \
  X(kReplySitePswdSyntax, 1156)           \
  X(kReplySitePswdCannotChange, 1157)     \
  X(kReplySitePswdOldMismatch, 1158)      \
  X(kReplySitePswdTooShort, 1159)         \
  X(kReplySitePswdChanged, 1160)          \
  X(kReplyMdtmSetOkay, 1161)              \
  X(kReplyMdtmCannotSet, 1162)            \
  X(kReplyMdtmSetFailed, 1163)            \
  X(kReplyStruRecordOkay, 1164)           \
  X(kReplyPortAddressNotClient, 1165)     \
  X(kReplyNotLoggedInHomeMissing, 1166)   \
  X(kReplyStatReceiving, 1167)            \
  X(kReplyStatSending, 1168)              \
  X(kReplyStatNoTransfer, 1169)           \
  X(kReplySiteZoneOffset, 1170)           \
  X(kReplySiteZoneUnknown, 1171)          \
  X(kReplyOtpChallenge, 1172)             \
  X(kReplyAccountLocked, 1173)            \
  X(kReplyTransferProgress, 1174)         \
  X(kReplySiteProgressOn, 1175)           \
  X(kReplySiteProgressOff, 1176)          \
  X(kReplyTooManyLoginsPerAddress, 1177)  \
  X(kReplyLoginNotAllowedNow, 1178)       \
  X(kReplySitePswdSameAsOld, 1179)        \
  X(kReplySitePswdOneTime, 1180)          \
  X(kReplySitePswdNotAllowed, 1181)       \
  X(kReplySitePswdAnonymous, 1182)        \
  X(kReplyFileActionNotTaken, 1183)       \
  X(kReplyFileNameNotAllowed, 1184)       \
  X(kReplyFileBusy, 1185)                 \
  X(kReplyLocalError, 1186)               \
  X(kReplyInsufficientStorage, 1187)      \
  X(kReplyNotImplemented, 1188)           \
  X(kReplyParameterNotImplemented, 1189)  \
  X(kReplyNeedAccountForStoring, 1190)    \
  X(kReplyFileInUse, 1191)                \
  X(kReplyMdtmBefore1980, 1192)           \
  X(kReplyMdtmInFuture, 1193)

// FTP replies of the extensions to the protocol (FEAT, OPTS, EPSV, EPRT,
// HOST, SITE HELP, MLSD, MLST, MFMT, AUTH, PBSZ, PROT, CCC), a range of their own after the
// historical one.
#define TOVRIK_EXTENSION_REPLY_IDS(X)     \
  X(kReplyFeatHeader, 1500)               \
  X(kReplyFeatEnd, 1501)                  \
  X(kReplyOptsUtf8On, 1502)               \
  X(kReplyOptsUtf8Off, 1503)              \
  X(kReplyOptsNotUnderstood, 1504)        \
  X(kReplyEpsvEntering, 1505)             \
  X(kReplyEpsvAllOkay, 1506)              \
  X(kReplyEpsvSyntaxError, 1507)          \
  X(kReplyEpsvProtocolNotSupported, 1508) \
  X(kReplyEpsvCannotListen, 1509)         \
  X(kReplyEprtOkay, 1510)                 \
  X(kReplyEprtSyntaxError, 1511)          \
  X(kReplyEprtProtocolNotSupported, 1512) \
  X(kReplyEprtAddressNotClient, 1513)     \
  X(kReplyNotAfterEpsvAll, 1514)          \
  X(kReplyPasvUseEpsv, 1515)              \
  X(kReplyPortUseEprt, 1516)              \
  X(kReplyHostAccepted, 1517)             \
  X(kReplyHostAfterUser, 1518)            \
  X(kReplyHostSyntaxError, 1519)          \
  X(kReplySiteHelpHeader, 1520)           \
  X(kReplySiteHelpRow, 1521)              \
  X(kReplySiteHelpOkay, 1522)             \
  X(kReplyMlsdDataBusy, 1523)             \
  X(kReplyMlsdPermissionDenied, 1524)     \
  X(kReplyMlsdNoSuchDirectory, 1525)      \
  X(kReplyMlsdNotDirectory, 1526)         \
  X(kReplyMlsdOpening, 1527)              \
  X(kReplyMlstPermissionDenied, 1528)     \
  X(kReplyMlstNoSuchFile, 1529)           \
  X(kReplyMlstHeader, 1530)               \
  X(kReplyMlstEnd, 1531)                  \
  X(kReplyMfmtSyntaxError, 1532)          \
  X(kReplyMfmtPermissionDenied, 1533)     \
  X(kReplyMfmtNoSuchFile, 1534)           \
  X(kReplyMfmtCannotSet, 1535)            \
  X(kReplyMfmtOkay, 1536)                 \
  X(kReplyOptsMlstOkay, 1537)             \
  X(kReplyOptsMlstSyntaxError, 1538)      \
  X(kReplyAuthTlsOkay, 1539)              \
  X(kReplyAuthTlsUnavailable, 1540)       \
  X(kReplyAuthNotSupported, 1541)         \
  X(kReplyAuthAlreadyProtected, 1542)     \
  X(kReplyPbszOkay, 1543)                 \
  X(kReplyPbszNeedsAuth, 1544)            \
  X(kReplyPbszSyntaxError, 1545)          \
  X(kReplyProtOkay, 1546)                 \
  X(kReplyProtNeedsPbsz, 1547)            \
  X(kReplyProtNotSupported, 1548)         \
  X(kReplyProtUnknownLevel, 1549)         \
  X(kReplyCccRefused, 1550)               \
  X(kReplyUserNeedsTls, 1551)             \
  X(kReplyDataNeedsProtP, 1552)

// Log texts.
#define TOVRIK_LOG_TEXT_IDS(X)       \
  X(kLogConfigUnavailable, 2000)     \
  X(kLogConnectionDenied, 2001)      \
  X(kLogCannotWriteLogFile, 2002)    \
  X(kLogConnected, 2003)             \
  X(kLogClosingConnection, 2004)     \
  X(kLogLoggingToFile, 2005)         \
  X(kLogNoLogFileName, 2006)         \
  X(kLogServerOnlineAt, 2007)        \
  X(kLogConnectionTimedOut, 2008)    \
  X(kLogReceiveFailed, 2009)         \
  X(kLogReceived, 2010)              \
  X(kLogSendFailed, 2011)            \
  X(kLogSent, 2012)                  \
  X(kLogReceiving, 2013)             \
  X(kLogSending, 2014)               \
  X(kLogUserLoggedIn, 2015)          \
  X(kLogAnonymousLoggedIn, 2016)     \
  X(kLogConfigCreated, 2017)         \
  X(kLogLoggingToScreenOnly, 2018)   \
  X(kLogSecurityOff, 2019)           \
  X(kLogCheckClock, 2020)            \
  X(kLogServerGoingOffline, 2021)    \
  X(kLogPortInUse, 2022)             \
  X(kLogNotListeningUnknown, 2023)   \
  X(kLogClosingForUser, 2024)        \
  X(kLogTooManyUsers, 2025)          \
  X(kLogStartingServer, 2026)        \
  X(kLogFailClientAborted, 2027)     \
  X(kLogFailClientClosedData, 2028)  \
  X(kLogFailPacketTimedOut, 2029)    \
  X(kLogFailReasonUnknown, 2030)     \
  X(kLogHomeDirMissing, 2031)        \
  X(kLogPasswordChanged, 2032)       \
  X(kLogReloadingSettings, 2033)     \
  X(kLogKilledByOperator, 2034)      \
  X(kLogDirWatcherFailed, 2035)      \
  X(kLogCannotWriteIpLog, 2036)      \
  X(kLogPluginUnloaded, 2037)        \
  X(kLogServerGoingDown, 2038)       \
  X(kLogSocketLayer, 2039)           \
  X(kLogIpName, 2040)                \
  X(kLogConvertingConfig, 2041)      \
  X(kLogTooManyWrongPasswords, 2042) \
  X(kLogExitPending, 2043)           \
  X(kLogExitCanceled, 2044)          \
  X(kLogFailDiskFull, 2045)          \
  X(kLogPluginLoaded, 2046)          \
  X(kLogPluginNotLoadable, 2047)     \
  X(kLogPluginNoEntryPoint, 2048)    \
  X(kLogListenerTrashed, 2049)       \
  X(kLogFailQuota, 2050)             \
  X(kLogFailRefusedByHook, 2051)     \
  X(kLogFailCannotOpenFile, 2052)    \
  X(kLogUserConnectionDenied, 2053)  \
  X(kLogFailReadError, 2054)         \
  X(kLogFailDataReset, 2055)         \
  X(kLogFailServerGoingDown, 2056)   \
  X(kLogFailControlClosed, 2057)     \
  X(kLogServerOnline, 2058)          \
  X(kLogCannotListenOffline, 2059)   \
  X(kLogFailNoSockets, 2060)         \
  X(kLogFailDataNotOpened, 2061)     \
  X(kLogFailSessionClosed, 2062)     \
  X(kLogListeningOn, 2063)           \
  X(kLogAddressPortInUse, 2064)      \
  X(kLogNoHomeAddresses, 2065)       \
  X(kLogCannotCreateListener, 2066)  \
  X(kLogListenerAtTrashed, 2067)     \
  X(kLogAddressNotLocal, 2068)       \
  X(kLogFailKilledByServer, 2069)    \
  X(kLogTlsNotAvailable, 2070)       \
  X(kLogTlsHandshakeFailed, 2071)    \
  X(kLogTlsImplicitListening, 2072)  \
  X(kLogTlsImplicitNotListening, 2073)

// Closing replies.
#define TOVRIK_CLOSING_REPLY_IDS(X) \
  X(kCloseTooManyUsers, 3000)       \
  X(kCloseTimedOut, 3001)           \
  X(kCloseTooManyFromAddress, 3002) \
  X(kCloseServerGoingDown, 3003)    \
  X(kCloseServerUnavailable, 3004)

// Message boxes.
#define TOVRIK_MESSAGE_BOX_IDS(X)  \
  X(kBoxInvalidPort, 4001)         \
  X(kBoxInvalidUserLimit, 4002)    \
  X(kBoxInvalidSpeedLimit, 4003)   \
  X(kBoxUserExists, 4004)          \
  X(kBoxGroupExists, 4005)         \
  X(kBoxInvalidPath, 4006)         \
  X(kBoxDeleteUser, 4007)          \
  X(kBoxDeleteGroup, 4008)         \
  X(kBoxExitUsersLoggedIn, 4009)   \
  X(kBoxExitOneUserLoggedIn, 4010) \
  X(kBoxInvalidIpMask, 4011)       \
  X(kBoxDirectoryNotFound, 4012)   \
  X(kBoxFileNotFound, 4013)        \
  X(kBoxCannotSaveSettings, 4014)  \
  X(kBoxPasswordsDiffer, 4015)     \
  X(kBoxInvalidRatio, 4016)        \
  X(kBoxInvalidQuota, 4017)        \
  X(kBoxInvalidName, 4018)

namespace tovrik {

#define TOVRIK_TEXT_ID_CONSTANT(name, id) inline constexpr int name = id;
TOVRIK_FTP_REPLY_IDS(TOVRIK_TEXT_ID_CONSTANT)
TOVRIK_EXTENSION_REPLY_IDS(TOVRIK_TEXT_ID_CONSTANT)
TOVRIK_LOG_TEXT_IDS(TOVRIK_TEXT_ID_CONSTANT)
TOVRIK_CLOSING_REPLY_IDS(TOVRIK_TEXT_ID_CONSTANT)
TOVRIK_MESSAGE_BOX_IDS(TOVRIK_TEXT_ID_CONSTANT)
#undef TOVRIK_TEXT_ID_CONSTANT

// The ids of each range in id order; the string table serves exactly the
// ids from the first to the last of each list.
#define TOVRIK_TEXT_ID_VALUE(name, id) name,
inline constexpr int kFtpReplyIds[] = {TOVRIK_FTP_REPLY_IDS(TOVRIK_TEXT_ID_VALUE)};
inline constexpr int kExtensionReplyIds[] = {TOVRIK_EXTENSION_REPLY_IDS(TOVRIK_TEXT_ID_VALUE)};
inline constexpr int kLogTextIds[] = {TOVRIK_LOG_TEXT_IDS(TOVRIK_TEXT_ID_VALUE)};
inline constexpr int kClosingReplyIds[] = {TOVRIK_CLOSING_REPLY_IDS(TOVRIK_TEXT_ID_VALUE)};
inline constexpr int kMessageBoxIds[] = {TOVRIK_MESSAGE_BOX_IDS(TOVRIK_TEXT_ID_VALUE)};
#undef TOVRIK_TEXT_ID_VALUE

}  // namespace tovrik
