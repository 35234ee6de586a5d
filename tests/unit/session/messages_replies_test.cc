// Message files as reply lines (login and directory-change messages) read
// from real files on drive T:, event hook reply texts, and the line rules of
// the message file reader.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "paths/path_context.h"
#include "platform/clock.h"
#include "platform/files/temp_drive.h"
#include "session/messages/message_file_reader.h"
#include "session/messages/message_replies.h"
#include "session/messages_test_support.h"

namespace tovrik {
namespace {

using Lines = std::vector<std::string>;
using testing::FixedSource;

class MessageFileRepliesTest : public platform::TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    MakeDir("ftp/pub");
    platform::SetProcessClock(&clock_);
    paths_.home_dir = "T:\\ftp";
    paths_.current_dir = "T:\\ftp\\pub";
  }
  void TearDown() override {
    platform::SetProcessClock(nullptr);
    TempDrive::TearDown();
  }

  std::optional<Lines> Replies(std::string_view name, int code) {
    return MessageFileReplyLines(name, paths_, code, source_);
  }

  testing::ZoneGuard zone_{testing::kMessagesZone};
  platform::ManualClock clock_{testing::kMessagesNow};
  PathContext paths_;
  FixedSource source_;
};

TEST_F(MessageFileRepliesTest, EachLineCarriesTheCodeAndIsExpanded) {
  MakeFile("ftp/pub/.message", "You are in %dir\r\nIt is %time\n\nBye\n");
  const Lines expected = {"250-You are in /pub", "250-It is 02:14:00", "250-", "250-Bye"};
  EXPECT_EQ(Replies(".message", 250), expected);
}

TEST_F(MessageFileRepliesTest, RelativeNamesAreTakenInTheCurrentDirectory) {
  MakeFile("ftp/welcome.txt", "home\n");
  MakeFile("ftp/pub/welcome.txt", "pub\n");
  EXPECT_EQ(Replies("welcome.txt", 230), Lines{"230-pub"});
  EXPECT_EQ(Replies("T:\\ftp\\welcome.txt", 230), Lines{"230-home"});
  EXPECT_EQ(Replies("..\\welcome.txt", 230), Lines{"230-home"});
  // The configuration may name it in POSIX form, which means drive C:.
  EXPECT_EQ(Replies(Host("ftp/welcome.txt"), 230), Lines{"230-home"});
}

TEST_F(MessageFileRepliesTest, NothingWithoutAFileButAnEmptyFileCounts) {
  MakeFile("ftp/pub/empty.txt", "");
  EXPECT_EQ(Replies("", 250), std::nullopt);
  EXPECT_EQ(Replies("missing.txt", 250), std::nullopt);
  EXPECT_EQ(Replies("T:\\ftp", 250), std::nullopt);  // a directory
  // Sent, though there was nothing in it: the caller must not try another.
  EXPECT_EQ(Replies("empty.txt", 250), Lines{});
}

TEST_F(MessageFileRepliesTest, LinesAreCutAt159Characters) {
  MakeFile("ftp/pub/long.txt", std::string(200, 'x') + "\nshort\n");
  EXPECT_EQ(Replies("long.txt", 230), (Lines{"230-" + std::string(159, 'x'), "230-short"}));
}

// An operator's text is data: printf conversions in it reach the client as
// written instead of reading arguments that were never passed.
TEST_F(MessageFileRepliesTest, ConversionsInAFileAreSentAsWritten) {
  MakeFile("ftp/pub/fmt.txt", "%s%s%s %n %x %d%%\n");
  EXPECT_EQ(Replies("fmt.txt", 250), Lines{"250-%s%s%s %n %x %d%%"});
}

TEST(HookTextRepliesTest, TextIsSplitAtLineFeeds) {
  testing::ZoneGuard zone(testing::kMessagesZone);
  platform::ManualClock clock(testing::kMessagesNow);
  platform::SetProcessClock(&clock);
  FixedSource source;
  struct Case {
    const char* text;
    Lines replies;
  };
  const Case cases[] = {
      {"550 Refused by %name", {"550 Refused by BOB"}},
      {"550-first\n550 second", {"550-first", "550 second"}},
      {"550 only\n", {"550 only"}},
      {"550-a\n\n550 b\n", {"550-a", "", "550 b"}},
      {"550-crlf\r\n550 end", {"550-crlf", "550 end"}},
      {"\n", {""}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextReplyLines(c.text, source), c.replies) << c.text;
  platform::SetProcessClock(nullptr);
}

TEST(MessageLinesTest, LinesLoseTheirEndsAndAreCut) {
  struct Case {
    const char* text;
    Lines lines;
  };
  const Case cases[] = {
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},  // no line feed after the last line
      {"\n\nx\n", {"", "", "x"}},
      {"", {}},
      {"abcdefgh\nabc\n", {"abcde", "abc"}},  // the rest of a cut line is dropped
      {"abcde\r\n", {"abcde"}},               // the carriage return does not count
  };
  for (const Case& c : cases) EXPECT_EQ(SplitMessageLines(c.text, 5), c.lines) << c.text;
}

}  // namespace
}  // namespace tovrik
