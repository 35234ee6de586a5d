/*
 * Tests LoadDriveMap, which reads [DRIVES] lines of a drive letter and an absolute host path into
 * the process-wide map that platform::DriveRoot answers from, and returns how many lines it took.
 */
#include "app/drive_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/files/drive_map.h"

namespace tovrik {
namespace {

class DriveSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tovrik_drives_XXXXXX";
    dir_ = ::mkdtemp(pattern);
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    // The drive map is process-wide, so it is emptied after each test to keep later tests
    // unaffected.
    platform::SetDriveMap({});
    std::filesystem::remove_all(dir_);
  }

  IniFile& Write(const std::string& text) {
    path_ = dir_ + "/TOVRIK.INI";
    std::ofstream(path_) << text;
    // The temporary stream is flushed and closed at the end of the statement above, before IniFile
    // opens the file.
    ini_ = std::make_unique<IniFile>(path_);
    return *ini_;
  }

  std::string dir_;
  std::string path_;
  std::unique_ptr<IniFile> ini_;
};

TEST_F(DriveSettingsTest, GoodLinesAreTakenAndBadOnesSkipped) {
  IniFile& ini = Write(
      "[DRIVES]\n"
      "c=/srv/ftp/\n"
      "D=/data\n"
      "EE=/nope\n"     // not one letter
      "F=relative\n"   // not an absolute host path
      "G=\n"           // empty
      "1=/digits\n");  // not a letter
  // Only c and D count; the letter matches in either case and the trailing slash of /srv/ftp/ is
  // dropped.
  EXPECT_EQ(LoadDriveMap(ini), 2);
  EXPECT_EQ(platform::DriveRoot('C'), "/srv/ftp");
  EXPECT_EQ(platform::DriveRoot('d'), "/data");
  for (char drive : {'E', 'F', 'G'}) EXPECT_EQ(platform::DriveRoot(drive), "") << drive;
}

TEST_F(DriveSettingsTest, WithoutTheSectionDriveCIsTheHostRoot) {
  platform::SetDriveMap({{'C', "/elsewhere"}, {'D', "/data"}});
  // Without a [DRIVES] section the earlier map is replaced, not kept: only C remains, mapped to
  // "/".
  EXPECT_EQ(LoadDriveMap(Write("[GLOBAL]\nSecurity=OFF\n")), 0);
  EXPECT_EQ(platform::DriveRoot('C'), "/");
  EXPECT_EQ(platform::DriveRoot('D'), "");
}

}  // namespace
}  // namespace tovrik
