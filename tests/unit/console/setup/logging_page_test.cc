// The Logging setup page against real files: the log's keys written as the
// log's own setup writes them (trimmed, clamped, deleted when empty),
// comments and unknown keys kept, a field that does not parse refused with
// nothing written, and the running log handed the new settings.

#include "console/setup/logging_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_test_util.h"

namespace tovrik {
namespace {

using nlohmann::json;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Switches are spelled "yes" and "TRUE" here so the expected file can show them rewritten as ON
// and OFF. Many log keys are absent, so the save must append them.
constexpr char kFixture[] =
    "[GLOBAL]\n"
    "; where the log goes\n"
    "Logfile=/var/log/tovrik/ftp.log\n"
    "Logging=yes\n"
    "LogFileRotation=Weekly\n"
    "LogFileGETs=TRUE\n"
    "Unknown=kept\n"
    "TransferLog=/var/log/xferlog\n"
    "\n"
    "[USER=anne]\n"
    "Password=secret\n";

// After the one change below: every log key written in its stored form, in
// place where it was and appended otherwise; the rest untouched.
constexpr char kExpected[] =
    "[GLOBAL]\n"
    "; where the log goes\n"
    "Logfile=/var/log/tovrik/ftp.log\n"
    "Logging=ON\n"
    "LogFileRotation=Weekly\n"
    "LogFileGETs=OFF\n"
    "Unknown=kept\n"
    "TransferLog=/var/log/xferlog\n"
    "LogSystemMes=ON\n"
    "LogFileSystemMes=ON\n"
    "LogSecurityMes=ON\n"
    "LogFileSecurityMes=ON\n"
    "LogFTPCommands=OFF\n"
    "LogFileFTPCommands=OFF\n"
    "LogFTPReplies=OFF\n"
    "LogFileFTPReplies=OFF\n"
    "LogIPNames=ON\n"
    "LogFileIPNames=ON\n"
    "LogPUTs=ON\n"
    "LogFilePUTs=ON\n"
    "LogGETs=ON\n"
    "LogDirtyDetails=OFF\n"
    "LogFileDirtyDetails=OFF\n"
    "LogAccessDLL=OFF\n"
    "LogFileAccessDLL=OFF\n"
    "IPLog=0\n"
    "LogFont=-11,500,0,0,0,0,Arial\n"
    "\n"
    "[USER=anne]\n"
    "Password=secret\n";

class LoggingPageTest : public ::testing::Test {
 protected:
  LoggingPageTest() : path_(dir_.File("TOVRIK.INI")) { WriteText(path_, kFixture); }

  // Loads the page, changes `changes` in its values and saves.
  ConsoleAnswer SaveWith(const json& changes) {
    // Here Load reads from file_ itself rather than from a snapshot.
    json page = logging_page::Load(file_);
    json values = page["values"];
    // Only the named fields change, and every other field goes back as loaded, so the save sees
    // the page's full set of log keys.
    for (const auto& [field, value] : changes.items()) values[field] = value;
    return logging_page::Save(file_, {{"values", values}, {"base", page["base"]}}, effects_);
  }

  TempDir dir_;
  std::string path_;
  IniFile file_{path_};
  LoggingPageEffects effects_;
};

TEST_F(LoggingPageTest, OneSwitchChangedWritesTheKeysAsTheLogStoresThem) {
  std::vector<LogSettings> applied;
  effects_.apply_log_settings = [&](const LogSettings& s) { applied.push_back(s); };
  // Turning off one switch rewrites every log key. Logging=yes becomes ON in place,
  // LogFileGETs=TRUE becomes OFF, and each key missing from the fixture is appended after
  // TransferLog in kExpected's order.
  ConsoleAnswer answer = SaveWith({{"LogFileGETs", false}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(ReadText(path_), kExpected);
  // The running log receives the new settings exactly once, with the download category's file
  // switch off and the rotation read from "Weekly".
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_FALSE(applied[0].file[RequireLogCategory(LOG_DOWNLOAD)]);
  EXPECT_EQ(applied[0].rotation, LogRotation::kWeekly);
}

TEST_F(LoggingPageTest, TextsAreTrimmedClampedOrDeleted) {
  struct Case {
    json changes;
    const char* key;
    const char* stored;  // nullptr: the key is deleted
  };
  // Worked values: surrounding spaces and tabs are trimmed. A blank Logfile, an empty TransferLog
  // and rotation "None" each delete the key. IPLog joins interval and file as "interval,file",
  // with 5000 clamped to 999, and becomes "0" when the interval is 0 or the file is empty. LogFont
  // drops the space before the face name.
  const std::vector<Case> cases = {
      {{{"Logfile", " \t/srv/log/ftp.log \t"}}, "Logfile", "/srv/log/ftp.log"},
      {{{"Logfile", "  "}}, "Logfile", nullptr},
      {{{"LogIPDontLog", " 10.0.0.*, 192.168.1.1\t"}}, "LogIPDontLog", "10.0.0.*, 192.168.1.1"},
      {{{"LogFileRotation", "Daily"}}, "LogFileRotation", "Dayly"},
      {{{"LogFileRotation", "None"}}, "LogFileRotation", nullptr},
      {{{"IPLogInterval", "5000"}, {"IPLogFile", " /srv/pub/ip.txt "}},
       "IPLog",
       "999,/srv/pub/ip.txt"},
      {{{"IPLogInterval", "0"}, {"IPLogFile", "/srv/pub/ip.txt"}}, "IPLog", "0"},
      {{{"IPLogInterval", "7"}, {"IPLogFile", ""}}, "IPLog", "0"},
      {{{"LogFont", "-13,700,1,0,0,0, Courier New"}}, "LogFont", "-13,700,1,0,0,0,Courier New"},
      {{{"TransferLog", ""}}, "TransferLog", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes.dump());
    WriteText(path_, kFixture);
    testing::AgeFile(path_);
    ConsoleAnswer answer = SaveWith(c.changes);
    ASSERT_EQ(answer.status, 200) << answer.body;
    std::string stored = file_.ReadString("GLOBAL", c.key, "<none>");
    EXPECT_EQ(stored, c.stored ? c.stored : "<none>");
  }
}

TEST_F(LoggingPageTest, AFieldThatDoesNotParseAppliesNothing) {
  struct Case {
    json changes;
    const char* field;
  };
  // Most cases pair the bad field with a valid LogFileGETs change, which must be dropped too.
  // LogPUTs gets a string where a switch takes a boolean, and the Logfile value carries a newline
  // followed by a key line.
  const std::vector<Case> cases = {
      {{{"IPLogInterval", "five"}, {"LogFileGETs", false}}, "IPLogInterval"},
      {{{"LogFont", "-11,500,Arial"}, {"LogFileGETs", false}}, "LogFont"},
      {{{"LogFileRotation", "Hourly"}, {"LogFileGETs", false}}, "LogFileRotation"},
      {{{"Logfile", "a\nLogging=OFF"}, {"LogFileGETs", false}}, "Logfile"},
      {{{"LogPUTs", "yes"}}, "LogPUTs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes.dump());
    WriteText(path_, kFixture);
    testing::AgeFile(path_);
    bool applied = false;
    effects_.apply_log_settings = [&](const LogSettings&) { applied = true; };
    ConsoleAnswer answer = SaveWith(c.changes);
    EXPECT_EQ(answer.status, 422) << answer.body;
    EXPECT_EQ(json::parse(answer.body)["field"], c.field);
    // Neither the file nor the running log may change when any field is refused.
    EXPECT_EQ(ReadText(path_), kFixture);
    EXPECT_FALSE(applied);
  }
}

TEST_F(LoggingPageTest, AHandEditOfALogKeyRefusesTheSave) {
  json page = logging_page::Load(file_);
  std::string edited = kFixture;
  // Logging is a key the page writes, and the base taken before this edit no longer matches it.
  // The save is therefore refused, and the conflict names the key as [GLOBAL]Logging.
  edited.replace(edited.find("Logging=yes"), 11, "Logging=no");
  WriteText(path_, edited);
  testing::AgeFile(path_);
  json values = page["values"];
  values["LogFileGETs"] = false;
  ConsoleAnswer answer =
      logging_page::Save(file_, {{"values", values}, {"base", page["base"]}}, effects_);
  EXPECT_EQ(answer.status, 409) << answer.body;
  EXPECT_EQ(json::parse(answer.body)["changed"], json::array({"[GLOBAL]Logging"}));
  EXPECT_EQ(ReadText(path_), edited);
}

TEST_F(LoggingPageTest, LoadShowsPathsAsWrittenAndMarksTheRestartKey) {
  json page = logging_page::Load(file_);
  // Values come back as stored, with no rewriting on load. Info marks TransferLog as taking effect
  // only after a restart and records that the IPLogFile field is kept in the IPLog key.
  EXPECT_EQ(page["values"]["Logfile"], "/var/log/tovrik/ftp.log");
  EXPECT_EQ(page["values"]["LogFileRotation"], "Weekly");
  EXPECT_EQ(page["info"]["TransferLog"]["restart"], true);
  EXPECT_EQ(page["info"]["LogFileGETs"]["restart"], false);
  EXPECT_EQ(page["info"]["IPLogFile"]["key"], "IPLog");
}

}  // namespace
}  // namespace tovrik
