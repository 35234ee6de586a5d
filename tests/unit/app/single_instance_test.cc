/*
 * Tests ClaimInstance, which takes a lock tied to the configuration file so that one server runs
 * per file. A second claim fails while the first lock is held. Paths that reach the same file
 * through ".", a directory link or a file link share the lock, and a lock that cannot be made
 * leaves the instance running unprotected.
 */
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "config/config_test_util.h"

namespace tovrik {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(SingleInstanceTest, SecondClaimOfTheSameFileFailsUntilTheFirstIsReleased) {
  TempDir tmp;
  const std::string config = tmp.File("TOVRIK.INI");
  platform::InstanceLock first, second;

  EXPECT_EQ(InstanceClaim::kClaimed, ClaimInstance(config, &first));
  EXPECT_EQ(InstanceClaim::kAnotherRuns, ClaimInstance(config, &second));
  // A refused claim leaves the lock object holding nothing.
  EXPECT_FALSE(second.held());
  // Releasing lets the same file be claimed again through the second lock.
  first.Release();
  EXPECT_EQ(InstanceClaim::kClaimed, ClaimInstance(config, &second));
}

TEST(SingleInstanceTest, OtherSpellingsOfTheSameFileShareTheLock) {
  TempDir tmp;
  fs::create_directory(tmp.File("conf"));
  const std::string config = tmp.File("conf") + "/TOVRIK.INI";
  testing::WriteText(config, "");
  fs::create_directory_symlink(tmp.File("conf"), tmp.File("link"));
  fs::create_symlink(config, tmp.File("alias.ini"));
  platform::InstanceLock held;
  ASSERT_EQ(InstanceClaim::kClaimed, ClaimInstance(config, &held));

  for (const std::string& other : {tmp.File("conf") + "/./TOVRIK.INI",
                                   tmp.File("link") + "/TOVRIK.INI", tmp.File("alias.ini")}) {
    platform::InstanceLock lock;
    EXPECT_EQ(InstanceClaim::kAnotherRuns, ClaimInstance(other, &lock)) << other;
  }
  platform::InstanceLock unrelated;
  // A different file gets its own lock even while the first is held.
  EXPECT_EQ(InstanceClaim::kClaimed, ClaimInstance(tmp.File("OTHER.INI"), &unrelated));
}

TEST(SingleInstanceTest, LockInAMissingDirectoryLeavesTheInstanceUnprotected) {
  TempDir tmp;
  platform::InstanceLock lock;
  // No lock can be made in a directory that does not exist; the claim reports kUnprotected instead
  // of refusing to run.
  EXPECT_EQ(InstanceClaim::kUnprotected, ClaimInstance(tmp.File("missing") + "/TOVRIK.INI", &lock));
  EXPECT_FALSE(lock.held());
}

}  // namespace
}  // namespace tovrik
