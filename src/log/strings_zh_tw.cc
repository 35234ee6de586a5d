// Log texts and operator message boxes in Traditional Chinese (UTF-8). The
// printf conversions match the English texts one for one, in order.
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
    {kLogConfigUnavailable, "無法存取或建立 TOVRIK.INI 檔案！- 無法提供 FTP 存取"},
    {kLogConnectionDenied, "拒絕來自 IP 位址 %s 的連線"},
    {kLogCannotWriteLogFile, "無法寫入記錄檔 %s！"},
    {kLogConnected, "(%06u) 來自 %s 的連線（本機位址 %s）"},
    {kLogClosingConnection, "(%06u) 正在關閉連線"},
    {kLogLoggingToFile, "訊息記錄到檔案 %s"},
    {kLogNoLogFileName, "未指定記錄檔，訊息只記錄到螢幕"},
    {kLogServerOnlineAt, "FTP 伺服器已上線：IP 位址 %s，連接埠 %u"},
    {kLogConnectionTimedOut, "(%06u) 連線逾時"},
    {kLogReceiveFailed, "(%06u) 接收檔案 %s 時發生錯誤，已中止"},
    {kLogReceived, "(%06u) 已成功接收檔案 %s"},
    {kLogSendFailed, "(%06u) 傳送檔案 %s 時發生錯誤，已中止"},
    {kLogSent, "(%06u) 已成功傳送檔案 %s"},
    {kLogReceiving, "(%06u) 正在接收檔案 %s"},
    {kLogSending, "(%06u) 正在傳送檔案 %s"},
    // number assigned here
    {kLogUserLoggedIn, "(%06u) 使用者 %s 已登入"},
    // number assigned here
    {kLogAnonymousLoggedIn, "(%06u) ANONYMOUS 已登入，密碼：%s"},
    {kLogConfigCreated, "找不到 TOVRIK.INI，正在建立新檔案"},
    {kLogLoggingToScreenOnly, "訊息只記錄到螢幕"},
    {kLogSecurityOff, "安全性已關閉！- 沒有任何存取限制"},
    // number assigned here
    {kLogCheckClock, "請檢查系統時鐘！！日期必須設定正確，伺服器才能運作"},
    {kLogServerGoingOffline, "FTP 伺服器正在離線..."},
    {kLogPortInUse, "伺服器未在接聽：連接埠 %u 已被使用！"},
    {kLogNotListeningUnknown, "伺服器未在接聽：不明的問題，網路中斷了嗎？..."},
    {kLogClosingForUser, "，使用者 %s（已連線 %02d:%02d:%02d）"},
    {kLogTooManyUsers, "(%06u) %s 使用者過多 - 正在中斷連線"},
    {kLogStartingServer, "正在啟動 FTP 伺服器..."},
    {kLogFailClientAborted, "，用戶端中止了傳輸"},
    {kLogFailClientClosedData, "，用戶端關閉了資料連線"},
    {kLogFailPacketTimedOut, "，封包逾時"},
    {kLogFailReasonUnknown, "，原因不明"},
    // number assigned here
    {kLogHomeDirMissing, "(%06u) 使用者 %s 登入錯誤，主目錄 %s 不存在"},
    // number assigned here
    {kLogPasswordChanged, "(%06u) 使用者 %s 已變更密碼"},
    // own wording
    {kLogReloadingSettings, "正在重新載入設定..."},
    // own wording
    {kLogKilledByOperator, "(%06u) 連線已被管理員中斷"},
    // own wording
    {kLogDirWatcherFailed, "問題：無法啟動目錄快取監看程式"},
    // own wording
    {kLogCannotWriteIpLog, "問題：無法寫入 IP 記錄檔 %s"},
    // own wording
    {kLogPluginUnloaded, "已卸載外部 DLL %s"},
    {kLogServerGoingDown, "FTP 伺服器正在關閉..."},
    {kLogSocketLayer, "使用 %s - 最多 %u 個通訊端"},
    {kLogIpName, "(%06u) IP 名稱：%s"},
    {kLogConvertingConfig, "正在將 TOVRIK.INI 檔案轉換為新格式..."},
    {kLogTooManyWrongPasswords, "(%06u) 使用者「%s」密碼錯誤次數過多 - 正在中斷連線"},
    {kLogExitPending, "伺服器即將結束 - 正在等候使用者登出"},
    {kLogExitCanceled, "已取消等候中的伺服器結束"},
    {kLogFailDiskFull, "，寫入磁碟時發生錯誤 - 空間不足？"},
    {kLogPluginLoaded, "已載入外部 DLL %s"},
    {kLogPluginNotLoadable,
     "問題：找不到或無法載入 DLL %s（若此 DLL 使用了無法取得的其他 DLL，也會發生這種情況）"},
    {kLogPluginNoEntryPoint, "問題：在 DLL %s 中找不到進入點 - 這是供 Tovrik 使用的 DLL 嗎？"},
    {kLogListenerTrashed, "問題：接聽通訊端已損毀 - 將嘗試取得新的通訊端"},
    {kLogFailQuota, "，磁碟配額不足"},
    // own wording
    {kLogFailRefusedByHook, "，傳輸被事件掛勾拒絕"},
    // own wording
    {kLogFailCannotOpenFile, "，無法開啟檔案"},
    {kLogUserConnectionDenied, "拒絕使用者 %s 從 IP 位址 %s 連線"},
    {kLogFailReadError, "，從磁碟讀取檔案時發生錯誤"},
    // own wording
    {kLogFailDataReset, "，資料連線被重設"},
    // own wording
    {kLogFailServerGoingDown, "，伺服器正在關閉"},
    {kLogFailControlClosed, "，命令連線已關閉"},
    {kLogServerOnline, "FTP 伺服器已上線..."},
    {kLogCannotListenOffline, "問題：無法建立接聽通訊端 - 伺服器離線"},
    // own wording
    {kLogFailNoSockets, "，網路通訊端不足"},
    {kLogFailDataNotOpened, "，無法開啟資料連線"},
    // own wording
    {kLogFailSessionClosed, "，傳輸期間工作階段已關閉"},
    {kLogListeningOn, "FTP 伺服器正在接聽連接埠 %u，IP %s"},
    {kLogAddressPortInUse, "伺服器未在 IP %s 上接聽：連接埠 %u 已被使用！"},
    {kLogNoHomeAddresses, "伺服器未在接聽：伺服器設定為只接聽主 IP，但未指定任何 IP 位址"},
    {kLogCannotCreateListener, "伺服器未在 IP %s 連接埠 %u 上接聽 - 無法建立接聽通訊端"},
    {kLogListenerAtTrashed, "問題：位於 %s 的接聽通訊端已損毀 - 將嘗試取得新的通訊端"},
    {kLogAddressNotLocal, "伺服器未在 IP %s 上接聽：嘗試使用不存在的 IP 位址？"},
    {kLogFailKilledByServer, "，用戶端被伺服器中斷"},
    // own wording
    {kLogTlsNotAvailable, "TLS 無法使用：%s - 將拒絕 AUTH TLS"},
    // own wording
    {kLogTlsHandshakeFailed, "(%06u) 與 %s 的 TLS 失敗：%s - 連線已中斷"},
    // own wording
    {kLogTlsImplicitListening, "隱含式 TLS 正在連接埠 %u 上監聽"},
    // own wording
    {kLogTlsImplicitNotListening, "未在連接埠 %u 上監聽隱含式 TLS：%s"},
};

constexpr Entry kMessageBoxEntries[] = {
    // own wording
    {kBoxInvalidPort, "連接埠號碼無效$請指定 1 到 65535 之間的連接埠號碼"},
    // own wording
    {kBoxInvalidUserLimit, "使用者上限無效$請以數字指定使用者人數上限\n\r或保留空白表示不限制"},
    // own wording
    {kBoxInvalidSpeedLimit, "速度限制無效$請指定 0 到 9765.625 KB/秒之間的速度限制"},
    // own wording
    {kBoxUserExists, "使用者已存在$名為 %s 的使用者已經存在"},
    // own wording
    {kBoxGroupExists, "群組已存在$名為 %s 的群組已經存在"},
    {kBoxInvalidPath, "路徑無效$請指定完整的路徑名稱\n\r只有磁碟機代號可以省略！"},
    // own wording
    {kBoxDeleteUser, "刪除使用者$確定要刪除使用者 %s 嗎？"},
    // own wording
    {kBoxDeleteGroup, "刪除群組$確定要刪除群組 %s 嗎？"},
    {kBoxExitUsersLoggedIn, "仍有 %d 位使用者登入中\n\r確定要停止 Tovrik 嗎？"},
    {kBoxExitOneUserLoggedIn, "仍有 %d 位使用者登入中\n\r確定要停止 Tovrik 嗎？"},
    // own wording
    {kBoxInvalidIpMask,
     "IP 遮罩無效$請指定 IP 位址遮罩，例如 192.168.1.*\n\r或主機名稱遮罩，例如 *.example.com"},
    // own wording
    {kBoxDirectoryNotFound, "找不到目錄$目錄 %s 不存在"},
    // own wording
    {kBoxFileNotFound, "找不到檔案$檔案 %s 不存在"},
    // own wording
    {kBoxCannotSaveSettings, "無法儲存設定$無法寫入設定檔\n\r您的變更尚未儲存！"},
    // own wording
    {kBoxPasswordsDiffer, "密碼不一致$兩次輸入的密碼不相同\n\r請重新輸入新密碼"},
    // own wording
    {kBoxInvalidRatio, "比率無效$請將比率的兩個部分都指定為大於 0 的數字"},
    // own wording
    {kBoxInvalidQuota, "磁碟配額無效$請以 KB 為單位，將磁碟配額指定為大於 0 的數字"},
    // own wording
    {kBoxInvalidName, "名稱無效$名稱不可為空白\n\r也不可包含 [ ] = 等字元"},
};

}  // namespace

constinit const LogTexts kTraditionalChineseLogTexts =
    BuildRange<kLogTextFirstId, kLogTextLastId>(kLogEntries);
constinit const MessageBoxTexts kTraditionalChineseMessageBoxes =
    BuildRange<kMessageBoxFirstId, kMessageBoxLastId>(kMessageBoxEntries);

}  // namespace tovrik::string_data
