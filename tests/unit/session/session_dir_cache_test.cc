// A session's own changes reach its next listing at once. The directory
// watcher is kept from starting (no descriptor free when the cache comes
// into being), so a cached listing stays until the session drops it: a
// listing that still shows the old state means a change was not reported
// to the cache.
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "session_harness.h"

namespace tovrik::testing {
namespace {

class SessionDirCacheTest : public SessionHarness {
 protected:
  // Brings the process cache into being without its watcher.
  static void StartCacheWithoutWatcher() {
    DirCacheDestroy();
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest_free = ::dup(0);
    ASSERT_GE(lowest_free, 0);
    ::close(lowest_free);
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    { DirCacheHandle first; }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_FALSE(ProcessDirCache().watcher_running());
  }

  // The LIST of `dir` (alice's home when empty).
  std::string Listing(ControlClient& c, const std::string& dir) {
    int fd = OpenPassive(c);
    EXPECT_EQ("150 ", Command(c, dir.empty() ? "LIST" : "LIST " + dir).substr(0, 4));
    std::string names = ReadData(fd);
    EXPECT_EQ("226 Transfer complete.", ReadReply(c));
    return names;
  }

  void Store(ControlClient& c, const std::string& name, bool complete) {
    int fd = OpenPassive(c);
    EXPECT_EQ("150 ", Command(c, "STOR " + name).substr(0, 4));
    ASSERT_TRUE(SendData(fd, std::string(1000, 'u')));
    loop().RunUntilIdle();
    if (complete) {
      Close(fd);
      EXPECT_EQ("226 Transfer complete.", ReadReply(c));
    } else {
      Reset(fd);
      EXPECT_EQ("426 ", ReadReply(c).substr(0, 4));
    }
  }
};

TEST_F(SessionDirCacheTest, EveryChangeOfTheSessionShowsInItsNextListing) {
  StartCacheWithoutWatcher();
  StartServer();
  ControlClient c = Connect();
  ASSERT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
  ASSERT_EQ("257 ", Command(c, "MKD sub").substr(0, 4));

  struct Case {
    std::string what;
    std::string dir;   // the directory listed before and after ("" home)
    std::string name;  // the name the change makes appear or go
    bool present;      // after the change
    std::function<void()> setup;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"complete upload", "", "whole.bin", true, [] {}, [&] { Store(c, "whole.bin", true); }},
      {"partial upload", "", "part.bin", true, [] {}, [&] { Store(c, "part.bin", false); }},
      {"DELE", "", "old.txt", false, [&] { WriteFile("alice/old.txt", "x"); },
       [&] { EXPECT_EQ("250 ", Command(c, "DELE old.txt").substr(0, 4)); }},
      {"MKD", "", "made", true, [] {},
       [&] { EXPECT_EQ("257 ", Command(c, "MKD made").substr(0, 4)); }},
      {"RMD", "", "made", false, [] {},
       [&] { EXPECT_EQ("250 ", Command(c, "RMD made").substr(0, 4)); }},
      {"RNTO, source directory", "", "moving.txt", false,
       [&] { WriteFile("alice/moving.txt", "x"); },
       [&] {
         EXPECT_EQ("350 ", Command(c, "RNFR moving.txt").substr(0, 4));
         EXPECT_EQ("250 ", Command(c, "RNTO sub/moved.txt").substr(0, 4));
       }},
      {"RNTO, destination directory", "sub", "back.txt", true, [] {},
       [&] {
         EXPECT_EQ("350 ", Command(c, "RNFR sub/moved.txt").substr(0, 4));
         EXPECT_EQ("250 ", Command(c, "RNTO sub/back.txt").substr(0, 4));
       }},
  };
  for (const Case& k : cases) {
    k.setup();
    AdvanceSeconds(DirCache::kUnwatchedSeconds);  // the cache forgets what the setup changed
    const std::string line = " " + k.name + "\r\n";
    std::string before = Listing(c, k.dir);
    ASSERT_EQ(!k.present, before.find(line) != std::string::npos) << k.what << ":\n" << before;
    k.change();
    std::string after = Listing(c, k.dir);
    EXPECT_EQ(k.present, after.find(line) != std::string::npos) << k.what << ":\n" << after;
  }
}

TEST_F(SessionDirCacheTest, ATimeSetByMdtmShowsInTheNextListing) {
  StartCacheWithoutWatcher();
  StartServer();
  WriteFile("alice/dated.txt", "x");
  ControlClient c = Connect();
  ASSERT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
  int fd = OpenPassive(c);
  EXPECT_EQ("150 ", Command(c, "LIST").substr(0, 4));
  std::string before = ReadData(fd);
  EXPECT_EQ("226 Transfer complete.", ReadReply(c));
  ASSERT_EQ(std::string::npos, before.find(" 2001 dated.txt")) << before;
  ASSERT_EQ("253 ", Command(c, "MDTM 20010203040506 dated.txt").substr(0, 4));
  fd = OpenPassive(c);
  EXPECT_EQ("150 ", Command(c, "LIST").substr(0, 4));
  std::string after = ReadData(fd);
  EXPECT_EQ("226 Transfer complete.", ReadReply(c));
  EXPECT_NE(std::string::npos, after.find(" 2001 dated.txt")) << after;
}

}  // namespace
}  // namespace tovrik::testing
