// A real temporary directory mapped to drive T: for the file layer's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "file_status_printer.h"
#include "platform/files/drive_map.h"

namespace tovrik::platform {

// Each test gets its own new directory, mapped as drive T:, and the helpers below reach files by
// host names relative to it.
class TempDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tovrik-files-XXXXXX").string();
    // mkdtemp replaces the X characters inside tmpl's buffer, so tmpl then holds the created name.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    // This replaces any earlier map, leaving T: as the only drive.
    ASSERT_EQ(SetDriveMap({{'T', root_}}), FileStatus::kOk);
  }

  void TearDown() override {
    // The drive map is cleared before the directory goes. The error_code overload of remove_all
    // reports failures without throwing.
    SetDriveMap({});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Names are joined with "/", so Host("") ends with a slash.
  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }

  void MakeFile(const std::string& relative, const std::string& content = "") const {
    // The file is created or truncated. Its parent directory must already exist.
    std::ofstream(Host(relative), std::ios::binary) << content;
  }

  void MakeDir(const std::string& relative) const {
    std::filesystem::create_directories(Host(relative));
  }

  bool HostExists(const std::string& relative) const {
    // symlink_status counts a dangling symlink as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(Host(relative)));
  }

  std::string ReadHost(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    // A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  void MakeReadOnly(const std::string& relative) const {
    // The permissions are set to the three read bits only, so no write bit is left for the owner,
    // the group or others.
    std::filesystem::permissions(Host(relative), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
  }

  std::string root_;
};

}  // namespace tovrik::platform
