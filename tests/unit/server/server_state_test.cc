/*
 * Exercises the shared server state: the per-hour connection counts behind SessionsLast24Hours,
 * the SessionRegistry's counting, lookup and removal of sessions, and the status-bar fields pushed
 * from ServerCounters. Server() and SessionRegistry::Get() are process-wide, so each test resets
 * them before use and clears what it installed afterwards.
 */
#include "server/server_state.h"

#include <gtest/gtest.h>

#include <map>

#include "server/session_registry.h"

namespace tovrik {
namespace {

TEST(HourCounters, ClearTheHoursWithoutConnections) {
  ServerCounters& c = Server().counters;
  c = ServerCounters();
  CountConnectionHour(7);
  CountConnectionHour(7);
  c.hour_counts[8] = 5;  // left from a day before
  c.hour_counts[9] = 6;
  // Counting hour 10 after hour 7 clears hours 8 and 9 in between, and the 24-hour total is 2 + 1
  // = 3.
  CountConnectionHour(10);
  EXPECT_EQ(2u, c.hour_counts[7]);
  EXPECT_EQ(0u, c.hour_counts[8]);
  EXPECT_EQ(0u, c.hour_counts[9]);
  EXPECT_EQ(1u, c.hour_counts[10]);
  EXPECT_EQ(3u, SessionsLast24Hours());
  // Wrapping past midnight clears 23 and 0.
  c.hour_counts[23] = 4;
  c.hour_counts[0] = 4;
  // Hour 22 is counted first so that the next jump, from 22 to 1, spans midnight.
  CountConnectionHour(22);
  CountConnectionHour(1);
  EXPECT_EQ(0u, c.hour_counts[23]);
  EXPECT_EQ(0u, c.hour_counts[0]);
  EXPECT_EQ(1u, c.hour_counts[1]);
}

// A session with fixed identity fields and no-op event handlers, enough for the registry to count
// and find it.
class FakeSession : public ServerSession {
 public:
  FakeSession(uint32_t n, std::string user, uint32_t local, std::string client)
      : n_(n), user_(std::move(user)), local_(local), client_(std::move(client)) {}
  uint32_t number() const override { return n_; }
  const std::string& user_name() const override { return user_; }
  uint32_t local_address() const override { return local_; }
  bool anonymous() const override { return false; }
  const std::string& client_address() const override { return client_; }
  void OnSessionSocketEvent(uint32_t, int, int) override {}
  void ResumeAfterHook(uint32_t) override {}

 private:
  uint32_t n_;
  std::string user_;
  uint32_t local_;
  std::string client_;
};

TEST(SessionRegistry, CountsAndQueriesFollowTheList) {
  SessionRegistry& r = SessionRegistry::Get();
  r.DestroyAll();
  r.Add(std::make_unique<FakeSession>(11, "BOB", 0x7f000001, "10.0.0.1"));
  r.Add(std::make_unique<FakeSession>(12, "ALICE", 0x7f000002, "10.0.0.1"));
  r.Add(std::make_unique<FakeSession>(13, "BOB", 0x7f000002, "10.0.0.2"));
  EXPECT_EQ(3, r.CountSessions("", 0));
  // User names match without regard to case, an empty name matches every user, and address 0
  // matches every local address.
  EXPECT_EQ(2, r.CountSessions("bob", 0));
  EXPECT_EQ(1, r.CountSessions("Bob", 0x7f000002));
  EXPECT_EQ(1, r.CountFromClient("bob", "10.0.0.1"));
  EXPECT_EQ((std::vector<uint32_t>{11, 12, 13}), r.SessionNumbers(10));
  // SessionNumbers keeps insertion order and stops at the given count.
  EXPECT_EQ((std::vector<uint32_t>{11, 12}), r.SessionNumbers(2));
  r.RegisterSocket(99, r.FindByNumber(12));
  EXPECT_EQ(12u, r.FindBySocket(99)->number());
  r.Destroy(12);
  r.Destroy(12);  // a stale request does nothing
  EXPECT_EQ(nullptr, r.FindByNumber(12));
  EXPECT_EQ(2, r.size());
  r.UnregisterSocket(99);
  r.DestroyAll();
  EXPECT_EQ(0, r.size());
}

TEST(SessionRegistry, StatusBarFieldsFollowTheCounters) {
  std::map<int, std::pair<int64_t, int64_t>> fields;
  // The hook writes into a local map, so it is cleared before the map goes out of scope.
  Server().status_update = [&](int field, int64_t v, int64_t v2) { fields[field] = {v, v2}; };
  ServerCounters& c = Server().counters;
  c = ServerCounters();
  c.sessions = 3;
  c.anonymous_sessions = 2;
  c.uploads_in_progress = 1;
  c.downloads_in_progress = 2;
  SessionRegistry::Get().UpdateStatusBar();
  Server().status_update = nullptr;
  EXPECT_EQ((std::pair<int64_t, int64_t>{3, 2}), fields[kStatusUsers]);
  // Transfers are uploads plus downloads: 1 + 2 = 3.
  EXPECT_EQ(3, fields[kStatusTransfers].first);
  EXPECT_EQ(0, fields[kStatusThroughput].first);  // no traffic in the last 8 seconds
  EXPECT_TRUE(fields.count(kStatusSockets));
  c = ServerCounters();
}

}  // namespace
}  // namespace tovrik
