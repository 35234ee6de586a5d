// The login state of a session: how the USER argument becomes the account
// name, and when wrong passwords end the session.
#include "session/login_state.h"

#include <string>

#include <gtest/gtest.h>

namespace tovrik {
namespace {

TEST(LoginStateName, UserArgumentBecomesTheAccountName) {
  const std::string forty_five(45, 'b');
  const struct {
    std::string argument;
    std::string name;
    bool anonymous;
  } kCases[] = {
      {"alice", "ALICE", false},
      {"Alice@client.example", "ALICE", false},
      {"ftp", "ANONYMOUS", true},
      {"FTP", "ANONYMOUS", true},
      {"Ftp@somewhere", "ANONYMOUS", true},
      {"anonymous", "ANONYMOUS", true},
      {"AnonyMous@x", "ANONYMOUS", true},
      {"ftpx", "FTPX", false},
      {"anonymous2", "ANONYMOUS2", false},
      {"@alice", "", false},
      {"", "", false},
      // The name is cut at 39 characters before the "@" is looked for.
      {forty_five, std::string(39, 'B'), false},
      {std::string(38, 'c') + "@d", std::string(38, 'C'), false},
      {std::string(40, 'e') + "@f", std::string(39, 'E'), false},
  };
  for (const auto& c : kCases) {
    LoginState login;
    login.GiveUser(c.argument);
    EXPECT_EQ(c.name, login.user_name()) << c.argument;
    EXPECT_EQ(c.anonymous, login.anonymous()) << c.argument;
  }
}

TEST(LoginStateName, RawUserKeepsTheArgumentUpTo149Characters) {
  LoginState login;
  login.GiveUser("Bob@Client");
  EXPECT_EQ("Bob@Client", login.raw_user());
  login.GiveUser(std::string(200, 'x'));
  EXPECT_EQ(std::string(149, 'x'), login.raw_user());
  // "FTP" stands for the anonymous account also where the raw name is used.
  login.GiveUser("ftp@host");
  EXPECT_EQ("ANONYMOUS", login.raw_user());
}

TEST(LoginStateName, ForgetUserKeepsTheDirectories) {
  LoginState login;
  login.GiveUser("alice");
  login.EnterHome("C:\\Srv\\Alice", false);
  login.ForgetUser();
  EXPECT_EQ("", login.user_name());
  EXPECT_EQ("C:\\Srv\\Alice", login.home_dir());
  EXPECT_EQ("C:\\Srv\\Alice", login.current_dir());
}

TEST(LoginStateHome, EnterHomeSetsBothDirectoriesInTheConfiguredCase) {
  const struct {
    bool lower_case;
    const char* dir;
  } kCases[] = {{false, "C:\\Srv\\FTP\\Alice"}, {true, "c:\\srv\\ftp\\alice"}};
  for (const auto& c : kCases) {
    LoginState login;
    login.set_current_dir("C:\\elsewhere");
    login.EnterHome("C:\\Srv\\FTP\\Alice", c.lower_case);
    EXPECT_EQ(c.dir, login.home_dir());
    EXPECT_EQ(c.dir, login.current_dir());
  }
}

// Counts wrong passwords until the state says the client had enough; returns
// how many it took (0 when `limit` tries were not enough).
int WrongPasswordsUntilDisconnect(LoginState& login, int limit = 50) {
  for (int i = 1; i <= limit; ++i)
    if (login.CountWrongPassword()) return i;
  return 0;
}

TEST(LoginStatePasswords, ThreeTriesBeforeTheFirstLogin) {
  LoginState login;
  EXPECT_EQ(3, WrongPasswordsUntilDisconnect(login));
}

TEST(LoginStatePasswords, TenTriesAfterALogin) {
  LoginState login;
  login.EnterHome("C:\\", false);
  EXPECT_EQ(10, WrongPasswordsUntilDisconnect(login));
}

TEST(LoginStatePasswords, FailuresBeforeALoginDoNotCountAfterIt) {
  LoginState login;
  EXPECT_FALSE(login.CountWrongPassword());
  EXPECT_FALSE(login.CountWrongPassword());
  login.EnterHome("C:\\", false);
  EXPECT_EQ(10, WrongPasswordsUntilDisconnect(login));
}

TEST(LoginStatePasswords, LaterLoginsDoNotRestartTheCount) {
  // Once logged in, all later failures of the session count together.
  LoginState login;
  login.EnterHome("C:\\", false);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(login.CountWrongPassword());
  login.EnterHome("C:\\", false);
  EXPECT_EQ(4, WrongPasswordsUntilDisconnect(login));
}

TEST(LoginStateReset, ResetKeepsThePasswordCountAndTheMessageSwitch) {
  LoginState login;
  login.GiveUser("ftp");
  EXPECT_FALSE(login.CountWrongPassword());
  EXPECT_FALSE(login.CountWrongPassword());
  login.set_message_files_on(false);
  login.set_listing_switches(true, true);
  login.set_current_dir("C:\\pub");
  login.Reset();
  EXPECT_EQ("", login.user_name());
  EXPECT_EQ("", login.raw_user());
  EXPECT_FALSE(login.anonymous());
  EXPECT_EQ("C:\\", login.home_dir());
  EXPECT_EQ("C:\\", login.current_dir());
  EXPECT_FALSE(login.hide_hidden());
  EXPECT_FALSE(login.relative_paths());
  EXPECT_FALSE(login.message_files_on());
  // The third wrong password of the connection still ends it.
  EXPECT_TRUE(login.CountWrongPassword());
}

TEST(LoginStateReset, ResetAfterALoginKeepsTheLaterLimit) {
  LoginState login;
  login.EnterHome("C:\\home", false);
  login.Reset();
  EXPECT_EQ(10, WrongPasswordsUntilDisconnect(login));
}

}  // namespace
}  // namespace tovrik
