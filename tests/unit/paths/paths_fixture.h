// A real FTP tree on drive T: for the path tests:
//
//   T:\ftp            the home directory
//   T:\ftp\a.txt
//   T:\ftp\pub\a.txt
//   T:\ftp\sub\a.txt
//   T:\ftp\incoming   (empty)
//   T:\temp          (empty)
#pragma once

#include <string>

#include "paths/path_context.h"
#include "platform/files/temp_drive.h"

namespace tovrik {

class PathsTest : public platform::TempDrive {
 protected:
  static constexpr const char* kHome = "T:\\ftp";

  void SetUp() override {
    TempDrive::SetUp();
    MakeDir("ftp/pub");
    MakeDir("ftp/sub");
    MakeDir("ftp/incoming");
    MakeDir("temp");
    MakeFile("ftp/a.txt", "home");
    MakeFile("ftp/pub/a.txt", "pub");
    MakeFile("ftp/sub/a.txt", "sub");
  }

  static PathContext Context(bool rel_paths, std::string current = kHome) {
    PathContext ctx;
    ctx.home_dir = kHome;
    ctx.current_dir = std::move(current);
    ctx.rel_paths = rel_paths;
    return ctx;
  }
};

}  // namespace tovrik
