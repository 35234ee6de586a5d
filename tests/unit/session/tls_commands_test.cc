// The FTP-over-TLS command decisions, without sockets: what AUTH, PBSZ and
// PROT answer in each state (the RFC 4217 reply codes), and which commands
// open a data connection that an account requiring TLS must protect.
#include "session/tls_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "log/string_table.h"
#include "log/text_ids.h"

namespace tovrik {
namespace {

constexpr TlsCommandState kNoTls{false, false, false};
constexpr TlsCommandState kPlain{true, false, false};
constexpr TlsCommandState kProtected{true, true, false};
constexpr TlsCommandState kAfterPbsz{true, true, true};

std::string Code(int reply) {
  return std::string(LoadString(reply)).substr(0, 3);
}

TEST(TlsCommandsTest, Auth) {
  struct Case {
    const char* mechanism;
    TlsCommandState state;
    const char* code;
    bool start_tls;
  };
  const Case cases[] = {
      {"TLS", kPlain, "234", true},      {"tls", kPlain, "234", true},
      {"SSL", kPlain, "234", true},      {"TLS-C", kPlain, "234", true},
      {"TLS-P", kPlain, "234", true},    {"TLS", kNoTls, "431", false},
      {"TLS", kProtected, "503", false}, {"KERBEROS_V4", kPlain, "504", false},
      {"GSSAPI", kNoTls, "504", false},  {"", kPlain, "504", false},
      {"TLSX", kPlain, "504", false},
  };
  for (const Case& c : cases) {
    AuthDecision d = DecideAuth(c.mechanism, c.state);
    EXPECT_EQ(Code(d.reply), c.code) << c.mechanism;
    EXPECT_EQ(d.start_tls, c.start_tls) << c.mechanism;
  }
}

TEST(TlsCommandsTest, Pbsz) {
  struct Case {
    const char* size;
    TlsCommandState state;
    const char* code;
    bool accepted;
  };
  const Case cases[] = {
      {"0", kProtected, "200", true},    {"1024", kProtected, "200", true},
      {"0", kPlain, "503", false},       {"0", kNoTls, "503", false},
      {"", kProtected, "501", false},    {"-1", kProtected, "501", false},
      {"12x", kProtected, "501", false},
  };
  for (const Case& c : cases) {
    PbszDecision d = DecidePbsz(c.size, c.state);
    EXPECT_EQ(Code(d.reply), c.code) << c.size;
    EXPECT_EQ(d.accepted, c.accepted) << c.size;
  }
  // Whatever size the client offers, TLS has no other buffer size than 0.
  EXPECT_STREQ(LoadString(DecidePbsz("1024", kProtected).reply), "200 PBSZ=0");
}

TEST(TlsCommandsTest, Prot) {
  constexpr auto kKeep = DataProtection::kUnchanged;
  struct Case {
    const char* level;
    TlsCommandState state;
    const char* code;
    DataProtection protection;
  };
  const Case cases[] = {
      {"P", kAfterPbsz, "200", DataProtection::kPrivate},
      {"p", kAfterPbsz, "200", DataProtection::kPrivate},
      {"C", kAfterPbsz, "200", DataProtection::kClear},
      {"S", kAfterPbsz, "536", kKeep},
      {"E", kAfterPbsz, "536", kKeep},
      {"X", kAfterPbsz, "504", kKeep},
      {"", kAfterPbsz, "504", kKeep},
      {"P", kProtected, "503", kKeep},  // PBSZ first
      {"P", kPlain, "503", kKeep},
  };
  for (const Case& c : cases) {
    ProtDecision d = DecideProt(c.level, c.state);
    EXPECT_EQ(Code(d.reply), c.code) << c.level;
    EXPECT_EQ(d.protection, c.protection) << c.level;
  }
}

TEST(TlsCommandsTest, CommandsThatOpenADataConnection) {
  for (const char* line :
       {"RETR a", "STOR a", "APPE a", "STOU", "LIST", "NLST -l", "MLSD", "retr a", "LIST -la /"})
    EXPECT_TRUE(OpensDataConnection(line)) << line;
  for (const char* line : {"MLST a", "SIZE a", "PASV", "EPSV", "PORT 1,2,3,4,5,6", "CWD /",
                           "REST 5", "STAT", "NOOP", ""})
    EXPECT_FALSE(OpensDataConnection(line)) << line;
}

TEST(TlsCommandsTest, RepliesAreTheRfcCodes) {
  EXPECT_EQ(Code(kReplyUserNeedsTls), "530");
  EXPECT_EQ(Code(kReplyDataNeedsProtP), "521");
  EXPECT_EQ(Code(kReplyCccRefused), "533");
}

}  // namespace
}  // namespace tovrik
