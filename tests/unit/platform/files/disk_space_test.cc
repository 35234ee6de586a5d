#include "platform/files/disk_space.h"

#include <gtest/gtest.h>

#include "temp_drive.h"

namespace tovrik::platform {
namespace {

class DiskSpaceTest : public TempDrive {};

TEST_F(DiskSpaceTest, SaneSixtyFourBitFigures) {
  DiskSpace root, sub;
  ASSERT_EQ(GetDiskSpace("T:\\", &root), FileStatus::kOk);
  EXPECT_GT(root.total_bytes, 0u);
  EXPECT_LE(root.free_bytes, root.total_bytes);
  EXPECT_GT(root.cluster_bytes, 0u);
  EXPECT_EQ(root.total_bytes % root.cluster_bytes, 0u);
  // Same file system, same size, whichever path names it.
  MakeDir("Sub");
  ASSERT_EQ(GetDiskSpace("T:\\sub", &sub), FileStatus::kOk);
  EXPECT_EQ(sub.total_bytes, root.total_bytes);
  EXPECT_EQ(GetDiskSpace("T:\\missing", &sub), FileStatus::kNotFound);
  EXPECT_EQ(GetDiskSpace("Q:\\", &sub), FileStatus::kPathNotFound);
}

}  // namespace
}  // namespace tovrik::platform
