// The password answers of the store against a real configuration file: what
// is read through inheritance and what is written back, and where.
#include <crypt.h>
#include <gtest/gtest.h>

#include <string>

#include "account_store_env.h"
#include "accounts/otp.h"
#include "accounts/passphrase.h"

namespace tovrik {
namespace {

using testing::AccountStoreTest;
using testing::ReadOnlyConfig;

// Builds the expected stored values with the system crypt_r, so the store is checked against an
// outside implementation.
std::string SystemCrypt(const std::string& password, const std::string& salt) {
  crypt_data data{};
  return crypt_r(password.c_str(), salt.c_str(), &data);
}

// Turns on crypt storage for every test of this fixture; tests that need plain text switch it off
// again.
class PasswordStoreTest : public AccountStoreTest {
 protected:
  void SetUp() override {
    AccountStoreTest::SetUp();
    ProcessGlobalSettings().encrypt_passwords = true;
  }
};

TEST_F(PasswordStoreTest, CryptPasswords) {
  // The stored value is classic crypt, which reads only eight characters, so "secret12 and more"
  // also passes.
  Start("[USER=gina]\nPassword=" + SystemCrypt("secret12", "ab") + "\n");
  const struct {
    const char* given;
    int32_t result;
  } kCases[] = {{"secret12", 1}, {"secret12 and more", 1}, {"secret1", 0}, {"Secret12", 0}};
  for (const auto& c : kCases)
    EXPECT_EQ(Ask(TVRK_Password, "gina", c.given).result, c.result) << c.given;
}

TEST_F(PasswordStoreTest, PassChangeWritesCryptFormIntoTheUsersOwnSection) {
  const std::string group_password = SystemCrypt("grouppw1", "zz");
  // alice has no Password or ChangePassword of her own and gets both from the staff group.
  Start("[GROUP=staff]\nChangePassword=YES\nPassword=" + group_password +
        "\n[USER=alice]\nGroup=staff\n[USER=bob]\nChangePassword=NO\nPassword=old\n");

  EXPECT_EQ(Ask(TVRK_PassChange, "alice", "newpass1").result, 1);
  const std::string stored = Key("USER=alice", "Password");
  // Thirteen characters led by two lower-case letters is the classic crypt form, with the salt
  // picked by the store.
  ASSERT_EQ(stored.size(), 13u);
  EXPECT_TRUE(stored[0] >= 'a' && stored[0] <= 'z' && stored[1] >= 'a' && stored[1] <= 'z');
  // Re-running crypt with the salt taken from the stored value proves it is the new password.
  EXPECT_EQ(stored, SystemCrypt("newpass1", stored.substr(0, 2)));
  EXPECT_EQ(Key("GROUP=staff", "Password"), group_password) << "the group keeps its own";
  EXPECT_EQ(Ask(TVRK_Password, "alice", "newpass1").result, 1);
  // alice's own Password now overrides the group's, so the group password no longer logs her in.
  EXPECT_EQ(Ask(TVRK_Password, "alice", "grouppw1").result, 0);

  // Each refused change below must leave the file text exactly as it was.
  const std::string before = ReadIni();
  EXPECT_EQ(Ask(TVRK_PassChange, "bob", "newpass1").result, 0) << "ChangePassword=NO";
  EXPECT_EQ(Ask(TVRK_PassChange, "alice", "").result, 0) << "an empty password";
  EXPECT_EQ(Ask(TVRK_PassChange, "anonymous", "newpass1").result, 0);
  EXPECT_EQ(ReadIni(), before);
}

TEST_F(PasswordStoreTest, PassChangeInPlainForm) {
  ProcessGlobalSettings().encrypt_passwords = false;
  Start("[USER=** Default **]\nChangePassword=on\n[USER=carl]\nPassword=old\n");
  EXPECT_EQ(Ask(TVRK_PassChange, "carl", "fresh one").result, 1);
  EXPECT_EQ(Key("USER=carl", "Password"), "fresh one");
  // The inherited ChangePassword does not cause a write into the default section.
  EXPECT_EQ(Key("USER=** Default **", "Password"), "<missing>");
}

TEST_F(PasswordStoreTest, NothingIsWrittenIntoTheDefaultAccount) {
  ProcessGlobalSettings().encrypt_passwords = false;
  Start(
      "[USER=** Default **]\nChangePassword=YES\nPassword=shared\nRatiosEnable=YES\n"
      "QuotaEnable=YES\nQuotaMaxCurrent=100,0\n");
  const std::string before = ReadIni();
  const struct {
    uint32_t kind;
    const char* aux;
  } kWrites[] = {
      {TVRK_PassChange, "mine now"}, {TVRK_RatioCredit, "1000"}, {TVRK_QuotaChange, "-10"}};
  // The name is written in different case from the section, and each of the three write kinds is
  // still refused.
  for (const auto& w : kWrites) EXPECT_EQ(Ask(w.kind, "** DEFAULT **", w.aux).result, 0) << w.kind;
  EXPECT_EQ(ReadIni(), before);
  // A user with no section who inherits ChangePassword=YES from the default account may still
  // change the password.
  EXPECT_EQ(Ask(TVRK_PassChange, "someone", "own one").result, 1) << "others still may";
}

TEST_F(PasswordStoreTest, PassChangeThatCannotBeStoredIsRefused) {
  Start("[USER=dana]\nChangePassword=YES\nPassword=old\n");
  ProcessGlobalSettings().encrypt_passwords = false;
  {
    // The configuration stays read-only only inside this block.
    ReadOnlyConfig read_only(root_);
    ASSERT_TRUE(read_only.ok());
    EXPECT_EQ(Ask(TVRK_PassChange, "dana", "newpass1").result, 0);
  }
  // A change that could not be written is refused, and the file keeps the old value.
  EXPECT_EQ(Key("USER=dana", "Password"), "old");
}

// A one-time-password account whose phrase and type come from its group,
// under a pass-phrase key of the operator's choosing.
class OtpStoreTest : public PasswordStoreTest {
 protected:
  // A key other than kDefaultPassphraseKey, so the tests show that the configured key is the one
  // used.
  static constexpr const char* kKey = "operator's own key";
  static constexpr const char* kPhrase = "olga's pass phrase";

  // olga has only a Group line; the password type, encoded phrase and ChangePassword all come by
  // inheritance.
  void SetUp() override {
    PasswordStoreTest::SetUp();
    Start(std::string("[GLOBAL]\nPassphraseKey=") + kKey +
          "\n[USER=** Default **]\nChangePassword=YES\n"
          "[GROUP=otp]\nPasswordType=OTP S/KEY MD5\nPassword=" +
          EncodePassphrase(kPhrase, kKey) + "\n[USER=olga]\nGroup=otp\n");
  }

  // Asks for a challenge and returns its seed, checking the sequence.
  std::string Challenge(uint32_t session, unsigned sequence) {
    // The last argument is the session that asks for the challenge.
    const auto answer = Ask(TVRK_PassChallenge, "olga", "", 0, session);
    EXPECT_EQ(answer.result, 1);
    const std::string prefix = "331 Response to otp-md5 " + std::to_string(sequence) + " ";
    EXPECT_EQ(answer.aux.substr(0, prefix.size()), prefix) << answer.aux;
    const std::string rest = answer.aux.substr(prefix.size());
    // The seed is the word that follows the sequence number in the answer.
    return rest.substr(0, rest.find(' '));
  }

  // Computes the six-word answer as a client would, from the same phrase, seed and sequence.
  static std::string Response(const std::string& seed, unsigned sequence) {
    OtpValue value;
    EXPECT_TRUE(OtpInitialHash(OtpHash::kMd5, seed, kPhrase, &value));
    return OtpToWords(OtpSteps(value, OtpHash::kMd5, sequence));
  }
};

TEST_F(OtpStoreTest, ChallengeAndResponse) {
  const std::string seed = Challenge(7, 999);
  // The challenge state is written into olga's own section as soon as the challenge is issued.
  EXPECT_NE(Key("USER=olga", "SKEYValues"), "<missing>");
  EXPECT_EQ(Key("GROUP=otp", "SKEYValues"), "<missing>") << "state goes to the own section";

  // While session 7's challenge is open, another session is locked out.
  EXPECT_EQ(Ask(TVRK_PassChallenge, "olga", "", 0, 8).aux,
            "431 Account temporarily locked for other user, please try later.");
  const std::string response = Response(seed, 999);
  const std::string state = Key("USER=olga", "SKEYValues");
  // A correct answer from another session is refused and leaves the state unchanged.
  EXPECT_EQ(Ask(TVRK_Password, "olga", response, 0, 8).result, 0) << "not this session's";
  EXPECT_EQ(Key("USER=olga", "SKEYValues"), state);

  EXPECT_EQ(Ask(TVRK_Password, "olga", response, 0, 7).result, 1);
  OtpValue used;
  ASSERT_TRUE(OtpFromWords(response, &used));
  // After success the state records the value just used, the next sequence 998, and the seed.
  EXPECT_EQ(Key("USER=olga", "SKEYValues"), "0 0 " + OtpToHex(used) + " 998 " + seed);
  // The same answer is refused the second time.
  EXPECT_EQ(Ask(TVRK_Password, "olga", response, 0, 7).result, 0) << "no replay";

  // A later session gets the next challenge, one step down, with the same seed.
  EXPECT_EQ(Challenge(8, 998), seed);
  EXPECT_EQ(Ask(TVRK_Password, "olga", Response(seed, 998), 0, 8).result, 1);
}

TEST_F(OtpStoreTest, ResponseCountsOnlyOnceItsUseIsStored) {
  const std::string seed = Challenge(7, 999);
  const std::string response = Response(seed, 999);
  {
    ReadOnlyConfig read_only(root_);
    ASSERT_TRUE(read_only.ok());
    // A right answer whose use cannot be written is refused.
    EXPECT_EQ(Ask(TVRK_Password, "olga", response, 0, 7).result, 0);
  }
  // The challenge is still open, so the same answer works once it sticks.
  EXPECT_EQ(Ask(TVRK_Password, "olga", response, 0, 7).result, 1);
  // Once its use is stored, the answer is accepted and cannot be used again.
  EXPECT_EQ(Ask(TVRK_Password, "olga", response, 0, 7).result, 0);
}

TEST_F(OtpStoreTest, PassphraseKeyIsASetting) {
  EXPECT_EQ(Ask(TVRK_VerifyPasswd, "olga", kPhrase).result, 1);
  std::string ini = ReadIni();
  ini.replace(ini.find(kKey), std::string(kKey).size(), "another key");
  WriteIni(ini);
  // The file now names another key, but the key in use changes only at reload.
  EXPECT_EQ(Ask(TVRK_VerifyPasswd, "olga", kPhrase).result, 1) << "read at reload only";
  store_->RequestListReload();
  // After reload the stored phrase is decoded with the wrong key and no longer matches.
  EXPECT_EQ(Ask(TVRK_VerifyPasswd, "olga", kPhrase).result, 0);
}

TEST_F(OtpStoreTest, DefaultPassphraseKeyWhenUnset) {
  // Replaces the fixture's configuration with one that has no PassphraseKey, so the default key
  // must decode the phrase.
  Start("[USER=pete]\nPasswordType=OTP S/KEY MD4\nPassword=" +
        EncodePassphrase("pete's phrase", kDefaultPassphraseKey) + "\n");
  EXPECT_EQ(Ask(TVRK_VerifyPasswd, "pete", "pete's phrase").result, 1);
}

TEST_F(OtpStoreTest, NewPhraseStartsANewChain) {
  Challenge(7, 999);
  // Changing the phrase after a challenge has been issued.
  EXPECT_EQ(Ask(TVRK_PassChange, "olga", "a brand new phrase").result, 1);
  EXPECT_EQ(Key("USER=olga", "Password"), EncodePassphrase("a brand new phrase", kKey));
  // The old chain state is removed from olga's section, and the group's phrase stays as it was.
  EXPECT_EQ(Key("USER=olga", "SKEYValues"), "<missing>");
  EXPECT_EQ(Key("GROUP=otp", "Password"), EncodePassphrase(kPhrase, kKey));
}

TEST_F(OtpStoreTest, RegularAccountsGetNoChallenge) {
  Start("[USER=reg]\nPassword=x\n");
  // A regular account is refused a challenge, and no state is written.
  EXPECT_EQ(Ask(TVRK_PassChallenge, "reg").result, 0);
  EXPECT_EQ(Key("USER=reg", "SKEYValues"), "<missing>");
}

}  // namespace
}  // namespace tovrik
