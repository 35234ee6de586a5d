// The hub's events on the driven clock: what a stream receives, when, and
// how the log window's text reaches the page exactly once.

#include "console/console_hub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "config/config_test_util.h"
#include "log/log_message.h"
#include "log/rftps_logger.h"
#include "platform/clock.h"
#include "server/server_state.h"

namespace tovrik {
namespace {

using std::chrono::milliseconds;

class ConsoleHubTest : public ::testing::Test {
 protected:
  ConsoleHubTest() {
    testing::WriteText(config, "[GLOBAL]\n");
    logger.LoadLogSettings(IniFile::ForPath(config));
    window.SetLogger(&logger);
    SetLogSink([this](int type, const std::string& text) { logger.LogMessage(type, text); });
  }
  ~ConsoleHubTest() override {
    SetLogSink(nullptr);
    hub.Close();
    window.SetLogger(nullptr);
  }

  // A started stream, its state taken.
  EventStreams::StreamId StartStream() {
    EventStreams::StreamId id = *streams.Open("csrf");
    ConsoleRequest start;
    start.kind = ConsoleRequest::Kind::kStartStream;
    start.stream = id;
    EXPECT_EQ(200, hub.Handle(start).status);
    return id;
  }
  std::string Take(EventStreams::StreamId id) { return streams.Take(id, milliseconds(0)).text; }
  void Advance(int64_t ms) {
    clock.AdvanceMs(ms);
    loop.RunUntilIdle();
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  testing::TempDir tmp;
  const std::string config = tmp.File("TOVRIK.INI");
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  RFTPSWindow window{loop};
  RFTPSLogger logger{RFTPSLogger::Options{false}};
  EventStreams streams;
  ConsoleHub hub{window, streams, {}};
};

TEST_F(ConsoleHubTest, StatusChangesAreCoalescedToOneEventPerQuarterSecond) {
  EventStreams::StreamId id = StartStream();
  ASSERT_EQ(0u, Take(id).find("event: state\n"));
  for (int sessions = 1; sessions <= 5; ++sessions) {
    SendStatusUpdate(loop, window.handle(), {StatusUpdate::kSessions, sessions, 0});
  }
  Advance(ConsoleHub::kFlushDelayMs - 1);
  EXPECT_EQ("", Take(id));
  Advance(1);
  std::string events = Take(id);
  EXPECT_EQ(1u, Count(events, "event: status\n"));
  EXPECT_NE(std::string::npos, events.find("\"users\":\"5 (0) of 0 Users\""));
  Advance(ConsoleHub::kFlushDelayMs);
  EXPECT_EQ("", Take(id));  // nothing changed since
}

TEST_F(ConsoleHubTest, EveryThroughputUpdateSendsAStatusForTheChart) {
  EventStreams::StreamId id = StartStream();
  Take(id);
  for (int second = 0; second < 3; ++second) {
    // The same value each time: the pane does not change, the chart moves on.
    SendStatusUpdate(loop, window.handle(), {StatusUpdate::kThroughput, 2048, 0});
    Advance(1000);
    EXPECT_EQ(1u, Count(Take(id), "event: status\n")) << second;
  }
  EXPECT_EQ(3u, window.history().samples().size());
}

TEST_F(ConsoleHubTest, LogLinesReachTheStreamOnce) {
  LogMessage(LOG_SYSTEM, "before the stream");
  EventStreams::StreamId id = StartStream();
  std::string state = Take(id);
  EXPECT_NE(std::string::npos, state.find("before the stream"));
  LogMessage(LOG_SYSTEM, "first");
  LogMessage(LOG_SYSTEM, "second");
  Advance(ConsoleHub::kFlushDelayMs);
  std::string events = Take(id);
  ASSERT_EQ(1u, Count(events, "event: log\n")) << events;
  EXPECT_EQ(std::string::npos, events.find("before the stream"));
  EXPECT_NE(std::string::npos, events.find("first\\r\\n"));
  EXPECT_NE(std::string::npos, events.find("second\\r\\n\",\"trimmed\":false}"));
}

TEST_F(ConsoleHubTest, ATrimmedLogSaysSoAndALostOneSendsTheState) {
  EventStreams::StreamId id = StartStream();
  Take(id);
  const std::string line(1000, 'x');
  // Fill the window until the next line makes it drop its oldest lines.
  while (logger.screen().text().size() + line.size() + 60 < ScreenLog::kCapacity) {
    LogMessage(LOG_PLAIN, line);
  }
  Advance(ConsoleHub::kFlushDelayMs);
  EXPECT_NE(std::string::npos, Take(id).find("\"trimmed\":false"));
  LogMessage(LOG_PLAIN, line);
  Advance(ConsoleHub::kFlushDelayMs);
  EXPECT_NE(std::string::npos, Take(id).find("\"trimmed\":true"));
  // More than the window holds between two flushes: the page needs it all.
  for (int i = 0; i < 20; ++i) LogMessage(LOG_PLAIN, line);
  Advance(ConsoleHub::kFlushDelayMs);
  std::string events = Take(id);
  EXPECT_EQ(std::string::npos, events.find("event: log\n"));
  EXPECT_EQ(0u, events.find("event: state\n"));
}

TEST_F(ConsoleHubTest, NothingIsPreparedWithoutAStream) {
  SendStatusUpdate(loop, window.handle(), {StatusUpdate::kSessions, 1, 0});
  LogMessage(LOG_SYSTEM, "nobody watches");
  Advance(ConsoleHub::kFlushDelayMs);
  EventStreams::StreamId id = StartStream();
  std::string events = Take(id);
  EXPECT_EQ(1u, Count(events, "event: "));  // the state, holding both
  EXPECT_NE(std::string::npos, events.find("nobody watches"));
}

TEST_F(ConsoleHubTest, ClosingEndsTheStreamsWithTheExitEvent) {
  EventStreams::StreamId id = StartStream();
  Take(id);
  hub.Close();
  EventStreams::Batch last = streams.Take(id, milliseconds(0));
  EXPECT_EQ("event: exit\ndata: {\"ending\":true}\n\n", last.text);
  EXPECT_TRUE(last.ended);
  // The hub's window is gone: a call from another thread is not answered.
  EXPECT_FALSE(loop.IsWindow(hub.handle()));
}

}  // namespace
}  // namespace tovrik
