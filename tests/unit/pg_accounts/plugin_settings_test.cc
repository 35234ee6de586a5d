#include "plugin_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace tovrik::pg_accounts {
namespace {

TEST(PluginSettingsTest, ReadsOnlyItsKeysOfExternal) {
  const PluginSettings s = ParsePluginSettings(
      "[ external ]\r\n"
      "; PgAccountsRetry=9\r\n"
      "pgaccountsconnect = host=10.0.0.5 port=5432 user=tovrik \r\n"
      "PgAccountsTimeout=250\r\n"
      "[GLOBAL]\r\nPgAccountsTimeout=77\r\n"
      "[USER=x]\r\nPgAccountsCache=99\r\n");
  EXPECT_EQ(s.connect, "host=10.0.0.5 port=5432 user=tovrik");
  EXPECT_EQ(s.timeout_ms, 250);
  EXPECT_EQ(s.retry_seconds, PluginSettings().retry_seconds);
  EXPECT_EQ(s.cache_seconds, PluginSettings().cache_seconds);
}

// The console's "Disable this account" writes Enable=NO into the user's
// section of this node's file; only a set value that is not a true word
// disables.
TEST(PluginSettingsTest, UsersDisabledInThisNodesFile) {
  const PluginSettings s = ParsePluginSettings(
      "[USER=Alice]\nEnable=NO\n"
      "[USER=bob]\nEnable=on\n"
      "[USER=carol]\nEnable=\nNote=x\n"
      "[USER=dave]\nNote=Enable=NO\nenable = false\n"
      "[GROUP=staff]\nEnable=NO\n"
      "[EXTERNAL]\nEnable=NO\n");
  const std::set<std::string> expected = {"alice", "dave"};
  EXPECT_EQ(s.disabled_users, expected);
}

TEST(PluginSettingsTest, NumbersOutOfRangeAreClampedAndTextKeepsTheDefault) {
  const struct {
    const char* value;
    int timeout_ms;
  } cases[] = {
      {"10", 50}, {"999999", 60000}, {"-5", 50}, {"fast", 1000}, {"", 1000}, {"300ms", 1000},
  };
  for (const auto& c : cases) {
    const PluginSettings s =
        ParsePluginSettings(std::string("[EXTERNAL]\nPgAccountsTimeout=") + c.value + "\n");
    EXPECT_EQ(s.timeout_ms, c.timeout_ms) << c.value;
  }
}

}  // namespace
}  // namespace tovrik::pg_accounts
