/*
 * Checks how a physical path becomes the path the client is shown, first from a table of cases and
 * then by sending each view back through ResolvePath. When relative paths are on, a path inside
 * the home directory is shown as a slash path that starts at the home directory. Any other path is
 * shown as a slash, then the drive, then the path with forward slashes. A device name is shown
 * unchanged.
 */
#include "paths/client_view_path.h"

#include <gtest/gtest.h>

#include "paths/resolve_path.h"
#include "paths_fixture.h"

namespace tovrik {
namespace {

TEST(ClientViewPathTest, ViewsTable) {
  struct Case {
    const char* physical;
    const char* home;
    bool rel_paths;
    bool lower_case;
    const char* view;
  };
  // The home prefix is compared without regard to case, but the rest of the view keeps the
  // physical path's own case, so "c:\FTP\Pub" under home "C:\ftp" gives "/Pub". lower_case lowers
  // the whole view, so "C:\temp" gives "/c:/temp". A home with or without a trailing backslash
  // gives the same view.
  const Case cases[] = {
      {"C:\\ftp\\incoming", "C:\\ftp", true, false, "/incoming"},
      {"C:\\ftp", "C:\\ftp", true, false, "/"},
      {"c:\\FTP\\Pub", "C:\\ftp", true, false, "/Pub"},
      {"C:\\ftp\\pub", "C:\\ftp\\", true, false, "/pub"},
      {"C:\\pub", "C:\\", true, false, "/pub"},
      {"C:\\", "C:\\", true, false, "/"},
      // Only the home directory and what lies inside it are shown relative.
      {"C:\\ftpx\\a", "C:\\ftp", true, false, "/C:/ftpx/a"},
      {"D:\\ftp\\a", "C:\\ftp", true, false, "/D:/ftp/a"},
      {"C:\\temp", "C:\\ftp", false, false, "/C:/temp"},
      {"C:\\temp", "C:\\ftp", false, true, "/c:/temp"},
      {"C:\\ftp\\Pub", "C:\\ftp", false, false, "/C:/ftp/Pub"},
      {"C:\\", "C:\\ftp", false, false, "/C:/"},
      {"COM1:", "C:\\ftp", false, false, "COM1:"},
      {"C:\\ftp\\Pub", "C:\\ftp", true, true, "/pub"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClientViewPath(c.physical, c.home, c.rel_paths, c.lower_case), c.view)
        << c.physical << " home " << c.home << (c.rel_paths ? " rel" : "");
  }
}

class ClientViewRoundTripTest : public PathsTest {};

// What the client is shown names the same path again when the client sends
// it back, in both modes.
TEST_F(ClientViewRoundTripTest, ViewsResolveToTheSamePath) {
  // Both modes must round-trip. The current directory is T:\ftp\sub, so a view that still depended
  // on it would resolve somewhere else.
  for (bool rel_paths : {true, false}) {
    const PathContext ctx = Context(rel_paths, "T:\\ftp\\sub");
    for (const char* physical : {"T:\\ftp", "T:\\ftp\\pub", "T:\\ftp\\pub\\a b.txt"}) {
      std::string back;
      // The status is not checked, only the text. The view must name exactly the physical path
      // again, including the blank in "a b.txt".
      ResolvePath(ClientViewPath(physical, ctx), ctx, {}, &back);
      EXPECT_EQ(back, physical) << (rel_paths ? "rel " : "") << physical;
    }
  }
}

}  // namespace
}  // namespace tovrik
