#include "util/path_join.h"

#include <gtest/gtest.h>

#include <string>

namespace tovrik {
namespace {

struct JoinCase {
  const char* dir;
  const char* name;
  const char* physical;
  const char* host;
};

// The two forms differ in their separator and in what an empty directory
// means: "\" (the current drive's root) for a physical path, the current
// directory for a host path.
TEST(PathJoinTest, OneSeparatorBetweenDirectoryAndName) {
  const JoinCase cases[] = {
      {"C:\\ftp", "pub", "C:\\ftp\\pub", "C:\\ftp/pub"},
      {"C:\\", "pub", "C:\\pub", "C:\\/pub"},
      {"/srv/ftp", "TOVRIK.INI", "/srv/ftp\\TOVRIK.INI", "/srv/ftp/TOVRIK.INI"},
      {"/", "etc", "/\\etc", "/etc"},
      {"", "name", "\\name", "name"},
      {"C:\\ftp", "", "C:\\ftp\\", "C:\\ftp/"},
      {"C:\\ftp", "*.*", "C:\\ftp\\*.*", "C:\\ftp/*.*"},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + " + " + c.name);
    EXPECT_EQ(JoinPhysicalPath(c.dir, c.name), c.physical);
    EXPECT_EQ(JoinHostPath(c.dir, c.name), c.host);
  }
}

}  // namespace
}  // namespace tovrik
