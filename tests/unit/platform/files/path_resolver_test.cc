/*
 * Checks how Windows paths on a mapped drive resolve to host paths. Each component is matched
 * exactly first. Only when that fails is the directory scanned for a match in another case, and
 * DirectoryScanCount counts those scans. ResolveHostPath also accepts a missing last component,
 * while ResolveExisting requires the target to exist. ReportedCasePath and the `windows` field
 * give back the on-disk spelling.
 */
#include "platform/files/path_resolver.h"

#include <gtest/gtest.h>

#include "platform/files/file.h"
#include "temp_drive.h"

namespace tovrik::platform {
namespace {

class PathResolverTest : public TempDrive {};

TEST_F(PathResolverTest, OtherCaseFindsTheFile) {
  MakeDir("Pub/Docs");
  MakeFile("Pub/Docs/a.txt", "lower");
  ResolvedPath r;
  // Every component is matched in another case. `host` gets the real spelling, and `windows`, once
  // formatted, gives the on-disk spelling under the uppercase drive letter.
  ASSERT_EQ(ResolveHostPath("T:\\PUB\\docs\\A.TXT", &r), FileStatus::kOk);
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.host, Host("Pub/Docs/a.txt"));
  EXPECT_EQ(FormatWindowsPath(r.windows), "T:\\Pub\\Docs\\a.txt");

  File f;
  // Empty options are enough to open the file for reading.
  ASSERT_EQ(File::Open("t:\\pub\\DOCS\\A.TXT", {}, &f), FileStatus::kOk);
  char buf[16];
  size_t n = 0;
  ASSERT_EQ(f.Read(buf, sizeof(buf), &n), FileStatus::kOk);
  EXPECT_EQ(std::string(buf, n), "lower");
}

TEST_F(PathResolverTest, ExactCaseWinsAmongNamesDifferingInCase) {
  MakeFile("readme", "lower");
  MakeFile("README", "upper");
  MakeFile("ReadMe", "mixed");
  struct Case {
    const char* asked;
    const char* found;
  };
  // Exact spellings find themselves; another spelling takes the smallest in
  // byte order, the same one every time.
  const Case cases[] = {
      {"readme", "readme"}, {"README", "README"}, {"ReadMe", "ReadMe"}, {"rEADME", "README"}};
  // For "rEADME", both README and ReadMe are other-case candidates. 'E' (0x45) sorts before 'e'
  // (0x65), so README wins.
  for (const Case& c : cases) {
    ResolvedPath r;
    ASSERT_EQ(ResolveExisting(std::string("T:\\") + c.asked, &r), FileStatus::kOk) << c.asked;
    EXPECT_EQ(r.host, Host(c.found)) << c.asked;
  }
}

TEST_F(PathResolverTest, MissingPartsTable) {
  MakeDir("dir");
  MakeFile("dir/file.txt");
  struct Case {
    const char* path;
    FileStatus status;
    bool exists;
    const char* host;  // relative to the drive
  };
  const Case cases[] = {
      {"T:\\", FileStatus::kOk, true, ""},
      {"T:\\DIR", FileStatus::kOk, true, "dir"},
      {"T:\\Dir\\New File.TXT", FileStatus::kOk, false, "dir/New File.TXT"},
      {"T:\\nodir\\x.txt", FileStatus::kPathNotFound, false, ""},
      {"T:\\dir\\FILE.TXT\\x", FileStatus::kPathNotFound, false, ""},
      {"Q:\\x", FileStatus::kPathNotFound, false, ""},
  };
  for (const Case& c : cases) {
    ResolvedPath r;
    ASSERT_EQ(ResolveHostPath(c.path, &r), c.status) << c.path;
    if (c.status != FileStatus::kOk) continue;
    EXPECT_EQ(r.exists, c.exists) << c.path;
    // An empty relative host name stands for root_ itself, without the trailing slash that
    // Host("") would add.
    EXPECT_EQ(r.host, *c.host ? Host(c.host) : root_) << c.path;
  }
  ResolvedPath r;
  // ResolveExisting reports a missing leaf as kNotFound, where ResolveHostPath would accept it.
  EXPECT_EQ(ResolveExisting("T:\\dir\\gone.txt", &r), FileStatus::kNotFound);
}

TEST_F(PathResolverTest, ScansOnlyWhereTheExactNameIsMissing) {
  MakeDir("a/b/c/d");
  MakeFile("a/b/c/d/file.txt");
  struct Case {
    const char* path;
    uint64_t scans;
  };
  const Case cases[] = {
      {"T:\\a\\b\\c\\d\\file.txt", 0},
      {"T:\\a\\b\\c\\d\\new.txt", 1},  // the missing name itself
      {"T:\\a\\B\\c\\d\\file.txt", 1},
      {"T:\\A\\b\\C\\d\\FILE.TXT", 3},
  };
  for (const Case& c : cases) {
    // The counter is cumulative, so each case measures only its own difference.
    const uint64_t before = DirectoryScanCount();
    ResolvedPath r;
    ASSERT_EQ(ResolveHostPath(c.path, &r), FileStatus::kOk) << c.path;
    EXPECT_EQ(DirectoryScanCount() - before, c.scans) << c.path;
  }
}

TEST_F(PathResolverTest, ReportedCaseFollowsTheFileSystem) {
  MakeDir("Srv/FTP/pub");
  std::string out;
  ASSERT_EQ(ReportedCasePath("t:\\srv\\ftp\\PUB", &out), FileStatus::kOk);
  EXPECT_EQ(out, "T:\\Srv\\FTP\\pub");
  // A bare drive reports as its root, with a backslash and an uppercase letter.
  ASSERT_EQ(ReportedCasePath("t:", &out), FileStatus::kOk);
  EXPECT_EQ(out, "T:\\");
  EXPECT_EQ(ReportedCasePath("T:\\Srv\\none", &out), FileStatus::kNotFound);
}

TEST_F(PathResolverTest, FollowsHostSymlinks) {
  MakeDir("real/Inner");
  std::filesystem::create_directory_symlink(Host("real"), Host("Link"));
  ResolvedPath r;
  ASSERT_EQ(ResolveExisting("T:\\link\\inner", &r), FileStatus::kOk);
  // The result keeps the link name "Link" in the path instead of the link's target "real".
  EXPECT_EQ(r.host, Host("Link/Inner"));
}

}  // namespace
}  // namespace tovrik::platform
