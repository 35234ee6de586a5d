/*
 * Exercises the directory listing cache against the fixture's fake clock and temporary drive.
 * Every listing goes through a DirCacheHandle. A lookup either hits, leaving the handle ready for
 * DirCacheNextLine, or misses, leaving it filling so that appended text becomes the stored entry
 * once the handle is closed. Entries are keyed by user, address, path and normalised options. They
 * leave the cache through the watcher, through an explicit Invalidate, by reaching their age, or
 * by least-recent eviction at capacity. Changes made on disk reach the cache asynchronously, so
 * tests that rely on them first block on the cache's running invalidation count.
 */
#include "listing/dir_cache.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "listing/list_directory.h"
#include "listing_fixture.h"

namespace tovrik {
namespace {

constexpr uint32_t kHome = 0x0100007F;
constexpr int kWaitMs = 5000;  // only ever reached when a change is lost

// Inherits the fake clock, the account stub and the file helpers from ListingTest; each test gets
// its own cache_.
class DirCacheTest : public ListingTest {
 protected:
  // One listing of `path` by `user`: a lookup and, on a miss, a fill with
  // `text`. Returns whether it was a hit.
  bool Use(std::string_view path, std::string_view options = "-la", std::string_view user = "carol",
           uint32_t address = kHome, std::string_view text = "line\n") {
    // A handle must exist before the lookup; on a hit it returns at once and nothing is appended.
    DirCacheHandle handle(&cache_);
    if (DirCacheLookup(&handle, user, address, path, options)) return true;
    // The miss path has to append and then close in this order; the entry is only stored for later
    // lookups once the handle is closed.
    DirCacheAppend(&handle, text);
    DirCacheClose(&handle);
    return false;
  }

  // Drains the handle until DirCacheNextLine reports no more lines; the lines come back without
  // their line feeds.
  static std::vector<std::string> ReadAll(DirCacheHandle* handle) {
    std::vector<std::string> lines;
    std::string line;
    while (DirCacheNextLine(handle, &line)) lines.push_back(line);
    return lines;
  }

  // What a session sends for LIST: the lines read back through the cache.
  std::vector<std::string> ListThroughCache(const std::string& options,
                                            const std::string& mask = "") {
    DirCacheHandle handle(&cache_);
    // ListDirectory decides hit or fill through the handle, so both paths end with lines readable
    // from the same handle.
    ListDirectory(Request(options, mask), &handle);
    return ReadAll(&handle);
  }

  // The count is the cache's running total of invalidations, so each test waits for the total it
  // expects after its own change.
  void WaitForInvalidations(uint64_t count) {
    ASSERT_TRUE(cache_.WaitForInvalidations(count, kWaitMs)) << "no change reported";
  }

  DirCache cache_;
};

TEST_F(DirCacheTest, KeyIsUserAddressPathAndNormalisedOptions) {
  // Seeds the single entry that every expected hit below must match.
  ASSERT_FALSE(Use("T:\\pub\\*.*", "-la"));
  struct Case {
    std::string_view path;
    std::string_view options;
    std::string_view user;
    uint32_t address;
    bool hit;
  };
  const Case cases[] = {
      {"T:\\pub\\*.*", "-al", "carol", kHome, true},
      {"T:\\pub\\*.*", "la", "carol", kHome, true},
      {"T:\\pub\\*.*", "-l -a", "carol", kHome, true},
      {"t:\\PUB\\*.*", "-la", "CAROL", kHome, true},  // paths and users ignore case
      {"T:\\pub\\*.*", "-la", "dave", kHome, false},
      {"T:\\pub\\*.*", "-la", "carol", kHome + 1, false},
      {"T:\\pub\\*.txt", "-la", "carol", kHome, false},
      {"T:\\pub\\*.*", "-lA", "carol", kHome, false},  // letters compare exactly
  };
  // Each miss also fills a new entry, so no later case may repeat the key of an earlier miss and
  // still expect a miss.
  for (const Case& c : cases) {
    EXPECT_EQ(Use(c.path, c.options, c.user, c.address), c.hit)
        << c.path << " " << c.options << " " << c.user;
  }
}

TEST_F(DirCacheTest, OptionValuesStayApartInTheKey) {
  // Option values are kept as written: "w:40" and "w:04" differ, while the blank before the value
  // does not count, so "-Cw:40" hits. The -I patterns "ab*" and "b*a" would collide if value
  // characters were sorted like the option letters.
  ASSERT_FALSE(Use("T:\\pub\\*.*", "-C w:40"));
  EXPECT_FALSE(Use("T:\\pub\\*.*", "-C w:04"));
  EXPECT_TRUE(Use("T:\\pub\\*.*", "-Cw:40"));
  ASSERT_FALSE(Use("T:\\pub\\*.*", "-l -I:ab*"));
  EXPECT_FALSE(Use("T:\\pub\\*.*", "-l -I:b*a"));
}

TEST_F(DirCacheTest, ListingsWithTheSameLettersShareOneEntry) {
  PutFile("pub/f", 1);
  int questions = 0;
  // Answering 1 allows every entry, so the only thing the counter measures is whether the
  // directory was read at all.
  account_.ask = [&](AccountQuery& q) {
    ++questions;
    q.Result = 1;
  };
  std::vector<std::string> first = ListThroughCache("-la");
  ASSERT_GT(questions, 0);
  const int asked = questions;
  EXPECT_EQ(ListThroughCache("-al"), first);
  EXPECT_EQ(questions, asked) << "a hit reads nothing";
  // A different user is a different key, so the same options now miss and the directory is read
  // again.
  account_.query.SetUserName("dave");
  ListThroughCache("-al");
  EXPECT_GT(questions, asked);
}

TEST_F(DirCacheTest, LinesReadBackAreTheListing) {
  PutFile("pub/name", 1234);
  std::string expected;
  // The direct listing is the reference text; rejoining the cached lines with line feeds must
  // reproduce it byte for byte.
  WriteListing(Request("-l"), [&](std::string_view t) { expected.append(t); });
  std::string read;
  for (const std::string& line : ListThroughCache("-l")) read += line + "\n";
  EXPECT_EQ(read, expected);
  EXPECT_EQ(read, "-rwxrwxrwx   1 user     group        1234 Jan  5 12:34 name\n");
}

TEST_F(DirCacheTest, ChangeInWatchedDirectoryMakesTheNextListingAMiss) {
  PutFile("pub/old");
  EXPECT_EQ(ListThroughCache("-1"), std::vector<std::string>{"old"});
  PutFile("pub/new");
  // Without this wait the second listing could still hit and return only "old".
  WaitForInvalidations(1);
  EXPECT_EQ(ListThroughCache("-1"), (std::vector<std::string>{"new", "old"}));
}

// DirCacheWatch off (a shared tree): a change is not seen, and the entry
// lives its configured age, not the ten seconds of an unwatchable one.
TEST_F(DirCacheTest, WithoutWatchingEntriesLiveTheirFullAge) {
  // With a 60-second age: 59999 ms still hits, and the entry expires exactly when its age reaches
  // 60000 ms.
  cache_.Configure(25, 60);
  cache_.SetWatching(false);
  PutFile("pub/old");
  EXPECT_EQ(ListThroughCache("-1"), std::vector<std::string>{"old"});
  PutFile("pub/new");
  clock_.AdvanceMs(59999);
  EXPECT_EQ(ListThroughCache("-1"), std::vector<std::string>{"old"});
  // No invalidation was counted, which shows the new file went unreported.
  EXPECT_EQ(cache_.invalidations(), 0u);
  clock_.AdvanceMs(1);
  EXPECT_EQ(ListThroughCache("-1"), (std::vector<std::string>{"new", "old"}));
}

TEST_F(DirCacheTest, RecursiveListingSeesSubdirectoriesPlainListingDoesNot) {
  MakeDir("pub/sub/deeper");
  // The recursive listing watches pub and everything below it; the plain listing watches pub
  // alone.
  ASSERT_FALSE(Use("T:\\pub\\*.*", "-lR"));
  ASSERT_FALSE(Use("T:\\pub\\*.*", "-l"));
  PutFile("pub/sub/deeper/new");
  WaitForInvalidations(1);
  EXPECT_FALSE(Use("T:\\pub\\*.*", "-lR"));
  EXPECT_TRUE(Use("T:\\pub\\*.*", "-l"));
  // Exactly one invalidation: only the recursive entry covered pub\sub\deeper.
  EXPECT_EQ(cache_.invalidations(), 1u);
}

TEST_F(DirCacheTest, DirectoryNamedWithoutWildcardsIsWatchedToo) {
  MakeDir("pub/sub");
  // A mask naming a directory lists its contents, which are empty here; the entry is still tied to
  // that directory.
  EXPECT_TRUE(ListThroughCache("-1", "sub").empty());
  PutFile("pub/sub/new");
  WaitForInvalidations(1);
  EXPECT_EQ(ListThroughCache("-1", "sub"), std::vector<std::string>{"new"});
}

TEST_F(DirCacheTest, DriveRootListingWatchesTheRoot) {
  ASSERT_FALSE(Use("T:\\*.*"));
  PutFile("top");
  WaitForInvalidations(1);
  // The file is written directly under the drive root.
  EXPECT_FALSE(Use("T:\\*.*"));
}

// The server's own change drops what it makes stale at once, without the
// watcher: the changed path's directory, the path listed by name, and
// recursive listings above it; nothing else.
TEST_F(DirCacheTest, InvalidateDropsTheListingsAChangedPathTouches) {
  struct Listing {
    std::string_view path, options;
    bool stale;
  };
  const Listing listings[] = {
      {"T:\\pub\\sub\\*.*", "-la", true},  // the changed file's directory
      {"T:\\pub\\sub", "-la", true},       // that directory named
      {"T:\\*.*", "-laR", true},           // a recursive listing above it
      {"T:\\pub\\*.*", "-lR", true},
      {"T:\\pub\\*.*", "-la", false},  // a plain listing above it
      {"T:\\*.*", "-la", false},
      {"T:\\other\\*.*", "-la", false},
      {"T:\\pub\\subway\\*.*", "-la", false},
  };
  // Fills every entry first; the second loop then proves each one is a hit, so any later miss
  // comes from Invalidate alone.
  for (const Listing& l : listings) Use(l.path, l.options);
  for (const Listing& l : listings) ASSERT_TRUE(Use(l.path, l.options)) << l.path;
  cache_.Invalidate("t:\\PUB\\Sub\\new.txt");  // any letter case names the same place
  // "subway" stays cached, so "sub" only matches a whole path component, not any name that starts
  // with it.
  for (const Listing& l : listings)
    EXPECT_EQ(Use(l.path, l.options), !l.stale) << l.path << " " << l.options;
}

TEST_F(DirCacheTest, CapacityOneReadsTheFirstDirectoryTwice) {
  cache_.Configure(1, 600);
  // With room for one entry, b evicts a, a then evicts b, and only the fourth use finds its entry.
  EXPECT_FALSE(Use("T:\\a\\*.*"));
  EXPECT_FALSE(Use("T:\\b\\*.*"));
  EXPECT_FALSE(Use("T:\\a\\*.*"));
  EXPECT_TRUE(Use("T:\\a\\*.*"));
}

TEST_F(DirCacheTest, LeastRecentlyUsedEntryIsTheVictim) {
  cache_.Configure(2, 600);
  ASSERT_FALSE(Use("T:\\a\\*.*"));
  // Advancing the clock between uses gives every use a distinct time.
  clock_.AdvanceMs(1000);
  ASSERT_FALSE(Use("T:\\b\\*.*"));
  clock_.AdvanceMs(1000);
  ASSERT_TRUE(Use("T:\\a\\*.*"));  // a is now the more recent
  clock_.AdvanceMs(1000);
  ASSERT_FALSE(Use("T:\\c\\*.*"));  // evicts b
  EXPECT_TRUE(Use("T:\\a\\*.*"));
  EXPECT_TRUE(Use("T:\\c\\*.*"));
  EXPECT_FALSE(Use("T:\\b\\*.*"));
}

TEST_F(DirCacheTest, HitsDoNotExtendTheAge) {
  cache_.Configure(25, 600);
  ASSERT_FALSE(Use("T:\\pub\\*.*"));
  // Hits at minutes one to nine leave the entry's time of filling unchanged; at minute ten the
  // total is 600000 ms, the full 600-second age.
  for (int minute = 1; minute < 10; ++minute) {
    clock_.AdvanceMs(60000);
    EXPECT_TRUE(Use("T:\\pub\\*.*")) << minute;
  }
  clock_.AdvanceMs(60000);
  EXPECT_FALSE(Use("T:\\pub\\*.*"));
}

TEST_F(DirCacheTest, DisabledCacheHoldsOneEntryForFiveSeconds) {
  // Configure(1, 5) means one entry aged five seconds: 4999 ms hits and 5000 ms misses.
  cache_.Configure(1, 5);
  ASSERT_FALSE(Use("T:\\pub\\*.*"));
  clock_.AdvanceMs(4999);
  EXPECT_TRUE(Use("T:\\pub\\*.*"));
  clock_.AdvanceMs(1);
  EXPECT_FALSE(Use("T:\\pub\\*.*"));
}

TEST_F(DirCacheTest, UnwatchableEntryLivesTenSeconds) {
  // T:\nowhere does not exist, so it cannot be watched and gets kUnwatchedSeconds instead of the
  // configured age.
  ASSERT_FALSE(Use("T:\\nowhere\\*.*"));
  clock_.AdvanceMs(9999);
  EXPECT_TRUE(Use("T:\\nowhere\\*.*"));
  clock_.AdvanceMs(1);
  EXPECT_FALSE(Use("T:\\nowhere\\*.*"));
}

// While no descriptor is free the watcher cannot start; the cache still
// works, with every entry living 10 seconds.
TEST_F(DirCacheTest, WithoutWatcherEntriesLiveTenSeconds) {
  rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest free descriptor number. Setting the soft limit to that number makes
  // every new descriptor fail, so the watcher cannot start.
  const int lowest_free = ::dup(0);
  ASSERT_GE(lowest_free, 0);
  ::close(lowest_free);
  rlimit none = saved;
  none.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  { DirCacheHandle first(&cache_); }  // brings the cache into being
  // The limit is restored at once, so only that first start attempt sees it; later file work in
  // the test is unaffected.
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

  EXPECT_FALSE(cache_.watcher_running());
  // While no watcher runs, every entry gets kUnwatchedSeconds whatever age was configured.
  EXPECT_EQ(cache_.max_age_seconds(), DirCache::kUnwatchedSeconds);
  ASSERT_FALSE(Use("T:\\pub\\*.*"));
  clock_.AdvanceMs(9999);
  EXPECT_TRUE(Use("T:\\pub\\*.*"));
  clock_.AdvanceMs(1);
  EXPECT_FALSE(Use("T:\\pub\\*.*"));
  cache_.Configure(25, 600);
  EXPECT_EQ(cache_.max_age_seconds(), 600) << "a new configuration tries again";
  // The watcher is checked only after a new handle exists, as it was a handle that made the first
  // attempt.
  DirCacheHandle again(&cache_);
  EXPECT_TRUE(cache_.watcher_running());
}

TEST_F(DirCacheTest, ConfigureClampsAndRebuilds) {
  struct Case {
    int32_t entries, seconds, want_entries, want_seconds;
  };
  // The clamps read off these cases: entries stay within 1 to 500 and seconds within 1 to 86400;
  // values already in range pass unchanged.
  const Case cases[] = {{0, 0, 1, 1}, {1000, 100000, 500, 86400}, {150, 600, 150, 600}};
  for (const Case& c : cases) {
    cache_.Configure(c.entries, c.seconds);
    EXPECT_EQ(cache_.capacity(), c.want_entries);
    EXPECT_EQ(cache_.max_age_seconds(), c.want_seconds);
  }
  ASSERT_FALSE(Use("T:\\pub\\*.*"));
  cache_.Configure(25, 600);
  EXPECT_FALSE(Use("T:\\pub\\*.*")) << "configuring empties the cache";
  // Reconfiguring also leaves the watcher running.
  EXPECT_TRUE(cache_.watcher_running());
}

TEST_F(DirCacheTest, FlushEmptiesEntriesButNotTheLinesAHandleHolds) {
  DirCacheHandle reader(&cache_);
  ASSERT_FALSE(Use("T:\\pub\\*.*", "-la", "carol", kHome, "one\ntwo\n"));
  // reader takes the hit before the flush; the refill with "three" then stores a new entry under
  // the same key.
  ASSERT_TRUE(DirCacheLookup(&reader, "carol", kHome, "T:\\pub\\*.*", "-la"));
  cache_.Flush();
  EXPECT_FALSE(Use("T:\\pub\\*.*", "-la", "carol", kHome, "three\n"));
  // The reader still yields the lines it took at lookup, not the refill.
  EXPECT_EQ(ReadAll(&reader), (std::vector<std::string>{"one", "two"}));
}

TEST_F(DirCacheTest, AppendSplitsAtLineFeedsAndCloseKeepsThePartialLine) {
  DirCacheHandle handle(&cache_);
  ASSERT_FALSE(DirCacheLookup(&handle, "carol", kHome, "T:\\pub\\*.*", "-1"));
  EXPECT_TRUE(handle.filling());
  // Text is split only at line feeds, even across calls: "tw" and "o" join into "two", and "\n\n"
  // yields an empty line.
  DirCacheAppend(&handle, "one\ntw");
  DirCacheAppend(&handle, "o\n\nthree");
  // Closing turns the unterminated "three" into a last line.
  DirCacheClose(&handle);
  EXPECT_FALSE(handle.filling());
  // A closed handle is neither filling nor reading until the first line is asked for.
  EXPECT_FALSE(handle.reading());
  char buffer[4];
  // Four bytes hold "one" plus its terminator.
  ASSERT_TRUE(DirCacheNextLine(&handle, buffer, sizeof buffer));
  EXPECT_TRUE(handle.reading());
  EXPECT_STREQ(buffer, "one");
  EXPECT_EQ(ReadAll(&handle), (std::vector<std::string>{"two", "", "three"}));

  DirCacheHandle again(&cache_);
  ASSERT_TRUE(DirCacheLookup(&again, "carol", kHome, "T:\\pub\\*.*", "-1"));
  std::string skip;
  ASSERT_TRUE(DirCacheNextLine(&again, &skip));
  ASSERT_TRUE(DirCacheNextLine(&again, &skip));
  ASSERT_TRUE(DirCacheNextLine(&again, &skip));
  // "three" does not fit, so it is cut to three characters plus the terminator. The next call
  // reports the end instead of returning the rest.
  ASSERT_TRUE(DirCacheNextLine(&again, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "thr");
  EXPECT_FALSE(DirCacheNextLine(&again, buffer, sizeof buffer));
}

TEST_F(DirCacheTest, HandleLeftFillingIsClosedAndWatched) {
  {
    DirCacheHandle handle(&cache_);
    ASSERT_FALSE(DirCacheLookup(&handle, "carol", kHome, "T:\\pub\\*.*", "-la"));
    DirCacheAppend(&handle, "partial");
  }
  DirCacheHandle reader(&cache_);
  ASSERT_TRUE(DirCacheLookup(&reader, "carol", kHome, "T:\\pub\\*.*", "-la"));
  EXPECT_EQ(ReadAll(&reader), std::vector<std::string>{"partial"});
  PutFile("pub/new");
  WaitForInvalidations(1);
  EXPECT_FALSE(Use("T:\\pub\\*.*"));
}

}  // namespace
}  // namespace tovrik
