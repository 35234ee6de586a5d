#include "console/web/request_checks.h"

#include <gtest/gtest.h>

namespace tovrik {
namespace {

TEST(RequestChecksTest, CookieValueFindsTheNamedCookieOnly) {
  struct Case {
    const char* header;
    std::optional<std::string_view> value;
  } cases[] = {
      {"tovrik_session=abc", "abc"},
      {"a=1; tovrik_session=abc; b=2", "abc"},
      {" a=1 ;tovrik_session = abc ", "abc"},
      {"xtovrik_session=abc", std::nullopt},
      {"tovrik_session_old=abc", std::nullopt},
      {"tovrik_session=", ""},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, CookieValue(c.header, kSessionCookieName)) << c.header;
  }
}

TEST(RequestChecksTest, SessionCookieIsHttpOnlyAndStrict) {
  EXPECT_EQ("tovrik_session=ab12; HttpOnly; SameSite=Strict; Path=/", SessionCookie("ab12"));
  EXPECT_EQ("tovrik_session=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0",
            ClearedSessionCookie());
}

TEST(RequestChecksTest, LoopbackAddresses) {
  for (const char* yes : {"127.0.0.1", "127.1.2.3", "::1", "localhost"}) {
    EXPECT_TRUE(IsLoopbackAddress(yes)) << yes;
  }
  for (const char* no : {"0.0.0.0", "192.168.1.1", "128.0.0.1", "127.0.0", "127.0.0.1.5",
                         "127.0.0.256", "127..0.1", "::", "", "localhost.example.org"}) {
    EXPECT_FALSE(IsLoopbackAddress(no)) << no;
  }
}

TEST(RequestChecksTest, OwnOriginsAreTheLoopbackNamesWithThePort) {
  ConsoleOrigins origins("127.0.0.1", 2180);
  EXPECT_EQ("http://127.0.0.1:2180", origins.BaseUrl());
  for (const char* yes : {"http://127.0.0.1:2180", "http://localhost:2180", "http://[::1]:2180"}) {
    EXPECT_TRUE(origins.IsOwnOrigin(yes)) << yes;
  }
  for (const char* no : {"http://127.0.0.1:2181", "https://127.0.0.1:2180", "http://127.0.0.1",
                         "http://evil.example:2180", "null", "", "http://127.0.0.1:2180/"}) {
    EXPECT_FALSE(origins.IsOwnOrigin(no)) << no;
  }
  EXPECT_TRUE(origins.IsOwnHost("localhost:2180"));
  EXPECT_FALSE(origins.IsOwnHost("rebound.example:2180"));
  EXPECT_FALSE(origins.IsOwnHost("127.0.0.1"));  // the port is not 80
  EXPECT_FALSE(origins.IsOwnHost(""));
}

TEST(RequestChecksTest, AnIpv6AddressIsBracketed) {
  ConsoleOrigins origins("::1", 80);
  EXPECT_EQ("http://[::1]:80", origins.BaseUrl());
  EXPECT_TRUE(origins.IsOwnHost("[::1]"));  // port 80 may be left out
  EXPECT_TRUE(origins.IsOwnOrigin("http://127.0.0.1:80"));
}

}  // namespace
}  // namespace tovrik
