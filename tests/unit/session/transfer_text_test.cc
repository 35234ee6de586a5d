#include "session/transfer_text.h"

#include <gtest/gtest.h>

#include "log/string_table.h"
#include "session/recent_uploads.h"
#include "socket/ws_status.h"

namespace tovrik {
namespace {

struct RateCase {
  int64_t bytes;
  int64_t elapsed_ms;
  const char* reason;
  const char* expected;
};

TEST(TransferRateText, PicksTheFormatByRate) {
  const RateCase cases[] = {
      // 3 MiB in 10 s: about 314258 bytes/s, shown as 307 Kb/sec.
      {3145728, 10000, "", " (307 Kb/sec - 3145728 bytes)"},
      {5000, 10000, "", " (500 bytes/sec - 5000 bytes)"},
      {200000, 10000, "", " (19.5 Kb/sec - 200000 bytes)"},
      {20000, 10000, ", client aborted transfer",
       " (1.95 Kb/sec - 20000 bytes, client aborted transfer)"},
      {0, 0, "", " (0 bytes/sec - 0 bytes)"},
  };
  for (const RateCase& c : cases)
    EXPECT_EQ(c.expected, TransferRateText(c.bytes, c.elapsed_ms, c.reason)) << c.bytes;
}

TEST(TransferFailure, FirstMatchingConditionWins) {
  struct Case {
    TransferFailureFacts facts;
    int text_id;
    int sub_code;
  } cases[] = {
      {{true, true, false, false, false, false, WS_OK}, 2069, 5},
      {{false, true, false, true, false, false, WS_OK}, 2045, 1},
      {{false, false, true, false, false, false, WS_OK}, 2054, 2},
      {{false, false, false, true, false, false, WS_OK}, 2050, 3},
      {{false, false, false, false, true, true, WS_OK}, 2061, 7},
      {{false, false, false, false, false, true, WS_Reset}, 2027, 5},
      {{false, false, false, false, false, false, WS_SoftClose}, 2028, 7},
      {{false, false, false, false, false, false, WS_NotCon}, 2028, 7},
      {{false, false, false, false, false, false, WS_Timeout}, 2029, 4},
      {{false, false, false, false, false, false, WS_Error}, 2030, 6},
  };
  for (const Case& c : cases) {
    TransferFailure f = ChooseTransferFailure(c.facts);
    EXPECT_EQ(c.text_id, f.text_id);
    EXPECT_EQ(c.sub_code, f.sub_code);
  }
  EXPECT_STREQ(", packet timed out", LoadString(2029));
}

TEST(ClientNetworkText, CutsByAddressClass) {
  EXPECT_EQ("10", ClientNetworkText("10.1.2.3"));
  EXPECT_EQ("172.16", ClientNetworkText("172.16.5.4"));
  EXPECT_EQ("192.168.1", ClientNetworkText("192.168.1.9"));
  EXPECT_EQ("127", ClientNetworkText("127.0.0.1"));
  EXPECT_EQ("abc", ClientNetworkText("abc"));
}

TEST(RecentUploads, SweepKeepsTwelveHours) {
  RecentUploads& r = RecentUploads::Get();
  r.Add("10", "C:\\x", 1000);
  r.Add("10", "C:\\y", 1000 + RecentUploads::kKeepSeconds);
  EXPECT_TRUE(r.Contains("10", "C:\\x"));
  EXPECT_FALSE(r.Contains("10", "c:\\x"));  // exact comparison
  r.Sweep(1000 + RecentUploads::kKeepSeconds);
  EXPECT_FALSE(r.Contains("10", "C:\\x"));
  EXPECT_TRUE(r.Contains("10", "C:\\y"));
}

}  // namespace
}  // namespace tovrik
