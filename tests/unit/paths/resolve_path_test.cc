/*
 * Tests ResolvePath, which turns a path typed by the client into a physical path using the
 * context's home and current directories. With relative paths a leading slash starts at the home
 * directory, and any drive the client types is only a name. Without relative paths, "/c/…" or
 * "C:/…" names a drive, and a bare "/" is the root of the current drive. Other cases cover "~" for
 * the home directory, %20 decoding, trimming of dots and blanks, the length cut, device names and
 * the physical option.
 */
#include "paths/resolve_path.h"

#include <gtest/gtest.h>

#include <string>

#include "paths_fixture.h"

namespace tovrik {
namespace {

struct ResolveCase {
  const char* client;
  const char* current;
  const char* physical;
};

class ResolvePathTest : public PathsTest {
 protected:
  // Each case gets its own context built from the mode and the case's current directory, and every
  // case here must resolve with kOk.
  void ExpectResolves(bool rel_paths, std::initializer_list<ResolveCase> cases) {
    for (const ResolveCase& c : cases) {
      std::string physical;
      EXPECT_EQ(ResolvePath(c.client, Context(rel_paths, c.current), {}, &physical),
                PathStatus::kOk)
          << c.client;
      EXPECT_EQ(physical, c.physical) << "\"" << c.client << "\" from " << c.current;
    }
  }
};

TEST_F(ResolvePathTest, HomeRelativePaths) {
  // ".." climbs from the current directory, while "/" restarts at the home directory. An empty or
  // all-blank path stays in the current directory. A "~" anywhere restarts at the home directory,
  // so "sub/~/incoming" drops "sub".
  ExpectResolves(true, {
                           {"/pub/../incoming", "T:\\ftp\\pub", "T:\\ftp\\incoming"},
                           {"/", "T:\\ftp\\pub", "T:\\ftp"},
                           {"a.txt", "T:\\ftp\\pub", "T:\\ftp\\pub\\a.txt"},
                           {"../sub/a.txt", "T:\\ftp\\pub", "T:\\ftp\\sub\\a.txt"},
                           {"", "T:\\ftp\\pub", "T:\\ftp\\pub"},
                           {" \t ", "T:\\ftp\\pub", "T:\\ftp\\pub"},
                           {"~", "T:\\ftp\\pub", "T:\\ftp"},
                           {"~/incoming", "T:\\ftp\\pub", "T:\\ftp\\incoming"},
                           {"sub/~/incoming", "T:\\ftp\\pub", "T:\\ftp\\incoming"},
                           // A drive the client types is only a name here.
                           {"/C:/temp", "T:\\ftp", "T:\\ftp\\C:\\temp"},
                           {"/c/temp", "T:\\ftp", "T:\\ftp\\c\\temp"},
                           {"/new%20dir/x", "T:\\ftp", "T:\\ftp\\new dir\\x"},
                           // A current directory removed meanwhile: its parent.
                           {"x", "T:\\ftp\\gone", "T:\\ftp\\x"},
                       });
}

TEST_F(ResolvePathTest, PhysicalPaths) {
  ExpectResolves(false, {
                            {"/c/temp", "T:\\ftp", "C:\\temp"},
                            {"/C:/temp", "T:\\ftp", "C:\\temp"},
                            {"c:/temp/", "T:\\ftp", "C:\\temp"},
                            {"C:\\temp", "T:\\ftp", "C:\\temp"},
                            {"/c", "T:\\ftp", "C:\\"},
                            {"/t/", "C:\\temp", "T:\\"},
                            {"d:xyz", "T:\\ftp", "D:\\"},
                            {"/pub", "T:\\ftp", "T:\\pub"},
                            {"a.txt", "T:\\ftp\\pub", "T:\\ftp\\pub\\a.txt"},
                            {"../incoming", "T:\\ftp\\pub", "T:\\ftp\\incoming"},
                            {"/../../x", "T:\\ftp", "T:\\x"},
                            {"dir/.../file", "T:\\ftp", "T:\\file"},
                            {"/ftp/pub/..../a.txt", "T:\\ftp\\sub", "T:\\a.txt"},
                            {"T:\\ftp\\.\\pub\\\\\\a.txt", "C:\\temp", "T:\\ftp\\pub\\a.txt"},
                            // Only a letter names a drive: "/./x" stays on the
                            // current drive.
                            {"/./pub", "T:\\ftp", "T:\\pub"},
                            {"/1/pub", "T:\\ftp", "T:\\1\\pub"},
                            {"/~/pub", "T:\\ftp\\sub", "T:\\ftp\\pub"},
                        });
}

// Trailing dots and blanks around names are not part of the name, and a name
// of dots and blanks never climbs to the parent.
TEST_F(ResolvePathTest, DotsAndBlanksAroundNames) {
  // Trimming comes before the dot test, so "..%20" decodes and trims to "..", which climbs. ". ."
  // and ".. ." stay mixed and are dropped as no name. Leading dots, as in ".hidden", are kept.
  ExpectResolves(false, {
                            {"a.txt.", "T:\\ftp", "T:\\ftp\\a.txt"},
                            {"a.txt...", "T:\\ftp", "T:\\ftp\\a.txt"},
                            {"  a.txt  ", "T:\\ftp", "T:\\ftp\\a.txt"},
                            {"pub / \t a.txt", "T:\\ftp", "T:\\ftp\\pub\\a.txt"},
                            {"pub./a.txt. .", "T:\\ftp", "T:\\ftp\\pub\\a.txt"},
                            {"pub/. ./a.txt", "T:\\ftp", "T:\\ftp\\pub\\a.txt"},
                            {"pub/.. ./a.txt", "T:\\ftp", "T:\\ftp\\pub\\a.txt"},
                            {"pub/..\t./a.txt", "T:\\ftp", "T:\\ftp\\pub\\a.txt"},
                            // Blanks next to a separator go first, so this one
                            // is "..".
                            {"pub/..%20/a.txt", "T:\\ftp", "T:\\ftp\\a.txt"},
                            {".hidden", "T:\\ftp", "T:\\ftp\\.hidden"},
                            {"a b", "T:\\ftp", "T:\\ftp\\a b"},
                        });
}

TEST_F(ResolvePathTest, LongPathsAreCut) {
  // Two 300-character names exceed the limit, and the result is cut to exactly
  // kMaxResolvedPathLength while keeping its start.
  const std::string name(300, 'x');
  std::string physical;
  ResolvePath(name + "/" + name, Context(false), {}, &physical);
  EXPECT_EQ(physical.size(), kMaxResolvedPathLength);
  EXPECT_EQ(physical.substr(0, 8), "T:\\ftp\\x");
  // A cut that ends on a separator does not leave it behind.
  const std::string tail(kMaxResolvedPathLength - 4, 'y');
  ResolvePath("/" + tail + "/z", Context(false, "T:\\ftp"), {}, &physical);
  EXPECT_EQ(physical, "T:\\" + tail);
}

TEST_F(ResolvePathTest, DeviceNames) {
  struct DeviceCase {
    const char* client;
    PathStatus status;
    const char* physical;
  };
  // With reject_devices, a reserved device name becomes its upper-case name and a colon, with
  // kDevice. This holds with an extension, a colon or a directory in front. COM10 and CONSOLE are
  // not devices, and a device name used as a directory is an ordinary name.
  const DeviceCase cases[] = {
      {"COM1", PathStatus::kDevice, "COM1:"},
      {"com1.txt", PathStatus::kDevice, "COM1:"},
      {"LPT2:", PathStatus::kDevice, "LPT2:"},
      {"pub/aux", PathStatus::kDevice, "AUX:"},
      {"/t/pub/Con.log", PathStatus::kDevice, "CON:"},
      {"clock$", PathStatus::kDevice, "CLOCK$:"},
      {"COM10", PathStatus::kOk, "T:\\ftp\\COM10"},
      {"CONSOLE", PathStatus::kOk, "T:\\ftp\\CONSOLE"},
      {"com1/a.txt", PathStatus::kOk, "T:\\ftp\\com1\\a.txt"},
  };
  for (const DeviceCase& c : cases) {
    std::string physical;
    EXPECT_EQ(ResolvePath(c.client, Context(false), {.reject_devices = true}, &physical), c.status)
        << c.client;
    EXPECT_EQ(physical, c.physical) << c.client;
  }
  // Without device recognition a device name is an ordinary name.
  std::string physical;
  EXPECT_EQ(ResolvePath("COM1", Context(false), {}, &physical), PathStatus::kOk);
  EXPECT_EQ(physical, "T:\\ftp\\COM1");
}

TEST_F(ResolvePathTest, PhysicalOptionOverridesRelativePaths) {
  std::string physical;
  // The physical option reads "/c/temp" as a drive path although the context has relative paths. A
  // bare name still resolves from the current directory.
  ResolvePath("/c/temp", Context(true), {.physical = true}, &physical);
  EXPECT_EQ(physical, "C:\\temp");
  ResolvePath("msg.txt", Context(true, "T:\\ftp\\pub"), {.physical = true}, &physical);
  EXPECT_EQ(physical, "T:\\ftp\\pub\\msg.txt");
}

// "~" always means the home directory, even one whose own text holds a "~"
// or dots.
TEST_F(ResolvePathTest, HomeDirectoryExpansionEnds) {
  PathContext ctx = Context(false);
  // Expanding "~" cleans the home text: the "." is dropped, and the "~" in the home is not
  // expanded again. With a home of C:\, the "~" in "T:/ftp/~/x" moves the path onto drive C.
  ctx.home_dir = "T:\\~\\ftp\\.\\pub";
  std::string physical;
  ResolvePath("~/a.txt", ctx, {}, &physical);
  EXPECT_EQ(physical, "T:\\~\\ftp\\pub\\a.txt");
  ctx.home_dir = "C:\\";
  ResolvePath("T:/ftp/~/x", ctx, {}, &physical);
  EXPECT_EQ(physical, "C:\\x");
}

}  // namespace
}  // namespace tovrik
