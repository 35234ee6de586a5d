#include "console/throughput_history.h"

#include <gtest/gtest.h>

namespace tovrik {
namespace {

TEST(ThroughputHistoryTest, KeepsTenMinutesOfSamples) {
  ThroughputHistory history;
  history.Add(0, {1000, 10, 1});
  history.Add(ThroughputHistory::kWindowMs, {2000, 20, 2});
  ASSERT_EQ(2u, history.samples().size());  // exactly ten minutes old still counts
  history.Add(ThroughputHistory::kWindowMs + 1, {3000, 30, 3});
  ASSERT_EQ(2u, history.samples().size());
  EXPECT_EQ((ThroughputSample{2000, 20, 2}), history.samples().front());
  EXPECT_EQ((ThroughputSample{3000, 30, 3}), history.samples().back());
}

TEST(ThroughputHistoryTest, KeepsAtMostSixHundredSamples) {
  ThroughputHistory history;
  // Faster than one a second: the count, not the age, limits them.
  for (int i = 0; i < 700; ++i) history.Add(i * 100, {i, i, 0});
  ASSERT_EQ(ThroughputHistory::kMaxSamples, history.samples().size());
  EXPECT_EQ(100, history.samples().front().unix_ms);
  EXPECT_EQ(699, history.samples().back().unix_ms);
}

}  // namespace
}  // namespace tovrik
