// The Users and Groups setup pages against real files: one change through
// the page gives exactly the expected file (comments, unknown keys and the
// server's own state kept), passwords are stored in the form the login
// check accepts and never sent back, inherited values name their source,
// rename, copy and delete act on whole accounts, and a hand edit of a key
// the page edits refuses the save while the server's own writes do not.

#include "console/setup/accounts_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/passphrase.h"
#include "accounts/password_check.h"
#include "accounts/skey_values.h"
#include "config/config_test_util.h"
#include "console/setup/setup_form.h"

namespace tovrik {
namespace {

using accounts_page::Kind;
using nlohmann::json;
using testing::AgeFile;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

constexpr char kFixture[] =
    "; accounts of the test server\n"
    "[GLOBAL]\n"
    "EncryptPasswords=NO\n"
    "\n"
    "[USER=** Default **]\n"
    "TimeOut=45\n"
    "Access1=/srv/ftp/pub,RL\n"
    "\n"
    "[GROUP=staff]\n"
    "; the staff share one upload area\n"
    "TimeOut=30\n"
    "Access1=/srv/ftp/staff,RWLP\n"
    "X-Tool=kept\n"
    "\n"
    "[USER=alice]\n"
    "; alice keeps her own rules\n"
    "Password=abNANd1rDfiNc\n"
    "Group=staff\n"
    "Enable=TRUE\n"
    "HomeDir=/srv/ftp/alice\n"
    "TimeOut=\n"
    "Access1=/srv/ftp/alice,RWDLMCP\n"
    "RatiosCredit=2.500000\n"
    "QuotaMaxCurrent=1000,400\n"
    "Custom=unknown key\n"
    "\n"
    "[USER=alice@2]\n"
    "HomeDir=/srv/ftp/alice2\n"
    "\n"
    "[USER=bob]\n"
    "Group=Staff\n"
    "PasswordType=OTP S/KEY MD5\n"
    "TimeOut=30 minutes\n"
    "HideHidden=Y\n"
    "Password=phrase of bob\n"
    "SKEYValues=0 0 0123456789ABCDEF 512 abcd123\n";

class AccountsPageTest : public ::testing::Test {
 protected:
  AccountsPageTest() : path_(dir_.File("TOVRIK.INI")) {
    WriteText(path_, kFixture);
    effects_.accounts_changed = [this] { ++changes_; };
    effects_.now = [] { return int64_t{1700000000}; };
  }

  json Page(Kind kind = Kind::kUsers) {
    return accounts_page::Load(*file_.Snapshot(), kind, {false, false, ""});
  }

  static json Account(const json& page, const std::string& name) {
    for (const json& account : page["accounts"])
      if (account["name"] == name) return account;
    return nullptr;
  }

  // The form as loaded for `name`, with `change` applied to its values.
  ConsoleAnswer SaveForm(const std::string& name, const json& change, Kind kind = Kind::kUsers) {
    json account = Account(Page(kind), name);
    json values = account["values"];
    values["Access"] = account["access"];
    values["IP"] = account["ip"];
    values.update(change);
    return accounts_page::Save(
        file_,
        {{"action", "save"}, {"account", name}, {"values", values}, {"base", account["base"]}},
        kind, effects_);
  }

  ConsoleAnswer Operate(const std::string& action, const std::string& name, const std::string& to,
                        Kind kind = Kind::kUsers) {
    json account = Account(Page(kind), name);
    return accounts_page::Save(
        file_, {{"action", action}, {"account", name}, {"to", to}, {"base", account["base"]}}, kind,
        effects_);
  }

  static std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }

  TempDir dir_;
  std::string path_;
  IniFile file_{path_};
  AccountsPageEffects effects_;
  int changes_ = 0;
};

// The golden files: one change through each page, the exact file after it.
TEST_F(AccountsPageTest, OneChangeGivesExactlyTheExpectedFile) {
  struct Case {
    const char* name;
    Kind kind;
    std::string account;
    std::string action;  // "save" or an operation
    json change;         // save: the changed fields; operation: the new name
    std::string expected;
  };
  const std::vector<Case> cases = {
      // TimeOut set where it was empty, a rule added last, Enable=TRUE kept
      // as written although the form says YES.
      {"UserSave",
       Kind::kUsers,
       "alice",
       "save",
       {{"TimeOut", "15"},
        {"Enable", "YES"},
        {"Access", {"/srv/ftp/alice,RWDLMCP", "/srv/ftp/pub,RL"}}},
       Replaced(Replaced(kFixture, "TimeOut=\n", "TimeOut=15\n"), "Custom=unknown key\n",
                "Custom=unknown key\nAccess2=/srv/ftp/pub,RL\n")},
      // Emptied fields delete their keys; the quota keeps the used bytes.
      {"UserClearsAndQuota",
       Kind::kUsers,
       "alice",
       "save",
       {{"HomeDir", ""}, {"QuotaMax", "5000"}, {"Enable", "NO"}},
       Replaced(
           Replaced(Replaced(kFixture, "HomeDir=/srv/ftp/alice\n", ""), "Enable=TRUE", "Enable=NO"),
           "QuotaMaxCurrent=1000,400", "QuotaMaxCurrent=5000,400")},
      {"GroupSave",
       Kind::kGroups,
       "staff",
       "save",
       {{"TimeOut", "20"}, {"RatiosEnable", "yes"}, {"Access", json::array()}},
       Replaced(kFixture, "TimeOut=30\nAccess1=/srv/ftp/staff,RWLP\nX-Tool=kept\n",
                "TimeOut=20\nX-Tool=kept\nRatiosEnable=YES\n")},
      // A renamed group: its header in place, both members follow (bob's
      // Group differs in letter case).
      {"GroupRename", Kind::kGroups, "staff", "rename", "crew",
       Replaced(Replaced(Replaced(kFixture, "[GROUP=staff]", "[GROUP=crew]"), "Group=staff",
                         "Group=crew"),
                "Group=Staff", "Group=crew")},
      // A renamed user keeps every key and comment, its IP-home section too.
      {"UserRename", Kind::kUsers, "alice", "rename", "carol",
       Replaced(Replaced(kFixture, "[USER=alice]", "[USER=carol]"), "[USER=alice@2]",
                "[USER=carol@2]")},
      {"UserCopy", Kind::kUsers, "alice", "copy", "dave",
       std::string(kFixture) + "\n[USER=dave]\nPassword=abNANd1rDfiNc\nGroup=staff\nEnable=TRUE\n"
                               "HomeDir=/srv/ftp/alice\nTimeOut=\nAccess1=/srv/ftp/alice,RWDLMCP\n"
                               "QuotaMaxCurrent=1000,0\nCustom=unknown key\n"},
      {"UserDelete", Kind::kUsers, "alice@2", "delete", "",
       Replaced(kFixture, "[USER=alice@2]\nHomeDir=/srv/ftp/alice2\n\n", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(path_, kFixture);
    changes_ = 0;
    ConsoleAnswer answer = c.action == "save"
                               ? SaveForm(c.account, c.change, c.kind)
                               : Operate(c.action, c.account, c.change.get<std::string>(), c.kind);
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(ReadText(path_), c.expected);
    EXPECT_EQ(changes_, 1);
  }
}

TEST_F(AccountsPageTest, EmptyFieldsShowTheInheritedValueAndItsSource) {
  json page = Page();
  json alice = Account(page, "alice");
  // TimeOut= is empty in alice's section: the group's value shows.
  EXPECT_EQ(alice["values"]["TimeOut"], "");
  EXPECT_EQ(alice["inherited"]["TimeOut"], json({{"value", "30"}, {"from", "GROUP=staff"}}));
  EXPECT_EQ(alice["chain"], json({"USER=alice", "GROUP=staff", "USER=** Default **"}));
  EXPECT_EQ(alice["access_inherited"],
            json({{{"rule", "/srv/ftp/staff,RWLP"}, {"from", "GROUP=staff"}},
                  {{"rule", "/srv/ftp/pub,RL"}, {"from", "USER=** Default **"}}}));
  // A per-IP-home section inherits from the default account only (it names
  // no group of its own) and says which home it is for.
  json home = Account(page, "alice@2");
  EXPECT_EQ(home["role"], "home");
  EXPECT_EQ(home["home"], "2");
  EXPECT_EQ(home["inherited"]["TimeOut"]["from"], "USER=** Default **");
  // The default account comes first; it inherits nothing.
  EXPECT_EQ(page["accounts"][0]["role"], "default");
  EXPECT_TRUE(page["accounts"][0]["inherited"].empty());
  EXPECT_EQ(Account(Page(Kind::kGroups), "staff")["inherited"]["TimeOut"]["value"], "45");
}

TEST_F(AccountsPageTest, StoredPasswordsAndPassPhrasesAreNeverSentToThePage) {
  std::string text = Page().dump();
  for (const char* secret : {"abNANd1rDfiNc", "phrase of bob"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  json bob = Account(Page(), "bob");
  EXPECT_EQ(bob["otp"], json({{"valid", true}, {"sequence", 512}, {"seed", "abcd123"}}));
  EXPECT_EQ(bob["password"]["own"], true);
}

TEST_F(AccountsPageTest, NewPasswordIsStoredInTheFormTheLoginCheckAccepts) {
  struct Case {
    const char* name;
    bool encrypted;
    bool yescrypt;
  };
  const std::vector<Case> cases = {
      {"DesCrypt", true, false},
      {"Yescrypt", true, true},
      {"AsTyped", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(path_, kFixture);
    effects_.password_settings = [&] {
      return AccountPasswordSettings{c.encrypted, c.yescrypt, std::string(kDefaultPassphraseKey)};
    };
    ASSERT_EQ(SaveForm("alice", {{"NewPassword", "n3w pass"}}).status, 200);
    std::string stored = IniFile(path_).ReadString("USER=alice", "Password");
    EXPECT_TRUE(CheckRegularPassword(stored, "n3w pass", c.encrypted)) << stored;
    EXPECT_FALSE(CheckRegularPassword(stored, "other", c.encrypted)) << stored;
    EXPECT_EQ(stored == "n3w pass", !c.encrypted) << stored;
    if (c.encrypted) {
      EXPECT_EQ(stored.size() == 13, !c.yescrypt) << stored;
    }
  }
}

TEST_F(AccountsPageTest, OneTimePasswordAccountsStoreThePhraseAndRestartTheChain) {
  const std::string key(kDefaultPassphraseKey);
  effects_.password_settings = [&] { return AccountPasswordSettings{true, false, key}; };
  // A new pass phrase: encoded, and the old chain deleted.
  ASSERT_EQ(SaveForm("bob", {{"NewPassword", "a new phrase"}}).status, 200);
  IniFile check(path_);
  EXPECT_EQ(check.ReadString("USER=bob", "Password"), EncodePassphrase("a new phrase", key));
  EXPECT_EQ(check.ReadString("USER=bob", "SKEYValues", "(none)"), "(none)");
  // Re-initialised: a new chain at 999 derived from the stored phrase.
  ASSERT_EQ(SaveForm("bob", {{"ReinitOtp", true}}).status, 200);
  SkeyState state;
  ASSERT_EQ(ParseSkeyValues(IniFile(path_).ReadString("USER=bob", "SKEYValues"), &state), 5);
  EXPECT_EQ(state.sequence, 999u);
  SkeyState expected = OtpNewChain(OtpHash::kMd5, "a new phrase", {}, 1700000000);
  EXPECT_EQ(state.last_key, expected.last_key);
  EXPECT_EQ(state.seed, expected.seed);
}

TEST_F(AccountsPageTest, HandEditOfAnEditedKeyRefusesButServerWritesDoNot) {
  struct Case {
    const char* name;
    std::string from;
    std::string to;
    int status;
  };
  const std::vector<Case> cases = {
      {"HomeDirByHand", "HomeDir=/srv/ftp/alice", "HomeDir=/srv/other", 409},
      {"RuleByHand", "Access1=/srv/ftp/alice,RWDLMCP", "Access1=/srv/ftp/alice,R", 409},
      {"QuotaMaximumByHand", "QuotaMaxCurrent=1000,400", "QuotaMaxCurrent=2000,400", 409},
      {"CreditByServer", "RatiosCredit=2.500000", "RatiosCredit=7.000000", 200},
      {"QuotaUseByServer", "QuotaMaxCurrent=1000,400", "QuotaMaxCurrent=1000,900", 200},
      {"PasswordBySitePswd", "Password=abNANd1rDfiNc", "Password=cdXXXXXXXXXXX", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(path_, kFixture);
    json alice = Account(Page(), "alice");
    std::string edited = Replaced(kFixture, c.from, c.to);
    WriteText(path_, edited);
    AgeFile(path_);
    json values = alice["values"];
    values["Access"] = alice["access"];
    values["IP"] = alice["ip"];
    values["TimeOut"] = "5";
    ConsoleAnswer answer = accounts_page::Save(
        file_, {{"account", "alice"}, {"values", values}, {"base", alice["base"]}}, Kind::kUsers,
        effects_);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    std::string expected = c.status == 409 ? edited : Replaced(edited, "TimeOut=\n", "TimeOut=5\n");
    EXPECT_EQ(ReadText(path_), expected);
  }
}

TEST_F(AccountsPageTest, ValuesThatCannotBeStoredAreRefusedWithNothingWritten) {
  struct Case {
    json change;
    const char* field;
  };
  const std::vector<Case> cases = {
      {{{"TimeOut", "ten"}}, "TimeOut"},
      {{{"MaxNrUsers", "1.5"}}, "MaxNrUsers"},
      {{{"RatioUp", "-1"}}, "RatioUp"},
      {{{"Enable", "maybe"}}, "Enable"},
      {{{"Ratios", "Forever"}}, "Ratios"},
      {{{"QuotaMax", "12k"}}, "QuotaMax"},
      {{{"HomeDir", "/a\n[USER=evil]"}}, "HomeDir"},
      {{{"Access", {"/srv,RX"}}}, "Access"},
      {{{"Access", {",RL"}}}, "Access"},
      {{{"IP", {"X,1.2.3.4"}}}, "IP"},
      {{{"NewPassword", "two\nlines"}}, "NewPassword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change.dump());
    ConsoleAnswer answer = SaveForm("alice", c.change);
    EXPECT_EQ(answer.status, 422) << answer.body;
    EXPECT_EQ(json::parse(answer.body)["field"], c.field);
    EXPECT_EQ(ReadText(path_), kFixture);
  }
}

// "30 minutes" reads as 30 and "Y" as false; the page would not write
// either, but sending them back unchanged must not block or rewrite them.
TEST_F(AccountsPageTest, HandWrittenValuesSentBackUnchangedAreKept) {
  ASSERT_EQ(SaveForm("bob", {{"Note", "hand-written values"}}).status, 200);
  EXPECT_EQ(ReadText(path_), std::string(kFixture) + "Note=hand-written values\n");
  ConsoleAnswer changed = SaveForm("bob", {{"TimeOut", "40 minutes"}});
  EXPECT_EQ(changed.status, 422);
  EXPECT_EQ(json::parse(changed.body)["field"], "TimeOut");
}

// An old file written in a Windows code page: "B\xfcro" is no UTF-8.
TEST_F(AccountsPageTest, ValuesThatAreNoUtf8AreShownReplaced) {
  WriteText(path_, std::string(kFixture) + "Note=B\xfcro\n");
  ConsoleAnswer answer = SetupJson(200, Page());
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(Account(json::parse(answer.body), "bob")["values"]["Note"], "B\xef\xbf\xbdro");
}

TEST_F(AccountsPageTest, NamesAreCheckedAndNeverTakeAnotherAccount) {
  struct Case {
    const char* action;
    const char* from;
    const char* to;
    int status;
  };
  const std::vector<Case> cases = {
      {"rename", "alice", "BOB", 409},  // taken, in another letter case
      {"copy", "alice", "bob", 409},         {"rename", "bob", "alice", 409},
      {"rename", "alice", "a]b", 422},       {"rename", "alice", " x", 422},
      {"rename", "alice", "x@home", 422},  // not the number of an IP home
      {"rename", "** Default **", "x", 422}, {"delete", "nobody", "", 409},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.from + " " + c.to);
    ConsoleAnswer answer = accounts_page::Save(
        file_, {{"action", c.action}, {"account", c.from}, {"to", c.to}, {"base", json::object()}},
        Kind::kUsers, effects_);
    if (std::string(c.from) != "nobody") answer = Operate(c.action, c.from, c.to);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    EXPECT_EQ(ReadText(path_), kFixture);
  }
  // A new account: created with its keys; a name already there is refused.
  json values = Account(Page(), "bob")["values"];
  for (auto& [key, value] : values.items()) value = "";
  values["Access"] = json::array({"/srv/ftp/new,RL"});
  values["IP"] = json::array();
  json create = {{"account", "newbie"}, {"create", true}, {"values", values}, {"base", {}}};
  ASSERT_EQ(accounts_page::Save(file_, create, Kind::kUsers, effects_).status, 200);
  EXPECT_EQ(ReadText(path_), std::string(kFixture) + "\n[USER=newbie]\nAccess1=/srv/ftp/new,RL\n");
  EXPECT_EQ(accounts_page::Save(file_, create, Kind::kUsers, effects_).status, 409);
}

}  // namespace
}  // namespace tovrik
