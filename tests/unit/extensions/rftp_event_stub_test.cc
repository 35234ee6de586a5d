// The addresses of the hook record: the historical 16-byte fields hold dotted
// IPv4 only, and the full-size fields carry every address whole.
#include "extensions/rftp_event_stub.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace tovrik {
namespace {

TEST(RFTPEventStubTest, AddressFieldsOfBothFamilies) {
  struct Case {
    const char* client;
    const char* server;
    const char* client_ip;  // the 16-byte fields
    const char* server_ip;
  };
  const Case cases[] = {
      {"192.168.100.200", "10.0.0.2", "192.168.100.200", "10.0.0.2"},
      {"::1", "::1", "", ""},
      {"2001:db8:aaaa:bbbb:cccc:dddd:eeee:ffff", "192.0.2.1", "", "192.0.2.1"},
  };
  for (const Case& c : cases) {
    RFTPEventStub stub(7, c.client, c.server);
    const TovrikHookEvent& r = stub.record();
    EXPECT_STREQ(c.client_ip, r.client_ip) << c.client;
    EXPECT_STREQ(c.server_ip, r.server_ip) << c.client;
    EXPECT_STREQ(c.client, r.client_address) << c.client;
    EXPECT_STREQ(c.server, r.server_address) << c.client;
  }
}

TEST(RFTPEventStubTest, AddedFieldsFollowTheVersionOneRecord) {
  EXPECT_EQ(1144u, offsetof(TovrikHookEvent, abi_version));
  EXPECT_EQ(1148u, offsetof(TovrikHookEvent, client_address));
  EXPECT_EQ(1194u, offsetof(TovrikHookEvent, server_address));
  EXPECT_EQ(1240u, sizeof(TovrikHookEvent));
  EXPECT_EQ(2, TOVRIK_HOOK_ABI_VERSION);
}

}  // namespace
}  // namespace tovrik
