#include "platform/files/drive_map.h"

#include <gtest/gtest.h>

#include "file_status_printer.h"
#include "platform/files/config_path.h"
#include "platform/files/windows_path.h"

namespace tovrik::platform {
namespace {

class DriveMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SetDriveMap({{'d', "/srv/data/"}, {'E', "/srv/data/e"}}), FileStatus::kOk);
  }
  void TearDown() override { SetDriveMap({}); }
};

TEST_F(DriveMapTest, WindowsToHostTable) {
  struct Case {
    const char* windows;
    FileStatus status;
    const char* host;
  };
  const Case cases[] = {
      {"C:\\srv\\ftp\\pub", FileStatus::kOk, "/srv/ftp/pub"},
      {"c:\\srv\\ftp\\", FileStatus::kOk, "/srv/ftp"},
      {"C:", FileStatus::kOk, "/"},
      {"C:\\", FileStatus::kOk, "/"},
      {"C:/srv/ftp", FileStatus::kOk, "/srv/ftp"},
      {"C:\\srv\\\\ftp\\.\\pub", FileStatus::kOk, "/srv/ftp/pub"},
      {"D:\\", FileStatus::kOk, "/srv/data"},
      {"d:\\x\\y.txt", FileStatus::kOk, "/srv/data/x/y.txt"},
      {"E:\\Letters Kept", FileStatus::kOk, "/srv/data/e/Letters Kept"},
      // ".." never climbs out of the drive's directory.
      {"D:\\..\\..\\etc\\passwd", FileStatus::kOk, "/srv/data/etc/passwd"},
      {"D:\\a\\..\\b", FileStatus::kOk, "/srv/data/b"},
      {"F:\\x", FileStatus::kPathNotFound, ""},
      {"\\srv\\ftp", FileStatus::kInvalidName, ""},
      {"srv\\ftp", FileStatus::kInvalidName, ""},
      {"\\\\server\\share", FileStatus::kInvalidName, ""},
      {"C:relative", FileStatus::kInvalidName, ""},
      {"1:\\x", FileStatus::kInvalidName, ""},
      {"", FileStatus::kInvalidName, ""},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_EQ(WindowsToHostPath(c.windows, &host), c.status) << c.windows;
    if (c.status == FileStatus::kOk) {
      EXPECT_EQ(host, c.host) << c.windows;
    }
  }
  std::string with_nul("C:\\a\0b", 6), host;
  EXPECT_EQ(WindowsToHostPath(with_nul, &host), FileStatus::kInvalidName);
}

TEST_F(DriveMapTest, HostToWindowsPrefersLongestDrive) {
  struct Case {
    const char* host;
    FileStatus status;
    const char* windows;
  };
  const Case cases[] = {
      {"/srv/ftp/pub", FileStatus::kOk, "C:\\srv\\ftp\\pub"},
      {"/", FileStatus::kOk, "C:\\"},
      {"/srv/data", FileStatus::kOk, "D:\\"},
      {"/srv/data/x/y", FileStatus::kOk, "D:\\x\\y"},
      {"/srv/data/e/z", FileStatus::kOk, "E:\\z"},
      {"/srv/database", FileStatus::kOk, "C:\\srv\\database"},
      {"/srv/data/a\\b", FileStatus::kInvalidName, ""},
      {"relative/path", FileStatus::kInvalidName, ""},
  };
  for (const Case& c : cases) {
    std::string windows;
    EXPECT_EQ(HostToWindowsPath(c.host, &windows), c.status) << c.host;
    if (c.status == FileStatus::kOk) {
      EXPECT_EQ(windows, c.windows) << c.host;
    }
  }
}

TEST_F(DriveMapTest, MappingCDropsTheHostRoot) {
  ASSERT_EQ(SetDriveMap({{'C', "/srv/winroot"}}), FileStatus::kOk);
  std::string out;
  EXPECT_EQ(WindowsToHostPath("C:\\ftp", &out), FileStatus::kOk);
  EXPECT_EQ(out, "/srv/winroot/ftp");
  EXPECT_EQ(HostToWindowsPath("/etc/passwd", &out), FileStatus::kPathNotFound);
  EXPECT_EQ(WindowsToHostPath("D:\\x", &out), FileStatus::kPathNotFound);
}

TEST_F(DriveMapTest, BadEntryLeavesMapUnchanged) {
  EXPECT_EQ(SetDriveMap({{'X', "relative/dir"}}), FileStatus::kInvalidArgument);
  EXPECT_EQ(SetDriveMap({{'1', "/tmp"}}), FileStatus::kInvalidArgument);
  EXPECT_EQ(SetDriveMap({{'X', ""}}), FileStatus::kInvalidArgument);
  EXPECT_EQ(DriveRoot('d'), "/srv/data");
  EXPECT_EQ(DriveRoot('X'), "");
}

TEST(ConfigPathTest, PosixPathsReadAsDriveC) {
  struct Case {
    const char* config;
    const char* path;  // ConfigPathToWindows
    const char* rule;  // ConfigRulePathToWindows
  };
  const Case cases[] = {
      {"/srv/ftp", "C:\\srv\\ftp", "\\srv\\ftp"},
      {"/", "C:\\", "\\"},
      {"\\srv\\ftp", "\\srv\\ftp", "\\srv\\ftp"},
      {"C:\\srv\\ftp", "C:\\srv\\ftp", "C:\\srv\\ftp"},
      {"d:/data/pub", "d:\\data\\pub", "d:\\data\\pub"},
      {"logs/tovrik.log", "logs\\tovrik.log", "logs\\tovrik.log"},
      {"*.exe", "*.exe", "*.exe"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConfigPathToWindows(c.config), c.path) << c.config;
    EXPECT_EQ(ConfigRulePathToWindows(c.config), c.rule) << c.config;
  }
}

TEST(WindowsPathTest, CreatableNames) {
  struct Case {
    const char* name;
    bool creatable;
  };
  const Case cases[] = {
      {"Report 2024.TXT", true},
      {".hidden", true},
      {"a.b.c", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a?b", false},
      {"a*", false},
      {"a:b", false},
      {"a|b", false},
      {"a\"b", false},
      {"a<b>", false},
      {"a\\b", false},
      {"a/b", false},
      {"tab\tx", false},
      {"cr\rlf\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCreatableName(c.name), c.creatable) << c.name;
}

}  // namespace
}  // namespace tovrik::platform
