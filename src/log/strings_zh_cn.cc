// Log texts and operator message boxes in Simplified Chinese (UTF-8). The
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
    {kLogConfigUnavailable, "无法访问或创建 TOVRIK.INI 文件！- 无法提供 FTP 访问"},
    {kLogConnectionDenied, "拒绝来自 IP 地址 %s 的连接"},
    {kLogCannotWriteLogFile, "无法写入日志文件 %s！"},
    {kLogConnected, "(%06u) 来自 %s 的连接（本地地址 %s）"},
    {kLogClosingConnection, "(%06u) 正在关闭连接"},
    {kLogLoggingToFile, "消息记录到文件 %s"},
    {kLogNoLogFileName, "未指定日志文件，消息只记录到屏幕"},
    {kLogServerOnlineAt, "FTP 服务器已上线：IP 地址 %s，端口 %u"},
    {kLogConnectionTimedOut, "(%06u) 连接超时"},
    {kLogReceiveFailed, "(%06u) 接收文件 %s 时出错，已中止"},
    {kLogReceived, "(%06u) 已成功接收文件 %s"},
    {kLogSendFailed, "(%06u) 发送文件 %s 时出错，已中止"},
    {kLogSent, "(%06u) 已成功发送文件 %s"},
    {kLogReceiving, "(%06u) 正在接收文件 %s"},
    {kLogSending, "(%06u) 正在发送文件 %s"},
    // number assigned here
    {kLogUserLoggedIn, "(%06u) 用户 %s 已登录"},
    // number assigned here
    {kLogAnonymousLoggedIn, "(%06u) ANONYMOUS 已登录，密码：%s"},
    {kLogConfigCreated, "找不到 TOVRIK.INI，正在创建新文件"},
    {kLogLoggingToScreenOnly, "消息只记录到屏幕"},
    {kLogSecurityOff, "安全功能已关闭！- 没有任何访问限制"},
    // number assigned here
    {kLogCheckClock, "请检查系统时钟！！日期必须设置正确，服务器才能工作"},
    {kLogServerGoingOffline, "FTP 服务器正在下线..."},
    {kLogPortInUse, "服务器未在监听：端口 %u 已被占用！"},
    {kLogNotListeningUnknown, "服务器未在监听：未知问题，网络断开了吗？..."},
    {kLogClosingForUser, "，用户 %s（已连接 %02d:%02d:%02d）"},
    {kLogTooManyUsers, "(%06u) %s 用户过多 - 正在断开连接"},
    {kLogStartingServer, "正在启动 FTP 服务器..."},
    {kLogFailClientAborted, "，客户端中止了传输"},
    {kLogFailClientClosedData, "，客户端关闭了数据连接"},
    {kLogFailPacketTimedOut, "，数据包超时"},
    {kLogFailReasonUnknown, "，原因未知"},
    // number assigned here
    {kLogHomeDirMissing, "(%06u) 用户 %s 登录出错，主目录 %s 不存在"},
    // number assigned here
    {kLogPasswordChanged, "(%06u) 用户 %s 已更改密码"},
    // own wording
    {kLogReloadingSettings, "正在重新加载设置..."},
    // own wording
    {kLogKilledByOperator, "(%06u) 连接已被管理员断开"},
    // own wording
    {kLogDirWatcherFailed, "问题：无法启动目录缓存监视程序"},
    // own wording
    {kLogCannotWriteIpLog, "问题：无法写入 IP 日志文件 %s"},
    // own wording
    {kLogPluginUnloaded, "已卸载外部 DLL %s"},
    {kLogServerGoingDown, "FTP 服务器正在关闭..."},
    {kLogSocketLayer, "使用 %s - 最多 %u 个套接字"},
    {kLogIpName, "(%06u) IP 名称：%s"},
    {kLogConvertingConfig, "正在将 TOVRIK.INI 文件转换为新格式..."},
    {kLogTooManyWrongPasswords, "(%06u) 用户“%s”密码错误次数过多 - 正在断开连接"},
    {kLogExitPending, "服务器即将退出 - 正在等待用户注销"},
    {kLogExitCanceled, "已取消等待中的服务器退出"},
    {kLogFailDiskFull, "，写入磁盘时出错 - 空间不足？"},
    {kLogPluginLoaded, "已加载外部 DLL %s"},
    {kLogPluginNotLoadable,
     "问题：找不到或无法加载 DLL %s（如果该 DLL 使用了不可用的其他 DLL，也会出现这种情况）"},
    {kLogPluginNoEntryPoint, "问题：在 DLL %s 中找不到入口点 - 这是供 Tovrik 使用的 DLL 吗？"},
    {kLogListenerTrashed, "问题：监听套接字已损坏 - 将尝试获取新的套接字"},
    {kLogFailQuota, "，磁盘配额不足"},
    // own wording
    {kLogFailRefusedByHook, "，传输被事件钩子拒绝"},
    // own wording
    {kLogFailCannotOpenFile, "，无法打开文件"},
    {kLogUserConnectionDenied, "拒绝用户 %s 从 IP 地址 %s 连接"},
    {kLogFailReadError, "，从磁盘读取文件时出错"},
    // own wording
    {kLogFailDataReset, "，数据连接被重置"},
    // own wording
    {kLogFailServerGoingDown, "，服务器正在关闭"},
    {kLogFailControlClosed, "，命令连接已关闭"},
    {kLogServerOnline, "FTP 服务器已上线..."},
    {kLogCannotListenOffline, "问题：无法建立监听套接字 - 服务器离线"},
    // own wording
    {kLogFailNoSockets, "，网络套接字不足"},
    {kLogFailDataNotOpened, "，无法打开数据连接"},
    // own wording
    {kLogFailSessionClosed, "，传输期间会话已关闭"},
    {kLogListeningOn, "FTP 服务器正在监听端口 %u，IP %s"},
    {kLogAddressPortInUse, "服务器未在 IP %s 上监听：端口 %u 已被占用！"},
    {kLogNoHomeAddresses, "服务器未在监听：服务器设置为只监听主 IP，但未指定任何 IP 地址"},
    {kLogCannotCreateListener, "服务器未在 IP %s 端口 %u 上监听 - 无法创建监听套接字"},
    {kLogListenerAtTrashed, "问题：位于 %s 的监听套接字已损坏 - 将尝试获取新的套接字"},
    {kLogAddressNotLocal, "服务器未在 IP %s 上监听：尝试使用不存在的 IP 地址？"},
    {kLogFailKilledByServer, "，客户端被服务器断开"},
    // own wording
    {kLogTlsNotAvailable, "TLS 不可用：%s - 将拒绝 AUTH TLS"},
    // own wording
    {kLogTlsHandshakeFailed, "(%06u) 与 %s 的 TLS 失败：%s - 连接已断开"},
    // own wording
    {kLogTlsImplicitListening, "隐式 TLS 正在端口 %u 上监听"},
    // own wording
    {kLogTlsImplicitNotListening, "未在端口 %u 上监听隐式 TLS：%s"},
};

constexpr Entry kMessageBoxEntries[] = {
    // own wording
    {kBoxInvalidPort, "端口号无效$请指定 1 到 65535 之间的端口号"},
    // own wording
    {kBoxInvalidUserLimit, "用户上限无效$请用数字指定用户数上限\n\r或留空表示不限制"},
    // own wording
    {kBoxInvalidSpeedLimit, "速度限制无效$请指定 0 到 9765.625 KB/秒之间的速度限制"},
    // own wording
    {kBoxUserExists, "用户已存在$名为 %s 的用户已经存在"},
    // own wording
    {kBoxGroupExists, "组已存在$名为 %s 的组已经存在"},
    {kBoxInvalidPath, "路径无效$请指定完整的路径名\n\r只有驱动器号可以省略！"},
    // own wording
    {kBoxDeleteUser, "删除用户$确定要删除用户 %s 吗？"},
    // own wording
    {kBoxDeleteGroup, "删除组$确定要删除组 %s 吗？"},
    {kBoxExitUsersLoggedIn, "仍有 %d 个用户已登录\n\r确定要停止 Tovrik 吗？"},
    {kBoxExitOneUserLoggedIn, "仍有 %d 个用户已登录\n\r确定要停止 Tovrik 吗？"},
    // own wording
    {kBoxInvalidIpMask,
     "IP 掩码无效$请指定 IP 地址掩码，例如 192.168.1.*\n\r或主机名掩码，例如 *.example.com"},
    // own wording
    {kBoxDirectoryNotFound, "找不到目录$目录 %s 不存在"},
    // own wording
    {kBoxFileNotFound, "找不到文件$文件 %s 不存在"},
    // own wording
    {kBoxCannotSaveSettings, "无法保存设置$无法写入配置文件\n\r您的更改尚未保存！"},
    // own wording
    {kBoxPasswordsDiffer, "密码不一致$两次输入的密码不相同\n\r请重新输入新密码"},
    // own wording
    {kBoxInvalidRatio, "比率无效$请将比率的两个部分都指定为大于 0 的数字"},
    // own wording
    {kBoxInvalidQuota, "磁盘配额无效$请以 KB 为单位，将磁盘配额指定为大于 0 的数字"},
    // own wording
    {kBoxInvalidName, "名称无效$名称不能为空\n\r也不能包含 [ ] = 等字符"},
};

}  // namespace

constinit const LogTexts kSimplifiedChineseLogTexts =
    BuildRange<kLogTextFirstId, kLogTextLastId>(kLogEntries);
constinit const MessageBoxTexts kSimplifiedChineseMessageBoxes =
    BuildRange<kMessageBoxFirstId, kMessageBoxLastId>(kMessageBoxEntries);

}  // namespace tovrik::string_data
