/*
 * Tests the transfer log helpers through fixed input and output tables. Rate text, failure choice
 * and client network trimming are pure functions, each checked case by case. The recent uploads
 * check goes through the shared instance returned by RecentUploads::Get, so the entries it adds
 * persist beyond this test.
 */
#include "session/transfer_text.h"

#include <gtest/gtest.h>

#include "log/string_table.h"
#include "log/text_ids.h"
#include "session/recent_uploads.h"
#include "socket/ws_status.h"
#include "tovrik/hook_event.h"

namespace tovrik {
namespace {

// One rate row: the byte count, the elapsed milliseconds, a suffix placed after the byte count
// inside the parentheses, and the full expected text.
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
  // Rates under 1024 bytes/sec stay in bytes; larger ones become Kb with three digits, for example
  // 200000 bytes over 10 s is 20000/1024 = 19.53, shown as 19.5. Zero elapsed time yields 0
  // bytes/sec.
  for (const RateCase& c : cases)
    EXPECT_EQ(c.expected, TransferRateText(c.bytes, c.elapsed_ms, c.reason)) << c.bytes;
}

// Rows with several flags set show precedence: the first flag beats the second, and the second
// beats the fourth.
TEST(TransferFailure, FirstMatchingConditionWins) {
  struct Case {
    TransferFailureFacts facts;
    int text_id;
    int sub_code;
  } cases[] = {
      {{true, true, false, false, false, false, WS_OK},
       kLogFailKilledByServer,
       TOVRIK_HOOK_FAILED_ABORTED},
      {{false, true, false, true, false, false, WS_OK},
       kLogFailDiskFull,
       TOVRIK_HOOK_FAILED_DISK_FULL},
      {{false, false, true, false, false, false, WS_OK},
       kLogFailReadError,
       TOVRIK_HOOK_FAILED_READ_ERROR},
      {{false, false, false, true, false, false, WS_OK}, kLogFailQuota, TOVRIK_HOOK_FAILED_QUOTA},
      {{false, false, false, false, true, true, WS_OK},
       kLogFailDataNotOpened,
       TOVRIK_HOOK_FAILED_CONNECTION},
      {{false, false, false, false, false, true, WS_Reset},
       kLogFailClientAborted,
       TOVRIK_HOOK_FAILED_ABORTED},
      {{false, false, false, false, false, false, WS_SoftClose},
       kLogFailClientClosedData,
       TOVRIK_HOOK_FAILED_CONNECTION},
      {{false, false, false, false, false, false, WS_NotCon},
       kLogFailClientClosedData,
       TOVRIK_HOOK_FAILED_CONNECTION},
      {{false, false, false, false, false, false, WS_Timeout},
       kLogFailPacketTimedOut,
       TOVRIK_HOOK_FAILED_TIMED_OUT},
      {{false, false, false, false, false, false, WS_Error},
       kLogFailReasonUnknown,
       TOVRIK_HOOK_FAILED_OTHER},
  };
  // Each table row must yield both the log text id and the hook sub code.
  for (const Case& c : cases) {
    TransferFailure f = ChooseTransferFailure(c.facts);
    EXPECT_EQ(c.text_id, f.text_id);
    EXPECT_EQ(c.sub_code, f.sub_code);
  }
  EXPECT_STREQ(", packet timed out", LoadString(kLogFailPacketTimedOut));
}

// Keeps one, two or three leading octets depending on the first octet's range; input that is not
// an address comes back unchanged.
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
  // An entry whose age equals kKeepSeconds is removed, while one added at the sweep time survives.
  r.Sweep(1000 + RecentUploads::kKeepSeconds);
  EXPECT_FALSE(r.Contains("10", "C:\\x"));
  EXPECT_TRUE(r.Contains("10", "C:\\y"));
}

}  // namespace
}  // namespace tovrik
