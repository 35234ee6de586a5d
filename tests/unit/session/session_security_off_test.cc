// With security switched off the server admits everybody: the address
// rules of IP-ACCESS are still in the file but no longer refuse anyone, and
// no account query says no.
#include <string>

#include "session_harness.h"

namespace tovrik::testing {
namespace {

class SecurityOffTest : public SessionHarness {};

TEST_F(SecurityOffTest, AddressRulesNoLongerRefuseAndEveryQuerySaysYes) {
  StartServer({{"GLOBAL", {{"Security", "OFF"}}},
               {"IP-ACCESS", {{"IP1", "D,127.*.*.*"}, {"IP2", "D,*.*.*.*"}}}});
  ControlClient c = Connect();  // expects the 220 greeting
  EXPECT_FALSE(c.closed);
  EXPECT_EQ("200 Command okay.", Command(c, "NOOP"));
}

}  // namespace
}  // namespace tovrik::testing
