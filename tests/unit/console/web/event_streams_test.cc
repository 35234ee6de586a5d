#include "console/web/event_streams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tovrik {
namespace {

using std::chrono::milliseconds;

TEST(EventStreamsTest, FormatsOneEventPerBlock) {
  EXPECT_EQ("event: log\ndata: {\"append\":\"x\"}\n\n", FormatSseEvent("log", R"({"append":"x"})"));
}

TEST(EventStreamsTest, AtMostSixteenStreamsAreOpen) {
  EventStreams streams;
  std::vector<EventStreams::StreamId> ids;
  for (size_t i = 0; i < EventStreams::kMaxStreams; ++i) ids.push_back(*streams.Open("c"));
  EXPECT_FALSE(streams.Open("c"));
  streams.Release(ids[3]);
  EXPECT_TRUE(streams.Open("c"));
}

TEST(EventStreamsTest, AStreamGetsEventsOnlyAfterItsFirstOne) {
  EventStreams streams;
  EventStreams::StreamId id = *streams.Open("csrf-1");
  EXPECT_EQ(0u, streams.started_count());
  streams.Publish("event: log\ndata: {}\n\n");  // before the state was taken: not for it
  ASSERT_TRUE(streams.Start(id, "STATE"));
  streams.Publish("LOG");
  EventStreams::Batch batch = streams.Take(id, milliseconds(0));
  EXPECT_EQ("STATELOG", batch.text);
  EXPECT_FALSE(batch.ended);
  EXPECT_EQ("", streams.Take(id, milliseconds(0)).text);  // a time-out: nothing
  EXPECT_EQ("csrf-1", streams.CsrfOf(id));
}

TEST(EventStreamsTest, ASlowStreamLosesItsQueueAndAwaitsAFreshState) {
  EventStreams streams;
  EventStreams::StreamId slow = *streams.Open("slow");
  ASSERT_TRUE(streams.Start(slow, ""));
  const std::string event(1000, 'x');
  for (size_t sent = 0; sent <= EventStreams::kMaxQueuedBytes; sent += event.size()) {
    streams.Publish(event);
  }
  ASSERT_EQ(1u, streams.Overflowed().size());
  EXPECT_EQ("slow", streams.Overflowed()[0].second);
  streams.Publish("more");  // not queued while it waits for its state
  EXPECT_EQ("", streams.Take(slow, milliseconds(0)).text);
  ASSERT_TRUE(streams.Start(slow, "FRESH"));
  EXPECT_TRUE(streams.Overflowed().empty());
  EXPECT_EQ("FRESH", streams.Take(slow, milliseconds(0)).text);
}

TEST(EventStreamsTest, EndingSendsTheLastEventAndRefusesNewStreams) {
  EventStreams streams;
  EventStreams::StreamId a = *streams.Open("a");
  ASSERT_TRUE(streams.Start(a, "STATE"));
  streams.EndAll("EXIT");
  EventStreams::Batch batch = streams.Take(a, milliseconds(0));
  EXPECT_EQ("STATEEXIT", batch.text);
  EXPECT_TRUE(batch.ended);
  EXPECT_FALSE(streams.Open("b"));
  EXPECT_FALSE(streams.WaitUntilAllReleased(milliseconds(0)));
  streams.Release(a);
  EXPECT_TRUE(streams.WaitUntilAllReleased(milliseconds(0)));
  EXPECT_TRUE(streams.Take(a, milliseconds(0)).ended);  // a released stream is over
}

}  // namespace
}  // namespace tovrik
