// Edges of ResolvePath found by fuzzing (fuzz/fuzz_resolve_paths.cc): a name
// that only becomes "~" once its trailing dots go, and a path cut at the
// length limit in the middle of a name, must still give a clean path.
#include <gtest/gtest.h>

#include <string>

#include "paths/resolve_path.h"
#include "paths_fixture.h"

namespace tovrik {
namespace {

class ResolvePathEdgesTest : public PathsTest {};

TEST_F(ResolvePathEdgesTest, TildeWithTrailingDotsIsNoComponent) {
  for (const char* typed : {"~.", "~ ", "pub/~./a.txt", "~..."}) {
    std::string physical;
    ASSERT_EQ(PathStatus::kOk, ResolvePath(typed, Context(true), {}, &physical));
    EXPECT_EQ(std::string::npos, (physical + "\\").find("\\~\\")) << typed << " -> " << physical;
  }
}

TEST_F(ResolvePathEdgesTest, CutNameIsCleanAtTheLengthLimit) {
  // "T:\ftp\" + 200 + "\" + 201 characters puts the last name at 410, so
  // the limit of 412 leaves its first two characters.
  const std::string deep = "/" + std::string(200, 'a') + "/" + std::string(201, 'b');
  struct Case {
    const char* last;
    const char* ends_with;
  };
  const Case cases[] = {
      {"..abcdef", "bbb"},  // ".." would climb
      {". abc", "bbb"},     // ". " is no name
      {"x.abc", "\\x"},     // "x." loses its dot
  };
  for (const Case& c : cases) {
    std::string physical;
    ASSERT_EQ(PathStatus::kOk, ResolvePath(deep + "/" + c.last, Context(true), {}, &physical));
    EXPECT_LE(physical.size(), kMaxResolvedPathLength);
    EXPECT_TRUE(physical.ends_with(c.ends_with)) << c.last << " -> ..." << physical.substr(390);
  }
}

}  // namespace
}  // namespace tovrik
