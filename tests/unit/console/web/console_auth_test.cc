#include "console/web/console_auth.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/web/login_failures.h"
#include "console/web/password_hash.h"

namespace tovrik {
namespace {

TEST(LoginFailuresTest, PauseStartsAtOneSecondAndDoublesUpToEight) {
  LoginFailures failures;
  std::vector<int64_t> pauses;
  for (int i = 0; i < 6; ++i) pauses.push_back(failures.RecordFailure("10.0.0.1", i * 1000));
  EXPECT_EQ((std::vector<int64_t>{1000, 2000, 4000, 8000, 8000, 8000}), pauses);
  // Another address starts afresh.
  EXPECT_EQ(1000, failures.RecordFailure("10.0.0.2", 6000));
}

TEST(LoginFailuresTest, AGoodLoginOrTenQuietMinutesForgetTheFailures) {
  LoginFailures failures;
  failures.RecordFailure("a", 0);
  failures.RecordFailure("a", 1);
  failures.RecordSuccess("a");
  EXPECT_EQ(1000, failures.RecordFailure("a", 2));

  failures.RecordFailure("a", 3);
  EXPECT_EQ(2, failures.failures("a", 3 + LoginFailures::kForgetAfterMs));
  EXPECT_EQ(0, failures.failures("a", 4 + LoginFailures::kForgetAfterMs));
  EXPECT_EQ(1000, failures.RecordFailure("a", 4 + LoginFailures::kForgetAfterMs));
}

TEST(LoginFailuresTest, RemembersABoundedNumberOfAddresses) {
  LoginFailures failures;
  for (size_t i = 0; i < LoginFailures::kMaxAddresses + 10; ++i) {
    failures.RecordFailure("10.0." + std::to_string(i), static_cast<int64_t>(i));
  }
  EXPECT_EQ(LoginFailures::kMaxAddresses, failures.size());
  EXPECT_EQ(0, failures.failures("10.0.0", 300));  // the oldest made room
  EXPECT_EQ(1, failures.failures("10.0." + std::to_string(LoginFailures::kMaxAddresses + 9), 300));
}

TEST(ConsoleAuthTest, WithoutAPasswordHashATokenLogsIn) {
  for (const char* hash : {"", "plain text password", "$6$notyescrypt"}) {
    ConsoleAuth auth(hash);
    EXPECT_FALSE(auth.uses_password());
    EXPECT_EQ(64u, auth.token().size());
    EXPECT_TRUE(auth.CheckToken(auth.token()));
    EXPECT_FALSE(auth.CheckToken(auth.token().substr(1)));
    EXPECT_FALSE(auth.CheckToken(""));
    EXPECT_FALSE(auth.CheckPassword(hash));
  }
}

TEST(ConsoleAuthTest, WithAPasswordHashOnlyThePasswordLogsIn) {
  ConsoleAuth auth(*HashConsolePassword("s3cret"));
  EXPECT_TRUE(auth.uses_password());
  EXPECT_EQ("", auth.token());
  EXPECT_FALSE(auth.CheckToken(""));
  EXPECT_TRUE(auth.CheckPassword("s3cret"));
  EXPECT_FALSE(auth.CheckPassword("s3cret\n"));
}

TEST(ConsoleAuthTest, SessionsHaveTheirOwnTokensAndEnd) {
  ConsoleAuth auth("");
  ConsoleSession a = auth.OpenSession(0);
  ConsoleSession b = auth.OpenSession(0);
  EXPECT_NE(a.id, b.id);
  EXPECT_NE(a.csrf, b.csrf);
  EXPECT_NE(a.id, a.csrf);
  ASSERT_TRUE(auth.FindSession(a.id, 10));
  EXPECT_EQ(a.csrf, auth.FindSession(a.id, 10)->csrf);
  EXPECT_FALSE(auth.FindSession(a.id.substr(1), 10));
  auth.EndSession(a.id);
  EXPECT_FALSE(auth.FindSession(a.id, 10));
  EXPECT_TRUE(auth.FindSession(b.id, 10));
}

TEST(ConsoleAuthTest, IdleSessionsExpireAndUseKeepsThemAlive) {
  ConsoleAuth auth("");
  ConsoleSession used = auth.OpenSession(0);
  ConsoleSession idle = auth.OpenSession(0);
  ASSERT_TRUE(auth.FindSession(used.id, ConsoleAuth::kSessionIdleMs));
  EXPECT_TRUE(auth.FindSession(used.id, ConsoleAuth::kSessionIdleMs + 1));
  EXPECT_FALSE(auth.FindSession(idle.id, ConsoleAuth::kSessionIdleMs + 1));
}

TEST(ConsoleAuthTest, TheOldestSessionMakesRoom) {
  ConsoleAuth auth("");
  ConsoleSession first = auth.OpenSession(0);
  for (size_t i = 1; i < ConsoleAuth::kMaxSessions; ++i) auth.OpenSession(0);
  EXPECT_EQ(ConsoleAuth::kMaxSessions, auth.session_count());
  ConsoleSession last = auth.OpenSession(0);
  EXPECT_EQ(ConsoleAuth::kMaxSessions, auth.session_count());
  EXPECT_FALSE(auth.FindSession(first.id, 0));
  EXPECT_TRUE(auth.FindSession(last.id, 0));
}

}  // namespace
}  // namespace tovrik
