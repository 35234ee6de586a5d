#include "platform/files/file_info.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "temp_drive.h"

namespace tovrik::platform {
namespace {

class FileInfoTest : public TempDrive {};

TEST_F(FileInfoTest, AttributesTable) {
  MakeDir("Docs");
  MakeDir(".cache");
  MakeFile("plain.txt", "12345");
  MakeFile(".profile", "x");
  MakeFile("locked.txt", "abc");
  MakeReadOnly("locked.txt");
  struct Case {
    const char* path;
    FileKind kind;
    bool hidden, read_only;
    uint64_t size;
  };
  const Case cases[] = {
      {"T:\\plain.TXT", FileKind::kRegular, false, false, 5},
      {"T:\\.PROFILE", FileKind::kRegular, true, false, 1},
      {"T:\\locked.txt", FileKind::kRegular, false, true, 3},
      {"T:\\docs", FileKind::kDirectory, false, false, 0},
      {"T:\\.cache", FileKind::kDirectory, true, false, 0},
      {"T:\\", FileKind::kDirectory, false, false, 0},
  };
  for (const Case& c : cases) {
    FileInfo info;
    ASSERT_EQ(GetFileInfo(c.path, &info), FileStatus::kOk) << c.path;
    EXPECT_EQ(info.kind, c.kind) << c.path;
    EXPECT_EQ(info.hidden, c.hidden) << c.path;
    EXPECT_EQ(info.read_only, c.read_only) << c.path;
    EXPECT_EQ(info.size, c.size) << c.path;
  }
  FileInfo info;
  EXPECT_EQ(GetFileInfo("T:\\missing", &info), FileStatus::kNotFound);
  EXPECT_TRUE(IsExistingFile("T:\\PLAIN.txt"));
  EXPECT_FALSE(IsExistingFile("T:\\docs"));
  EXPECT_TRUE(IsExistingDirectory("T:\\DOCS"));
  EXPECT_TRUE(IsExistingDirectory("T:"));
  EXPECT_FALSE(IsExistingDirectory("T:\\plain.txt"));
}

TEST_F(FileInfoTest, ReadOnlyRoundTrip) {
  MakeFile("f.txt");
  FileInfo info;
  ASSERT_EQ(SetReadOnly("T:\\F.TXT", true), FileStatus::kOk);
  ASSERT_EQ(GetFileInfo("T:\\f.txt", &info), FileStatus::kOk);
  EXPECT_TRUE(info.read_only);
  auto perms = std::filesystem::status(Host("f.txt")).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::others_write, std::filesystem::perms::none);
  ASSERT_EQ(MakeWritable("T:\\F.txt"), FileStatus::kOk);
  ASSERT_EQ(GetFileInfo("T:\\f.txt", &info), FileStatus::kOk);
  EXPECT_FALSE(info.read_only);
}

TEST_F(FileInfoTest, TimesAreSecondsSince1970) {
  MakeFile("old.txt", "x");
  constexpr int64_t kAccess = 1000000000;  // 2001-09-09
  constexpr int64_t kWrite = 1100000000;   // 2004-11-09
  ASSERT_EQ(SetFileTimes("T:\\OLD.txt", kAccess, kWrite), FileStatus::kOk);
  FileInfo info;
  ASSERT_EQ(GetFileInfo("T:\\old.txt", &info), FileStatus::kOk);
  EXPECT_EQ(info.access_time, kAccess);
  EXPECT_EQ(info.write_time, kWrite);
  // Birth time (set when the file was made, not by SetFileTimes) where the
  // file system keeps one, else the write time.
  const int64_t now = ProcessClock().WallTime();
  EXPECT_TRUE(info.creation_time == kWrite ||
              (info.creation_time > now - 3600 && info.creation_time <= now + 5))
      << info.creation_time;
}

}  // namespace
}  // namespace tovrik::platform
