/*
 * Tests of the account store's answers to AccountQuery kinds. Each test loads INI text with Start
 * or WriteIni, then asks through Ask with a kind, user, aux text, client address and further
 * fields, and checks Result, the aux text and other returned fields. Values come from the user
 * section, then its group, then the default section, except that the anonymous account inherits
 * nothing. A client of an IP home is answered from a "user@N" section when one with keys exists.
 * Global IP lists stay cached until RequestListReload. Path-rule and message-file kinds go to
 * callbacks set on the store.
 */
#include "accounts/rftps_security.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account_store_env.h"

namespace tovrik {
namespace {

using testing::AccountStoreTest;
using testing::Address;

using SecurityTest = AccountStoreTest;

// alice's empty TimeOut must inherit, while anonymous's empty TimeOut must not; orphan names a
// group that has no section.
constexpr const char* kInheritance =
    "[USER=** Default **]\n"
    "HomeDir=/srv/ftp/default\n"
    "TimeOut=45\n"
    "SpeedLimit=1000\n"
    "[GROUP=staff]\n"
    "SpeedLimit=2000\n"
    "LoginMesFile=/srv/msg/staff.txt\n"
    "[USER=alice]\n"
    "Group=staff\n"
    "TimeOut=\n"
    "HomeDir=/home/alice\n"
    "MaxUsersLoginPerIP=3\n"
    "[USER=anonymous]\n"
    "TimeOut=\n"
    "[USER=orphan]\n"
    "Group=nosuchgroup\n";

TEST_F(SecurityTest, ValuesAreInheritedFromGroupThenDefault) {
  Start(kInheritance);
  // The cases run along the chain: own value, group, default, an unset key, a missing group, and
  // the anonymous exception.
  const struct {
    uint32_t kind;
    const char* user;
    int32_t result;
    const char* aux;
    const char* why;
  } kCases[] = {
      {TVRK_TimeOut, "alice", 1, "45", "an empty own value inherits"},
      {TVRK_SpeedLimit, "alice", 1, "2000", "the group comes before the default"},
      {TVRK_HomeDir, "alice", 1, "C:\\home\\alice", "own value, POSIX form read as drive C:"},
      {TVRK_HomeDir, "ALICE", 1, "C:\\home\\alice", "user names ignore case"},
      {TVRK_LoginMesFile, "alice", 1, "C:\\srv\\msg\\staff.txt", "a file name from the group"},
      {TVRK_MaxLoginPerIP, "alice", 1, "3", "own value"},
      {TVRK_TimeOut, "anonymous", 0, "", "the anonymous account inherits nothing"},
      {TVRK_HomeDir, "Anonymous", 0, "", "not even the default home"},
      {TVRK_HomeDir, "nobody", 1, "C:\\srv\\ftp\\default", "no section: the default chain"},
      {TVRK_SpeedLimit, "nobody", 1, "1000", "no section: the default chain"},
      {TVRK_SpeedLimit, "orphan", 1, "1000", "a missing group is skipped"},
      {TVRK_LoginMesFile, "nobody", 0, "", "unset everywhere"},
  };
  for (const auto& c : kCases) {
    const auto answer = Ask(c.kind, c.user);
    EXPECT_EQ(answer.result, c.result) << c.why;
    if (c.result == 1) {
      EXPECT_EQ(answer.aux, c.aux) << c.why;
    }
  }
}

TEST_F(SecurityTest, DisabledAnonymousAccountHasNoHome) {
  // A missing Enable key or YES keeps the anonymous home. NO, and also an unrecognised word such
  // as "maybe", removes it.
  const struct {
    const char* enable;
    int32_t result;
  } kCases[] = {{"", 1}, {"Enable=YES\n", 1}, {"Enable=NO\n", 0}, {"Enable=maybe\n", 0}};
  Start("");
  for (const auto& c : kCases) {
    // WriteIni replaces the whole INI on each pass, so each case starts from only its own
    // anonymous section.
    WriteIni(std::string("[USER=anonymous]\nHomeDir=/pub\n") + c.enable);
    EXPECT_EQ(Ask(TVRK_HomeDir, "anonymous").result, c.result) << c.enable;
  }
}

// Gives each boolean case its own user section: u0, u1 and so on.
std::string UserOf(size_t i) {
  std::string name = "u";
  return name.append(std::to_string(i));
}

TEST_F(SecurityTest, BooleanWords) {
  // Yes, on, 1 and true, in any case, read as 1. Any other text, even "Y" or "yes please", still
  // answers with 0. Only an unset key gives no answer.
  const struct {
    const char* word;
    int32_t result;
    uint8_t value;
  } kCases[] = {
      {"Yes", 1, 1},  {"on", 1, 1},         {"1", 1, 1},     {"true", 1, 1},
      {"TRUE", 1, 1}, {"Y", 1, 0},          {"no", 1, 0},    {"0", 1, 0},
      {"off", 1, 0},  {"yes please", 1, 0}, {nullptr, 0, 0},
  };
  std::string ini;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    ini.append("[USER=").append(UserOf(i)).append("]\n");
    // The unset case writes the section header with no HideHidden key.
    if (kCases[i].word) ini += std::string("HideHidden=") + kCases[i].word + "\n";
  }
  Start(ini);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const auto answer = Ask(TVRK_HideHidden, UserOf(i));
    const char* word = kCases[i].word ? kCases[i].word : "(unset)";
    EXPECT_EQ(answer.result, kCases[i].result) << word;
    if (answer.result == 1) {
      EXPECT_EQ(answer.aux0, kCases[i].value) << word;
    }
  }
}

constexpr const char* kHomes =
    "[IP-HOMES]\n"
    "IP2=10.0.0.2\n"
    "IP5=10.0.0.5,second\n"
    "[USER=bob]\n"
    "TimeOut=10\n"
    "MaxNrUsers=4\n"
    "[USER=bob@2]\n"
    "TimeOut=20\n"
    "MaxNrUsers=2\n"
    "[USER=dave]\n"
    "TimeOut=7\n"
    "[USER=dave@2]\n";

TEST_F(SecurityTest, HomeSuffixedAccountForClientsOfThatHome) {
  Start(kHomes);
  const uint32_t home2 = Address(10, 0, 0, 2);
  const uint32_t home5 = Address(10, 0, 0, 5);
  const struct {
    const char* user;
    uint32_t host;
    const char* timeout;
    const char* why;
  } kCases[] = {
      {"bob", home2, "20", "home 2 has its own section"},
      {"bob", home5, "10", "home 5 has none: the plain section"},
      {"bob", Address(10, 0, 0, 9), "10", "not an IP home"},
      {"dave", home2, "7", "a suffixed section without keys does not count"},
  };
  for (const auto& c : kCases) {
    const auto answer = Ask(TVRK_TimeOut, c.user, "", c.host);
    EXPECT_EQ(answer.aux, c.timeout) << c.why;
    // The suffix is used only for the lookup; the query's user name is left as the caller gave it.
    EXPECT_EQ(answer.user, c.user) << "the caller gets its user name back";
  }
}

TEST_F(SecurityTest, MaxUsersClearsHostIpUnlessHomeSuffixed) {
  Start(kHomes);
  const uint32_t home2 = Address(10, 0, 0, 2);
  const struct {
    const char* user;
    uint32_t host;
    const char* limit;
    uint32_t host_after;
  } kCases[] = {
      {"bob", home2, "2", home2},             // counted per server address
      {"bob", Address(10, 0, 0, 5), "4", 0},  // counted on all homes
      {"bob", Address(10, 0, 0, 9), "4", 0},
  };
  for (const auto& c : kCases) {
    const auto answer = Ask(TVRK_MaxUsers, c.user, "", c.host);
    EXPECT_EQ(answer.result, 1);
    EXPECT_EQ(answer.aux, c.limit);
    EXPECT_EQ(answer.host_ip, c.host_after) << c.user << " " << c.limit;
  }
  // No answer leaves HostIp alone.
  EXPECT_EQ(Ask(TVRK_MaxUsers, "nobody", "", home2).host_ip, home2);
}

TEST_F(SecurityTest, LongUserNamesStillFindTheirSuffixedSection) {
  // A 49-character name plus "@7" still finds its section, and the returned user name is the
  // unsuffixed one.
  const std::string name(49, 'n');
  Start("[IP-HOMES]\nIP7=10.0.0.7\n[USER=" + name + "@7]\nTimeOut=77\n");
  const auto answer = Ask(TVRK_TimeOut, name, "", Address(10, 0, 0, 7));
  EXPECT_EQ(answer.aux, "77");
  EXPECT_EQ(answer.user, name);
}

TEST_F(SecurityTest, NotificationsAndUnknownKindsGetNoAnswer) {
  Start(kInheritance);
  for (uint32_t kind : {uint32_t{TVRK_Connect}, uint32_t{TVRK_Close}, 0u, 38u, 1000u}) {
    AccountQuery query;
    query.Code = kind;
    // Result is preset to 1 so the check shows the handler clearing it for the two notifications
    // and for the unknown codes.
    query.Result = 1;
    query.SetUserName("alice");
    HandleAccountQuery(query);
    EXPECT_EQ(query.Result, 0) << kind;
  }
}

// dora sets an empty password, erin is disabled, and carl's group has no Password key.
constexpr const char* kPasswords =
    "[USER=** Default **]\n"
    "Password=defpass\n"
    "[GROUP=staff]\n"
    "Password=grouppass\n"
    "[GROUP=empty]\n"
    "Note=no password here\n"
    "[USER=alice]\n"
    "Group=staff\n"
    "[USER=bob]\n"
    "Password=bobpass\n"
    "Group=staff\n"
    "[USER=carl]\n"
    "Group=empty\n"
    "[USER=dora]\n"
    "Password=\n"
    "[USER=erin]\n"
    "Enable=NO\n"
    "Password=erinpass\n"
    "HomeDir=/home/erin\n"
    "[USER=frank]\n"
    "Enable=yes\n"
    "Password=frankpass\n";

TEST_F(SecurityTest, PasswordLookupAndCheck) {
  Start(kPasswords);
  const struct {
    const char* user;
    const char* given;
    int32_t result;
    const char* why;
  } kCases[] = {
      {"alice", "grouppass", 1, "from the group"},
      {"alice", "defpass", 0, "the group's hides the default's"},
      {"bob", "bobpass", 1, "own password"},
      {"bob", "grouppass", 0, "own password hides the group's"},
      {"bob", "BOBPASS", 0, "case matters"},
      {"carl", "defpass", 1, "a group without a password: the default's"},
      {"nobody", "defpass", 1, "no section: the default's"},
      {"dora", "anything", 1, "a set, empty password takes any"},
      {"dora", "", 1, "even none"},
      {"erin", "erinpass", 0, "Enable=NO refuses every password"},
      {"frank", "frankpass", 1, "Enable=yes"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Ask(TVRK_Password, c.user, c.given, 0, 1, c.user).result, c.result) << c.why;
  // A disabled account still answers queries other than Password.
  EXPECT_EQ(Ask(TVRK_HomeDir, "erin").aux, "C:\\home\\erin") << "other queries still answer";
}

TEST_F(SecurityTest, AnonymousPasswordRule) {
  Start("[USER=anonymous]\nHomeDir=/pub\n");
  const struct {
    bool check;
    const char* given;
    int32_t result;
  } kCases[] = {
      {true, "a@b.c123", 1}, {true, "@ab.c123", 0}, {true, "a@b.c12", 0},
      {false, "", 1},        {false, "x", 1},
  };
  for (const auto& c : kCases) {
    // The setting is process-global, so it is set on every pass rather than once.
    ProcessGlobalSettings().check_anon_pass = c.check;
    EXPECT_EQ(Ask(TVRK_Password, "anonymous", c.given).result, c.result) << c.given;
  }
}

TEST_F(SecurityTest, VerifyCurrentPassword) {
  Start(kPasswords);
  const struct {
    const char* user;
    const char* given;
    int32_t result;
  } kCases[] = {
      {"bob", "bobpass", 1}, {"bob", "grouppass", 0},   {"dora", "", 1},
      {"dora", "x", 0},      {"alice", "grouppass", 1}, {"anonymous", "defpass", 0},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Ask(TVRK_VerifyPasswd, c.user, c.given).result, c.result) << c.user << c.given;
}

TEST_F(SecurityTest, IpAccessRulesOfTheAccount) {
  Start("");
  const struct {
    const char* ini;
    const char* user;
    const char* address;
    const char* host;
    int32_t result;
    bool by_default;
    const char* why;
  } kCases[] = {
      {"[USER=u]\nTimeOut=1\n", "u", "1.2.3.4", "", 1, true, "no rules anywhere"},
      {"[USER=u]\nIP1=D,10.*.*.*\n", "u", "1.2.3.4", "", 0, false, "unmatched deny rule"},
      {"[USER=u]\nIP1=D,10.*.*.*\n", "u", "10.1.1.1", "", 0, false, "matched deny rule"},
      {"[USER=u]\nIP1=A,10.1.*.*\nIP2=D,10.*.*.*\n", "u", "10.1.2.3", "", 1, false,
       "the first match decides"},
      {"[USER=u]\nGroup=g\nIP1=A,10.*\n[GROUP=g]\nIP1=A,192.168\n", "u", "192.168.1.1", "", 1,
       false, "the group's list after the user's"},
      {"[USER=u]\n[USER=** Default **]\nIP1=D,192.168\n", "u", "192.168.0.1", "", 0, false,
       "the default's list last"},
      {"[USER=u]\nIP1=X,1.2.3.4\n", "u", "1.2.3.4", "", 1, false, "anything but D allows"},
      {"[USER=u]\nIP1=D,9.9.9.9\nIP2=\nIP3=A,1.2.3.4\n", "u", "1.2.3.4", "", 0, false,
       "an empty key ends the list"},
      {"[USER=** Default **]\nIP1=D,*.*.*.*\n", "anonymous", "1.2.3.4", "", 1, true,
       "anonymous inherits no rules"},
      {"[USER=anonymous]\nIP1=D,5.5.5.5\n", "anonymous", "1.2.3.4", "", 0, false,
       "anonymous with an unmatched rule"},
      {"[USER=u]\nIP1=A,*.example.com\n", "u", "1.2.3.4", "ftp.example.com", 1, false,
       "a host-name mask"},
  };
  for (const auto& c : kCases) {
    WriteIni(c.ini);
    const auto answer = Ask(TVRK_IPAccess, c.user, c.address, 0, 1, c.host);
    EXPECT_EQ(answer.result, c.result) << c.why;
    EXPECT_EQ(answer.by_default, c.by_default) << c.why;
  }
}

TEST_F(SecurityTest, GlobalListsAreCachedUntilReloadRequested) {
  Start(
      "[GLOBAL]\nLogIPDontLog= 10.0.0.* , 192.168.1.5\n"
      "[IP-ACCESS]\nIP1=D,10.*.*.*\nIP2=bogus\nIP3=A,*.*.*.*\n");
  const struct {
    uint32_t kind;
    const char* address;
    int32_t result;
    bool by_default;
  } kConfigured[] = {
      {TVRK_IPAccess, "10.1.1.1", 0, false},    {TVRK_IPAccess, "8.8.8.8", 1, false},
      {TVRK_LogClientIP, "10.0.0.7", 0, false}, {TVRK_LogClientIP, "192.168.1.5", 0, false},
      {TVRK_LogClientIP, "8.8.8.8", 1, false},
  };
  for (const auto& c : kConfigured) {
    const auto answer = Ask(c.kind, "", c.address);
    EXPECT_EQ(answer.result, c.result) << c.address;
    EXPECT_EQ(answer.by_default, c.by_default) << c.address;
  }

  // Rewriting the INI, even with ReloadSettings=TRUE, leaves the cached lists in use; only
  // RequestListReload makes the empty lists apply, answering 1 by default.
  WriteIni("[GLOBAL]\nReloadSettings=TRUE\n");
  EXPECT_EQ(Ask(TVRK_IPAccess, "", "10.1.1.1").result, 0) << "still the cached rules";
  store_->RequestListReload();
  for (uint32_t kind : {uint32_t{TVRK_IPAccess}, uint32_t{TVRK_LogClientIP}}) {
    const auto answer = Ask(kind, "", "10.1.1.1");
    EXPECT_EQ(answer.result, 1) << kind;
    EXPECT_TRUE(answer.by_default) << kind;
  }
}

TEST_F(SecurityTest, PathQueriesGoToTheWiredAnswerer) {
  Start("[IP-HOMES]\nIP2=10.0.0.2\n[USER=bob@2]\nGroup=g\n");
  constexpr uint32_t kPathKinds[] = {TVRK_WriteFile, TVRK_ReadFile,  TVRK_ModifyFile,
                                     TVRK_ExecProg,  TVRK_ListDir,   TVRK_ChangeDir,
                                     TVRK_DeleteDir, TVRK_CreateDir, TVRK_AppendFile};
  // With no answerer set, every path kind gets no answer.
  for (uint32_t kind : kPathKinds)
    EXPECT_EQ(Ask(kind, "bob", "C:\\ok").result, 0) << "no answerer yet: " << kind;

  std::vector<std::string> sections;
  // The lambda writes into sections by reference, so after each Ask it holds the chain of the last
  // query.
  store_->SetPathRuleAnswerer([&](AccountQuery& query, const LookupContext& account) {
    sections = account.InheritedSections();
    query.Result = query.AuxText() == "C:\\ok" ? 1 : 0;
  });
  for (uint32_t kind : kPathKinds) EXPECT_EQ(Ask(kind, "bob", "C:\\ok").result, 1) << kind;
  EXPECT_EQ(Ask(TVRK_ReadFile, "bob", "C:\\no", Address(10, 0, 0, 2)).result, 0);
  // The client at home 2 gets bob@2, then the group named in bob@2, then the default section.
  EXPECT_EQ(sections, (std::vector<std::string>{"USER=bob@2", "GROUP=g", "USER=** Default **"}));
  Ask(TVRK_ReadFile, "anonymous", "C:\\ok");
  // The anonymous chain holds only its own section.
  EXPECT_EQ(sections, std::vector<std::string>{"USER=anonymous"});
}

TEST_F(SecurityTest, SignOnAndSignOffFilesComeFromTheWiredChooser) {
  Start("");
  EXPECT_EQ(Ask(TVRK_SignOnMes, "", "", Address(10, 0, 0, 2)).result, 0);
  store_->SetMessageFileChooser([](MessageFileKind kind, uint32_t host) {
    if (host != Address(10, 0, 0, 2)) return std::optional<std::string>();
    return std::optional<std::string>(kind == MessageFileKind::kSignOn ? "C:\\on.txt"
                                                                       : "C:\\off.txt");
  });
  EXPECT_EQ(Ask(TVRK_SignOnMes, "", "", Address(10, 0, 0, 2)).aux, "C:\\on.txt");
  EXPECT_EQ(Ask(TVRK_SignOffMes, "", "", Address(10, 0, 0, 2)).aux, "C:\\off.txt");
  EXPECT_EQ(Ask(TVRK_SignOffMes, "", "", Address(10, 0, 0, 3)).result, 0);
}

TEST_F(SecurityTest, DestroyingTheStoreRestoresTheFallback) {
  Start("[USER=u]\nTimeOut=5\n");
  EXPECT_TRUE(HasAccountStore());
  // HasAccountStore follows the store's lifetime: it turns false once the store is destroyed.
  store_.reset();
  EXPECT_FALSE(HasAccountStore());
}

}  // namespace
}  // namespace tovrik
