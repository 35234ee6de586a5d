// The directory cache under a wall clock that jumps: an entry's age is
// measured on the monotonic clock, so setting the clock back does not keep
// a stale listing alive and setting it forward does not drop a fresh one.
#include <gtest/gtest.h>

#include <string_view>

#include "listing/dir_cache.h"
#include "listing_fixture.h"

namespace tovrik {
namespace {

class DirCacheClockTest : public ListingTest {
 protected:
  bool Use(std::string_view path) {
    DirCacheHandle handle(&cache_);
    if (DirCacheLookup(&handle, "carol", 0x0100007F, path, "-la")) return true;
    DirCacheAppend(&handle, "line\n");
    DirCacheClose(&handle);
    return false;
  }

  DirCache cache_;
};

TEST_F(DirCacheClockTest, AgesIgnoreWallClockJumps) {
  cache_.Configure(25, 60);
  struct Jump {
    const char* what;
    int64_t seconds;
  };
  for (const Jump& jump : {Jump{"back a day", -86400}, Jump{"forward a year", 366 * 86400}}) {
    SCOPED_TRACE(jump.what);
    clock_.AdvanceMs(120000);  // whatever was cached before has expired
    ASSERT_FALSE(Use("T:\\pub\\*.*"));
    clock_.SetWallTime(clock_.WallTime() + jump.seconds);
    clock_.AdvanceMs(59000);
    EXPECT_TRUE(Use("T:\\pub\\*.*"));
    clock_.AdvanceMs(1000);
    EXPECT_FALSE(Use("T:\\pub\\*.*"));
  }
}

}  // namespace
}  // namespace tovrik
