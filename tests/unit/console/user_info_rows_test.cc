// The row texts of the user information window: each transfer state's text
// from a record, and the text of a real, speed-limited download after its
// first second's bytes (the driven clock stands still meanwhile).
#include "console/user_info_rows.h"

#include <gtest/gtest.h>

#include "session/session_harness.h"

namespace tovrik {
namespace {

// Fixes every field except the activity, byte count and file size, so each case differs only in
// its transfer text.
SessionRowRecord Record(TransferActivity activity, int64_t bytes, int64_t size) {
  SessionRowRecord r;
  r.number = 7;
  r.found = true;
  r.hour = 9;
  r.minute = 5;
  r.second = 3;
  r.user_name = "ALICE";
  r.client_address = "127.0.0.1";
  r.activity = activity;
  r.bytes = bytes;
  r.file_size = size;
  r.path = "/pub";
  return r;
}

// The percent is bytes * 100 / size in two digits: 450 of 1000 gives 45 and 50 gives "05". A count
// of 5 gives 0, which drops the percent, as a size of 0 does.
TEST(UserInfoRowsTest, TransferTextFollowsTheState) {
  using A = TransferActivity;
  struct Case {
    A activity;
    int64_t bytes, size;
    const char* text;
  } cases[] = {
      {A::kSending, 450, 1000, "Snd 45%: 450\t/pub"},
      {A::kSending, 50, 1000, "Snd 05%: 50\t/pub"},
      {A::kSending, 5, 1000, "Snd: 5\t/pub"},   // below 1%: no percent
      {A::kSending, 300, 0, "Snd: 300\t/pub"},  // size unknown
      {A::kReceiving, 300, 0, "Rcv: 300\t/pub"},
      {A::kListing, 120, 0, "Dir: 120\t/pub"},
      {A::kConnectingSend, 0, 1000, "Snd. Connecting\t/pub"},
      {A::kConnectingReceive, 0, 0, "Rcv. Connecting\t/pub"},
      {A::kConnectingList, 0, 0, "Dir. Connecting\t/pub"},
      {A::kNone, 0, 0, "None"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, TransferText(Record(c.activity, c.bytes, c.size)));
  // The full row joins the number, the time with zero-padded minutes and seconds, the user, the
  // address and the transfer text with tabs.
  EXPECT_EQ("7\t9:05:03\tALICE\t127.0.0.1\tNone", SessionRowText(Record(A::kNone, 0, 0)));
}

class UserInfoRowsComponentTest : public testing::SessionHarness {};

TEST_F(UserInfoRowsComponentTest, SpeedLimitedDownloadShowsItsShare) {
  // alice may send 450 bytes per second, so while the clock stands still only the first 450 bytes
  // of the 1000-byte file can go.
  StartServer({{"USER=alice", {{"SpeedLimit", "450"}}}});
  testing::ControlClient c = Connect();
  ASSERT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
  uint32_t number = SessionRegistry::Get().SessionNumbers(10).back();
  WriteFile("alice/thousand.bin", std::string(1000, 't'));
  int data = OpenPassive(c);
  EXPECT_EQ("150 ", Command(c, "RETR thousand.bin").substr(0, 4));
  SessionRowRecord row;
  row.number = number;
  // Polls this session's row until at least 450 bytes have gone. The expectation below then shows
  // that exactly 450 were counted.
  ASSERT_TRUE(Until([&] {
    QuerySessions(kQuerySessionRow, &row);
    return row.bytes >= 450;
  }));
  std::string text = SessionRowText(row);
  // The text is compared from the user name on, leaving out the session number and the start time.
  EXPECT_EQ("\tALICE\t127.0.0.1\tSnd 45%: 450\t/", text.substr(text.find("\tALICE")));
  // Moving the driven clock on lets the remaining 550 bytes through, so the whole file arrives.
  AdvanceSeconds(3);
  EXPECT_EQ(std::string(1000, 't'), ReadData(data));
}

}  // namespace
}  // namespace tovrik
