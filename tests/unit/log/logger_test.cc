#include "log/rftps_logger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "log/log_message.h"
#include "log_test_env.h"
#include "socket/rwin_socket.h"

namespace tovrik {
namespace {

constexpr const char* kStamp = "Sat 05Dec26 02:14:00";

class LoggerTest : public testing::LogTestBase {
 protected:
  // Loads a GLOBAL section; every category on for screen and file unless
  // the text says otherwise.
  void Load(const std::string& global) {
    WriteHost("tovrik.ini", "[GLOBAL]\n" + global);
    ini_ = std::make_unique<IniFile>(Host("tovrik.ini"));
    logger_.LoadLogSettings(*ini_);
  }
  static std::string AllOn() {
    std::string keys;
    for (const LogCategory& c : kLogCategories)
      keys += std::string(c.screen_key) + "=ON\n" + std::string(c.file_key) + "=ON\n";
    return keys;
  }
  std::string Screen() const { return logger_.screen().text(); }

  RFTPSLogger logger_{RFTPSLogger::Options{false}};
  std::unique_ptr<IniFile> ini_;
};

TEST_F(LoggerTest, WritesNumberTimeStampAndTextToScreenAndFile) {
  Load("Logfile=T:\\ftp.log\n" + AllOn());
  struct Case {
    int type;
    int number;
  };
  const Case cases[] = {{LOG_SYSTEM, 1},   {LOG_SECURITY, 5}, {LOG_COMMAND, 2},
                        {LOG_REPLY, 6},    {LOG_IP_NAME, 5},  {LOG_UPLOAD, 4},
                        {LOG_DOWNLOAD, 3}, {LOG_DIRTY, 7},    {LOG_CLIENT_CHECK, 8}};
  std::string expected;
  for (const Case& c : cases) {
    logger_.LogMessage(c.type, "text of " + std::to_string(c.type));
    expected += "[" + std::to_string(c.number) + "] " + kStamp + " - text of " +
                std::to_string(c.type) + "\n";
  }
  EXPECT_EQ(ReadHost("ftp.log"), expected);
  std::string screen = expected;
  for (size_t at = 0; (at = screen.find('\n', at)) != std::string::npos; at += 2)
    screen.replace(at, 1, "\r\n");
  EXPECT_EQ(Screen(), screen);
}

TEST_F(LoggerTest, OtherTypesProduceNothing) {
  Load("Logfile=T:\\ftp.log\n" + AllOn());
  for (int type : {-1, 0, 1, 8, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 24, 1000})
    logger_.LogMessage(type, "nothing");
  EXPECT_EQ(Screen(), "");
  EXPECT_FALSE(HostExists("ftp.log"));
}

TEST_F(LoggerTest, EachSwitchGovernsItsOwnOutput) {
  // Screen only, file only, neither, for one category; the defaults for the
  // rest (commands off both ways).
  Load(
      "Logfile=T:\\ftp.log\nLogSystemMes=ON\nLogFileSystemMes=OFF\n"
      "LogSecurityMes=OFF\nLogFileSecurityMes=ON\n"
      "LogPUTs=garbage\nLogFilePUTs=no\n");
  logger_.LogMessage(LOG_SYSTEM, "system");
  logger_.LogMessage(LOG_SECURITY, "security");
  logger_.LogMessage(LOG_UPLOAD, "upload");
  logger_.LogMessage(LOG_COMMAND, "USER anonymous");
  EXPECT_EQ(Screen(), std::string("[1] ") + kStamp + " - system\r\n");
  EXPECT_EQ(ReadHost("ftp.log"), std::string("[5] ") + kStamp + " - security\n");
}

TEST_F(LoggerTest, PlainScreenLineBypassesSwitchesAndNeverReachesTheFile) {
  Load("Logfile=T:\\ftp.log\n" + AllOn());
  logger_.LogMessage(LOG_PLAIN, "banner line");
  EXPECT_EQ(Screen(), "banner line\r\n");
  EXPECT_FALSE(HostExists("ftp.log"));

  logger_.SetScreenLogging(false);
  logger_.LogMessage(LOG_PLAIN, "hidden");
  logger_.LogMessage(LOG_SYSTEM, "file only now");
  EXPECT_EQ(Screen(), "banner line\r\n");
  EXPECT_EQ(ReadHost("ftp.log"), std::string("[1] ") + kStamp + " - file only now\n");
}

TEST_F(LoggerTest, BeforeLoadingOnlyPlainLinesShow) {
  logger_.LogMessage(LOG_SYSTEM, "too early");
  logger_.LogMessage(LOG_SECURITY, "too early");
  logger_.LogMessage(LOG_PLAIN, "Tovrik banner");
  EXPECT_EQ(Screen(), "Tovrik banner\r\n");
  EXPECT_TRUE(logger_.screen_logging());
  EXPECT_FALSE(logger_.file_logging());
}

TEST_F(LoggerTest, WrongClockGivesPlaceholderStamp) {
  Load("");
  clock_.SetWallTime(0);
  logger_.LogMessage(LOG_SYSTEM, "clock");
  EXPECT_EQ(Screen(), "[1] ??? ??????? ??:??:?? - clock\r\n");
}

TEST_F(LoggerTest, StampFollowsTheClock) {
  Load("");
  logger_.LogMessage(LOG_SYSTEM, "a");
  clock_.AdvanceMs(1000);
  logger_.LogMessage(LOG_SYSTEM, "b");
  EXPECT_EQ(Screen(), std::string("[1] ") + kStamp + " - a\r\n[1] Sat 05Dec26 02:14:01 - b\r\n");
}

TEST_F(LoggerTest, LongTextIsCutSoTheLineFits) {
  Load("Logfile=T:\\ftp.log\n");
  logger_.LogMessage(LOG_SYSTEM, std::string(584, 'a'));
  logger_.LogMessage(LOG_SYSTEM, std::string(2000, 'b'));
  // A multi-byte character across the limit is left out whole.
  logger_.LogMessage(LOG_SYSTEM, std::string(583, 'c') + "\xE6\x97\xA5" + "tail");
  std::string prefix = std::string("[1] ") + kStamp + " - ";
  EXPECT_EQ(ReadHost("ftp.log"), prefix + std::string(584, 'a') + "\n" + prefix +
                                     std::string(584, 'b') + "\n" + prefix + std::string(583, 'c') +
                                     "\n");
  EXPECT_EQ((prefix + std::string(584, 'a')).size(), RFTPSLogger::kMaxLineLength);
}

TEST_F(LoggerTest, UnwritableFileIsReportedOncePerLostLine) {
  Load("Logfile=T:\\missing\\ftp.log\nLogSystemMes=OFF\n");
  logger_.LogMessage(LOG_SYSTEM, "lost one");
  EXPECT_EQ(Screen(), "CANNOT WRITE TO LOGFILE T:\\missing\\ftp.log!\r\n");
  // File logging stays on: the next line tries again, and succeeds once the
  // directory exists.
  EXPECT_TRUE(logger_.file_logging());
  logger_.LogMessage(LOG_SYSTEM, "lost two");
  std::filesystem::create_directory(Host("missing"));
  logger_.LogMessage(LOG_SYSTEM, "kept");
  EXPECT_EQ(Screen(),
            "CANNOT WRITE TO LOGFILE T:\\missing\\ftp.log!\r\n"
            "CANNOT WRITE TO LOGFILE T:\\missing\\ftp.log!\r\n");
  EXPECT_EQ(ReadHost("missing/ftp.log"), std::string("[1] ") + kStamp + " - kept\n");
}

TEST_F(LoggerTest, UnwritableFileReportDoesNotGoBackThroughTheSink) {
  Load("Logfile=T:\\missing\\ftp.log\nLogSystemMes=OFF\n");
  std::vector<int> sink_types;
  SetLogSink([&](int type, const std::string& text) {
    sink_types.push_back(type);
    logger_.LogMessage(type, text);
  });
  LogMessage(LOG_SYSTEM, "lost");
  SetLogSink(nullptr);
  EXPECT_EQ(sink_types, std::vector<int>{LOG_SYSTEM});
  EXPECT_EQ(Screen(), "CANNOT WRITE TO LOGFILE T:\\missing\\ftp.log!\r\n");
}

TEST_F(LoggerTest, DirectoryAsLogFileIsReported) {
  Load("Logfile=T:\\\n");
  logger_.LogMessage(LOG_SYSTEM, "x");
  EXPECT_NE(Screen().find("CANNOT WRITE TO LOGFILE T:\\!"), std::string::npos);
}

TEST_F(LoggerTest, DailyRotationSwitchesFilesAtMidnight) {
  clock_.SetWallTime(testing::kSun06Dec2026_0000 - 2);
  Load("Logfile=T:\\ftp.log\nLogFileRotation=Dayly\n");
  EXPECT_TRUE(logger_.rotating());
  EXPECT_EQ(logger_.effective_log_path(), "T:\\ftp-05Dec2026.log");
  EXPECT_EQ(logger_.next_rotation_time(), testing::kSun06Dec2026_0000);
  logger_.LogMessage(LOG_SYSTEM, "before");
  for (int s = 0; s < 3; ++s) {
    clock_.AdvanceMs(1000);
    logger_.LogTick();
  }
  EXPECT_EQ(logger_.effective_log_path(), "T:\\ftp-06Dec2026.log");
  logger_.LogMessage(LOG_SYSTEM, "after");
  EXPECT_EQ(ReadHost("ftp-05Dec2026.log"), "[1] Sat 05Dec26 23:59:58 - before\n");
  EXPECT_EQ(ReadHost("ftp-06Dec2026.log"), "[1] Sun 06Dec26 00:00:01 - after\n");
}

TEST_F(LoggerTest, CorrectSpellingDailyRotatesToo) {
  clock_.SetWallTime(testing::kSun06Dec2026_0000 + 5);
  Load("Logfile=T:\\ftp.log\nLogFileRotation=Daily\n");
  EXPECT_TRUE(logger_.rotating());
  EXPECT_EQ(logger_.effective_log_path(), "T:\\ftp-06Dec2026.log");
}

TEST_F(LoggerTest, ClockSetBackRecomputesTheName) {
  clock_.SetWallTime(testing::kSun06Dec2026_0000 + 5);
  Load("Logfile=T:\\ftp.log\nLogFileRotation=dayly\n");
  EXPECT_EQ(logger_.effective_log_path(), "T:\\ftp-06Dec2026.log");
  // Back before midnight: the next rotation time is still ahead, only the
  // set-back rule brings the old name back.
  clock_.SetWallTime(testing::kSun06Dec2026_0000 - 10);
  logger_.LogTick();
  EXPECT_EQ(logger_.effective_log_path(), "T:\\ftp-05Dec2026.log");
  EXPECT_EQ(logger_.next_rotation_time(), testing::kSun06Dec2026_0000);
}

TEST_F(LoggerTest, WeeklyRotationNamesTheSunday) {
  clock_.SetWallTime(testing::kWed02Dec2026_1200);
  Load("Logfile=T:\\logs\\ftp.log\nLogFileRotation=Weekly\n");
  EXPECT_EQ(logger_.effective_log_path(), "T:\\logs\\ftp-29Nov2026.log");
  EXPECT_EQ(logger_.next_rotation_time(), testing::kSun06Dec2026_0000);
}

TEST_F(LoggerTest, RotatedNamesOnTheHost) {
  // Drive C mapped to the temporary directory: the configuration's Windows
  // paths and POSIX paths both land there.
  ASSERT_EQ(platform::SetDriveMap({{'C', root_}}), platform::FileStatus::kOk);
  std::filesystem::create_directory(Host("logs"));
  struct Case {
    const char* keys;
    const char* effective;
    const char* host_file;
  };
  const Case cases[] = {
      {"Logfile=C:\\logs\\ftp\nLogFileRotation=Monthly\n", "C:\\logs\\ftp-Dec2026",
       "logs/ftp-Dec2026"},
      {"Logfile=C:\\logs\\\nLogFileRotation=Yearly\n", "C:\\logs\\2026", "logs/2026"},
      {"Logfile=/logs/ftp.log\nLogFileRotation=Dayly\n", "C:\\logs\\ftp-05Dec2026.log",
       "logs/ftp-05Dec2026.log"},
      {"Logfile=c:\\LOGS\\ftp.log\n", "c:\\LOGS\\ftp.log", "logs/ftp.log"},  // any letter case
  };
  for (const Case& c : cases) {
    Load(c.keys);
    EXPECT_EQ(logger_.effective_log_path(), c.effective);
    logger_.LogMessage(LOG_SYSTEM, c.effective);
    EXPECT_EQ(ReadHost(c.host_file), std::string("[1] ") + kStamp + " - " + c.effective + "\n")
        << c.keys;
  }
}

TEST_F(LoggerTest, FileLoggingSwitchLastsUntilTheNextLoad) {
  Load("Logfile=T:\\ftp.log\nLogging=OFF\n");
  EXPECT_FALSE(logger_.file_logging());
  EXPECT_FALSE(logger_.logging_on());
  logger_.LogMessage(LOG_SECURITY, "screen only");
  EXPECT_FALSE(HostExists("ftp.log"));

  EXPECT_TRUE(logger_.FileLoggingCommand());
  logger_.LogMessage(LOG_SECURITY, "to file");
  EXPECT_TRUE(HostExists("ftp.log"));
  EXPECT_FALSE(logger_.FileLoggingCommand());
  EXPECT_FALSE(logger_.ScreenLoggingCommand());
  logger_.LogMessage(LOG_SECURITY, "nowhere");

  EXPECT_EQ(Screen(), std::string("[5] ") + kStamp + " - screen only\r\n" +
                          "Logging messages to file T:\\ftp.log\r\n[5] " + kStamp +
                          " - to file\r\nLogging messages to screen only\r\n");
  EXPECT_EQ(ReadHost("ftp.log"), std::string("[5] ") + kStamp + " - to file\n");

  ini_ = std::make_unique<IniFile>(Host("tovrik.ini"));
  logger_.LoadLogSettings(*ini_);
  EXPECT_TRUE(logger_.screen_logging());
  EXPECT_FALSE(logger_.file_logging());
}

TEST_F(LoggerTest, FileLoggingNeedsAFileName) {
  Load("Logging=YES\n");
  EXPECT_FALSE(logger_.file_logging());
  EXPECT_FALSE(logger_.SetFileLogging(true));
  EXPECT_FALSE(logger_.FileLoggingCommand());
  EXPECT_EQ(Screen(), "");
}

TEST_F(LoggerTest, CommandsAndRepliesReachTheTrafficViewWhateverTheSwitches) {
  Load("");  // commands and replies are off by default
  std::vector<std::pair<int, std::string>> seen;
  logger_.SetTrafficObserver(
      [&](int type, const std::string& text) { seen.emplace_back(type, text); });
  logger_.LogMessage(LOG_COMMAND, "(000001) USER ftp");
  logger_.LogMessage(LOG_REPLY, "(000001) 331 Password required");
  logger_.LogMessage(LOG_SYSTEM, "not traffic");
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(int{LOG_COMMAND}, std::string("(000001) USER ftp")));
  EXPECT_EQ(Screen(), std::string("[1] ") + kStamp + " - not traffic\r\n");
}

TEST_F(LoggerTest, LoadSwitchesTheDependentFeatures) {
  std::vector<std::string> calls;
  LogFeatureSwitches switches;
  switches.socket_trace = [&](bool on) {
    calls.push_back(std::string("trace ") + (on ? "on" : "off"));
  };
  switches.host_name_lookup = [&](bool on) {
    calls.push_back(std::string("names ") + (on ? "on" : "off"));
  };
  switches.client_check_messages = [&](bool on) {
    calls.push_back(std::string("dll ") + (on ? "on" : "off"));
  };
  logger_.SetFeatureSwitches(switches);

  struct Case {
    const char* keys;
    LogFeatures features;
  };
  const Case cases[] = {
      {"", {false, true, false}},
      {"LogFileDirtyDetails=ON\nLogIPNames=OFF\nLogFileIPNames=OFF\nLogAccessDLL=1\n",
       {true, false, true}},
      {"LogDirtyDetails=yes\nLogIPNames=OFF\n", {true, true, false}},
  };
  for (const Case& c : cases) {
    calls.clear();
    WriteHost("tovrik.ini", std::string("[GLOBAL]\n") + c.keys);
    IniFile ini(Host("tovrik.ini"));
    EXPECT_EQ(logger_.LoadLogSettings(ini), c.features) << c.keys;
    EXPECT_EQ(calls, (std::vector<std::string>{
                         std::string("trace ") + (c.features.socket_trace ? "on" : "off"),
                         std::string("names ") + (c.features.host_name_lookup ? "on" : "off"),
                         std::string("dll ") + (c.features.client_check_messages ? "on" : "off")}))
        << c.keys;
  }
}

TEST_F(LoggerTest, SocketTraceArrivesAsDirtyDetails) {
  Load("LogDirtyDetails=ON\n");
  InstallLogger(&logger_);
  SwitchSocketTrace(true);
  RWinSocket::SetSpeedLimit(1000);
  SwitchSocketTrace(false);
  RWinSocket::SetSpeedLimit(0);
  InstallLogger(nullptr);
  EXPECT_EQ(Screen(), std::string("[7] ") + kStamp + " - Sock ID=0 SetSpeedLimit(1000)\r\n");
}

TEST_F(LoggerTest, InstalledLoggerReceivesLogMessage) {
  Load("");
  InstallLogger(&logger_);
  LogMessage(LOG_SECURITY, "via the entry point");
  InstallLogger(nullptr);
  ::testing::internal::CaptureStdout();
  LogMessage(LOG_SECURITY, "fallback");
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Screen(), std::string("[5] ") + kStamp + " - via the entry point\r\n");
}

TEST_F(LoggerTest, SaveStoresTheSettingsAndTakesThemOver) {
  Load("Logfile=T:\\old.log\n");
  int account_reloads = 0;
  LogFeatureSwitches switches;
  switches.account_lists_changed = [&] { ++account_reloads; };
  logger_.SetFeatureSwitches(switches);

  LogSettings edited = logger_.settings();
  edited.log_file_name = "  T:\\new.log\t";
  edited.rotation = LogRotation::kMonthly;
  edited.no_log_addresses = " 10.* ";
  ASSERT_TRUE(logger_.SaveLogSettings(*ini_, edited));
  EXPECT_EQ(account_reloads, 1);
  EXPECT_EQ(logger_.log_file_name(), "T:\\new.log");
  EXPECT_EQ(logger_.effective_log_path(), "T:\\new-Dec2026.log");
  EXPECT_TRUE(logger_.file_logging());
  EXPECT_EQ(ini_->ReadString("GLOBAL", "Logfile"), "T:\\new.log");
  EXPECT_EQ(ini_->ReadString("GLOBAL", "LogFileRotation"), "Monthly");
  EXPECT_EQ(ini_->ReadString("GLOBAL", "LogIPDontLog"), "10.*");

  edited.logging_on = false;
  logger_.SaveLogSettings(*ini_, edited);
  EXPECT_FALSE(logger_.file_logging());
}

class IpLogTest : public LoggerTest {
 protected:
  void SetUp() override {
    LoggerTest::SetUp();
    logger_.SetAddressSource([this] { return addresses_; });
  }
  void Tick(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock_.AdvanceMs(1000);
      logger_.LogTick();
    }
  }
  std::vector<std::string> addresses_{"192.168.1.10", "10.0.0.5"};
};

TEST_F(IpLogTest, WritesTheAddressesAtOnceAndThenEveryInterval) {
  Load("IPLog=1,T:\\ip.txt\n");
  EXPECT_FALSE(HostExists("ip.txt"));
  Tick(1);
  EXPECT_EQ(ReadHost("ip.txt"), "192.168.1.10\n10.0.0.5\n");
  EXPECT_EQ(logger_.ip_log_countdown(), 60);

  addresses_ = {"10.0.0.7"};
  Tick(60);
  EXPECT_EQ(ReadHost("ip.txt"), "192.168.1.10\n10.0.0.5\n");
  Tick(1);
  EXPECT_EQ(ReadHost("ip.txt"), "10.0.0.7\n");  // written anew, not appended
}

TEST_F(IpLogTest, NoAddressLeavesTheFileAlone) {
  WriteHost("ip.txt", "old\n");
  Load("IPLog=1,T:\\ip.txt\n");
  addresses_.clear();
  Tick(1);
  EXPECT_EQ(ReadHost("ip.txt"), "old\n");
}

TEST_F(IpLogTest, ReloadRestartsTheCountdown) {
  Load("IPLog=5,T:\\ip.txt\n");
  Tick(1);
  EXPECT_EQ(logger_.ip_log_countdown(), 300);
  std::filesystem::remove(Host("ip.txt"));
  Load("IPLog=5,T:\\ip.txt\n");
  Tick(1);
  EXPECT_TRUE(HostExists("ip.txt"));
}

TEST_F(IpLogTest, OffSettingsWriteNothing) {
  for (const char* value : {"5,", "x,T:\\ip.txt", "0,T:\\ip.txt", "-1,T:\\ip.txt"}) {
    Load(std::string("IPLog=") + value + "\n");
    Tick(2);
    EXPECT_FALSE(HostExists("ip.txt")) << value;
  }
}

TEST_F(IpLogTest, AtMost150Addresses) {
  addresses_.clear();
  for (int i = 0; i < 200; ++i)
    addresses_.push_back("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250));
  Load("IPLog=1,T:\\ip.txt\n");
  Tick(1);
  std::string text = ReadHost("ip.txt");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 150);
}

}  // namespace
}  // namespace tovrik
