#include "log/log_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "config/ini_file.h"
#include "log_test_env.h"

namespace tovrik {
namespace {

class LogSettingsTest : public testing::LogTestBase {
 protected:
  IniFile& Ini(const std::string& text) {
    WriteHost("tovrik.ini", text);
    ini_ = std::make_unique<IniFile>(Host("tovrik.ini"));
    return *ini_;
  }
  std::unique_ptr<IniFile> ini_;
};

TEST_F(LogSettingsTest, MissingKeysGiveTheDefaults) {
  LogSettings s = ReadLogSettings(Ini("[GLOBAL]\nPortNr=21\n"));
  EXPECT_EQ(s, LogSettings{});
  EXPECT_TRUE(s.logging_on);
  EXPECT_EQ(s.font.face, "Arial");
  EXPECT_FALSE(s.ip_log.on);
  EXPECT_EQ(s.ip_log.interval_minutes, 5);
  for (size_t i = 0; i < kLogCategoryCount; ++i) {
    EXPECT_EQ(s.screen[i], kLogCategories[i].screen_default) << kLogCategories[i].screen_key;
    EXPECT_EQ(s.file[i], kLogCategories[i].file_default) << kLogCategories[i].file_key;
  }
}

TEST_F(LogSettingsTest, SwitchesAreOnOnlyForTrueWords) {
  struct Case {
    const char* value;
    bool on;
  };
  const Case cases[] = {{"TRUE", true}, {"yes", true}, {"1", true},  {"On", true},
                        {"OFF", false}, {"no", false}, {"2", false}, {"enabled", false}};
  const size_t system = static_cast<size_t>(LogCategoryIndex(LOG_SYSTEM));
  for (const Case& c : cases) {
    LogSettings s = ReadLogSettings(
        Ini(std::string("[GLOBAL]\nLogSystemMes=") + c.value + "\nLogging=" + c.value + "\n"));
    // Both keys default to on: an unreadable value still turns them off.
    EXPECT_EQ(s.screen[system], c.on) << c.value;
    EXPECT_EQ(s.logging_on, c.on) << c.value;
    EXPECT_TRUE(s.file[system]) << c.value;
  }
}

TEST_F(LogSettingsTest, ReadsPathsInWindowsForm) {
  LogSettings s =
      ReadLogSettings(Ini("[GLOBAL]\nLogfile=/var/log/tovrik/ftp.log\nIPLog=3,/srv/pub/ip.txt\n"
                          "LogFileRotation=weekly\nLogIPDontLog=127.0.0.1, 10.*\n"));
  EXPECT_EQ(s.log_file_name, "C:\\var\\log\\tovrik\\ftp.log");
  EXPECT_EQ(s.ip_log, (IpLogSetting{true, 3, "C:\\srv\\pub\\ip.txt"}));
  EXPECT_EQ(s.rotation, LogRotation::kWeekly);
  EXPECT_EQ(s.no_log_addresses, "127.0.0.1, 10.*");

  s = ReadLogSettings(Ini("[GLOBAL]\nLogfile=D:\\logs\\ftp.log\n"));
  EXPECT_EQ(s.log_file_name, "D:\\logs\\ftp.log");
}

TEST_F(LogSettingsTest, LongTextsAreCutTo511Characters) {
  LogSettings s = ReadLogSettings(Ini("[GLOBAL]\nLogfile=D:\\" + std::string(600, 'n') +
                                      "\nLogIPDontLog=" + std::string(600, '1') + "\n"));
  EXPECT_EQ(s.log_file_name.size(), 511u);
  EXPECT_EQ(s.no_log_addresses.size(), 511u);
}

TEST_F(LogSettingsTest, WritesEveryKeyInItsStoredForm) {
  IniFile& ini =
      Ini("[GLOBAL]\nLogfile=old.log\nLogIPDontLog=1.2.3.4\nLogFileRotation=Weekly\n"
          "Other=kept\n");
  LogSettings s;
  s.logging_on = false;
  s.rotation = LogRotation::kDaily;
  s.screen[static_cast<size_t>(LogCategoryIndex(LOG_DIRTY))] = true;
  s.file[static_cast<size_t>(LogCategoryIndex(LOG_SYSTEM))] = false;
  s.ip_log = {true, 12, "C:\\pub\\ip.txt"};
  ASSERT_TRUE(WriteLogSettings(ini, s));

  EXPECT_EQ(ini.ReadString("GLOBAL", "Logfile", "<none>"), "<none>");
  EXPECT_EQ(ini.ReadString("GLOBAL", "LogIPDontLog", "<none>"), "<none>");
  EXPECT_EQ(ini.ReadString("GLOBAL", "LogFileRotation"), "Dayly");
  EXPECT_EQ(ini.ReadString("GLOBAL", "Logging"), "OFF");
  EXPECT_EQ(ini.ReadString("GLOBAL", "LogDirtyDetails"), "ON");
  EXPECT_EQ(ini.ReadString("GLOBAL", "LogFileSystemMes"), "OFF");
  EXPECT_EQ(ini.ReadString("GLOBAL", "LogFTPCommands"), "OFF");
  EXPECT_EQ(ini.ReadString("GLOBAL", "IPLog"), "12,C:\\pub\\ip.txt");
  EXPECT_EQ(ini.ReadString("GLOBAL", "LogFont"), "-11,500,0,0,0,0,Arial");
  EXPECT_EQ(ini.ReadString("GLOBAL", "Other"), "kept");
  EXPECT_EQ(ReadLogSettings(ini), s);

  s.rotation = LogRotation::kNone;
  s.ip_log.interval_minutes = 0;
  ASSERT_TRUE(WriteLogSettings(ini, s));
  EXPECT_EQ(ini.ReadString("GLOBAL", "LogFileRotation", "<none>"), "<none>");
  EXPECT_EQ(ini.ReadString("GLOBAL", "IPLog"), "0");
}

TEST_F(LogSettingsTest, TrimmingCleansTheDialogTexts) {
  LogSettings s;
  s.log_file_name = " \tC:\\logs\\ftp.log \t";
  s.no_log_addresses = "  10.* ";
  s.ip_log = {true, 5, "\t "};
  LogSettings t = TrimmedLogSettings(s);
  EXPECT_EQ(t.log_file_name, "C:\\logs\\ftp.log");
  EXPECT_EQ(t.no_log_addresses, "10.*");
  EXPECT_EQ(t.ip_log.file, "");
  EXPECT_FALSE(t.ip_log.on);

  s.log_file_name = " /var/log/ftp.log";
  s.ip_log = {true, 5, "/srv/ip.txt "};
  t = TrimmedLogSettings(s);
  EXPECT_EQ(t.log_file_name, "C:\\var\\log\\ftp.log");
  EXPECT_EQ(t.ip_log.file, "C:\\srv\\ip.txt");
  EXPECT_TRUE(t.ip_log.on);
}

}  // namespace
}  // namespace tovrik
