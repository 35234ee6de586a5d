/*
 * Checks delete, move, rename and directory create/remove on drive T:, which TempDrive maps to a
 * fresh host directory, against Windows results. Each test builds files through the host path,
 * calls the operation with a Windows path, and then checks both the returned FileStatus and the
 * host directory. Names are matched case-insensitively, but a name the call creates keeps its
 * spelling. Open File handles from the share table can refuse a move or delete. One test maps a
 * second drive S: on another file system, and runs only when /dev/shm is on a different device.
 */
#include "platform/files/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/file.h"
#include "platform/files/file_info.h"
#include "temp_drive.h"

namespace tovrik::platform {
namespace {

class FileOpsTest : public TempDrive {};

TEST_F(FileOpsTest, DeleteFollowsWindowsRules) {
  MakeDir("dir");
  MakeFile("ro.txt");
  MakeReadOnly("ro.txt");
  MakeFile("Gone.txt");
  // The name matches Gone.txt case-insensitively. The second delete of the same name then finds
  // nothing and reports kNotFound.
  EXPECT_EQ(DeleteFile("T:\\gone.TXT"), FileStatus::kOk);
  EXPECT_FALSE(HostExists("Gone.txt"));
  EXPECT_EQ(DeleteFile("T:\\gone.txt"), FileStatus::kNotFound);
  // A missing parent directory gives kPathNotFound, which is a different result from a missing
  // leaf name.
  EXPECT_EQ(DeleteFile("T:\\nodir\\x"), FileStatus::kPathNotFound);
  EXPECT_EQ(DeleteFile("T:\\DIR"), FileStatus::kIsDirectory);
  // The read-only bit alone blocks the delete, even though the host directory would allow the
  // unlink.
  EXPECT_EQ(DeleteFile("T:\\ro.txt"), FileStatus::kAccessDenied);
  ASSERT_EQ(MakeWritable("T:\\ro.txt"), FileStatus::kOk);
  EXPECT_EQ(DeleteFile("T:\\ro.txt"), FileStatus::kOk);
}

TEST_F(FileOpsTest, DeleteAndMoveRespectOpenFiles) {
  struct Case {
    uint32_t share;
    FileStatus status;
  };
  // A holder that shares read and write but not kShareAll blocks both the move and the delete.
  // With kShareAll, both go through while `open` is still held.
  const Case cases[] = {
      {kShareRead | kShareWrite, FileStatus::kSharingViolation},
      {kShareAll, FileStatus::kOk},
  };
  for (const Case& c : cases) {
    // Each round rewrites busy.txt, so the second round starts with the file at its original name
    // again.
    MakeFile("busy.txt", "x");
    File open;
    ASSERT_EQ(File::Open("T:\\busy.txt", {kAccessRead, c.share}, &open), FileStatus::kOk);
    EXPECT_EQ(MoveFile("T:\\busy.txt", "T:\\moved.txt"), c.status);
    const char* name = c.status == FileStatus::kOk ? "T:\\moved.txt" : "T:\\busy.txt";
    EXPECT_EQ(DeleteFile(name), c.status);
    // After a refused round the file is still there under some name. After an accepted round it
    // was moved and then deleted.
    EXPECT_EQ(HostExists("busy.txt") || HostExists("moved.txt"), c.status != FileStatus::kOk);
  }
}

TEST_F(FileOpsTest, MoveDirectoryWithContents) {
  MakeDir("Old Dir/sub");
  MakeFile("Old Dir/sub/f.txt", "content");
  MakeDir("Target");
  // Both the source and the target parent are spelled in another case. The new leaf "New Dir" is
  // created as spelled.
  ASSERT_EQ(MoveFile("T:\\old dir", "T:\\TARGET\\New Dir"), FileStatus::kOk);
  EXPECT_FALSE(HostExists("Old Dir"));
  EXPECT_EQ(ReadHost("Target/New Dir/sub/f.txt"), "content");
  // A directory cannot go inside itself.
  EXPECT_EQ(MoveFile("T:\\target", "T:\\target\\new dir\\inner"), FileStatus::kInvalidArgument);
}

TEST_F(FileOpsTest, CaseOnlyRename) {
  MakeFile("report.txt", "r");
  MakeDir("folder");
  // Source and destination resolve to the same file, so the call renames it to the new spelling
  // instead of reporting kExists.
  ASSERT_EQ(MoveFile("T:\\report.txt", "T:\\REPORT.TXT"), FileStatus::kOk);
  EXPECT_TRUE(HostExists("REPORT.TXT"));
  EXPECT_FALSE(HostExists("report.txt"));
  EXPECT_EQ(ReadHost("REPORT.TXT"), "r");
  ASSERT_EQ(MoveFile("T:\\FOLDER", "T:\\Folder"), FileStatus::kOk);
  EXPECT_TRUE(HostExists("Folder"));
  EXPECT_FALSE(HostExists("folder"));
  // The same spelling again changes nothing.
  EXPECT_EQ(MoveFile("T:\\report.txt", "T:\\REPORT.TXT"), FileStatus::kOk);
  EXPECT_TRUE(HostExists("REPORT.TXT"));
}

TEST_F(FileOpsTest, MoveNeverReplaces) {
  MakeFile("a.txt", "a");
  MakeFile("B.txt", "b");
  struct Case {
    const char* to;
    FileStatus status;
  };
  const Case cases[] = {
      {"T:\\B.txt", FileStatus::kExists},          {"T:\\b.TXT", FileStatus::kExists},
      {"T:\\x\\a.txt", FileStatus::kPathNotFound}, {"T:\\a*.txt", FileStatus::kInvalidName},
      {"T:\\", FileStatus::kAccessDenied},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveFile("T:\\a.txt", c.to), c.status) << c.to;
  // Every refused move left both files in place, with their contents unchanged.
  EXPECT_EQ(ReadHost("a.txt"), "a");
  EXPECT_EQ(ReadHost("B.txt"), "b");
  EXPECT_EQ(MoveFile("T:\\none.txt", "T:\\c.txt"), FileStatus::kNotFound);
}

TEST_F(FileOpsTest, MoveAcrossFileSystemsCopiesFilesOnly) {
  const std::string shm = "/dev/shm";
  struct stat a, b;
  // The test is skipped when /dev/shm is missing or has the same st_dev as root_, because the move
  // would then be a plain rename.
  if (::stat(shm.c_str(), &b) != 0 || ::stat(root_.c_str(), &a) != 0 || a.st_dev == b.st_dev) {
    GTEST_SKIP() << "no second file system at " << shm;
  }
  std::string other = shm + "/tovrik-files-XXXXXX";
  ASSERT_NE(::mkdtemp(other.data()), nullptr);
  // T: keeps the fixture directory, and S: names the new directory on the other device.
  ASSERT_EQ(SetDriveMap({{'T', root_}, {'S', other}}), FileStatus::kOk);
  MakeFile("far.txt", "payload");
  ASSERT_EQ(::chmod(Host("far.txt").c_str(), 0640), 0);
  ASSERT_EQ(SetFileTimes("T:\\far.txt", 1000000000, 1100000000), FileStatus::kOk);
  MakeDir("dir");
  EXPECT_EQ(MoveFile("T:\\far.txt", "S:\\Far.txt"), FileStatus::kOk);
  EXPECT_FALSE(HostExists("far.txt"));
  FileInfo info;
  ASSERT_EQ(GetFileInfo("S:\\far.txt", &info), FileStatus::kOk);
  // The size is 7, the length of "payload". The write time and the 0640 mode bits survive the
  // copy.
  EXPECT_EQ(info.size, 7u);
  EXPECT_EQ(info.write_time, 1100000000);
  struct stat sb;
  ASSERT_EQ(::stat((other + "/Far.txt").c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0640u);
  // Only files are copied between devices. A directory gets kNotSameDevice and stays where it was.
  EXPECT_EQ(MoveFile("T:\\dir", "S:\\dir"), FileStatus::kNotSameDevice);
  EXPECT_TRUE(HostExists("dir"));
  // TearDown removes only root_, so the directory on the second device is removed here.
  std::filesystem::remove_all(other);
}

TEST_F(FileOpsTest, DirectoriesCreateAndRemove) {
  MakeDir("Existing");
  MakeDir("Full/child");
  MakeFile("file.txt");
  struct Case {
    const char* path;
    FileStatus create;
  };
  const Case creates[] = {
      {"T:\\New Folder", FileStatus::kOk},        {"T:\\EXISTING", FileStatus::kExists},
      {"T:\\FILE.TXT", FileStatus::kExists},      {"T:\\no\\such", FileStatus::kPathNotFound},
      {"T:\\bad?name", FileStatus::kInvalidName}, {"T:\\", FileStatus::kExists},
  };
  for (const Case& c : creates) EXPECT_EQ(CreateDirectory(c.path), c.create) << c.path;
  EXPECT_TRUE(HostExists("New Folder"));

  const Case removes[] = {
      {"T:\\new folder", FileStatus::kOk},         {"T:\\full", FileStatus::kDirNotEmpty},
      {"T:\\file.txt", FileStatus::kNotDirectory}, {"T:\\missing", FileStatus::kNotFound},
      {"T:\\", FileStatus::kAccessDenied},
  };
  for (const Case& c : removes) EXPECT_EQ(RemoveDirectory(c.path), c.create) << c.path;
  EXPECT_FALSE(HostExists("New Folder"));
  // The refused removal of Full left its subdirectory in place.
  EXPECT_TRUE(HostExists("Full/child"));
}

}  // namespace
}  // namespace tovrik::platform
