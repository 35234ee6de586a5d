/*
 * Tests of the S/Key state line and of the one-time-password challenge and response built on it.
 * ParseSkeyValues and FormatSkeyValues convert between SkeyState and a line of challenge time,
 * challenge owner, last key in hex, sequence and seed. IssueOtpChallenge takes the stored line, or
 * none, and gives a new state plus a lock flag. CheckOtpResponse compares a response with the
 * stored key and returns whether it was accepted, along with the new line or no line at all.
 * Expected keys are computed independently with OtpInitialHash and OtpSteps.
 */
#include <gtest/gtest.h>

#include <string>

#include "accounts/otp.h"
#include "accounts/skey_values.h"

namespace tovrik {
namespace {

// A fixed clock, so seeds and the 120-second lock window give the same results on every run.
constexpr std::time_t kNow = 1764936000;
// Session ids that own a challenge: kMe is the asking session, kOther a competing one.
constexpr uint64_t kMe = 17;
constexpr uint64_t kOther = 18;
constexpr std::string_view kPhrase = "a pass phrase of ours";

// The one-time password for `sequence` of the chain (phrase, seed), by the
// RFC 2289 functions that the RFC vectors check.
OtpValue ChainValue(OtpHash hash, std::string_view seed, unsigned steps) {
  OtpValue value{};
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(OtpInitialHash(hash, seed, kPhrase, &value));
  return OtpSteps(value, hash, steps);
}

// A stored state whose next challenge presents `sequence`.
std::string StoredChain(OtpHash hash, std::string_view seed, unsigned sequence, uint64_t time = 0,
                        uint64_t owner = 0) {
  // The stored key is the value for sequence + 1, i.e. the password for `sequence` hashed once
  // more; a right response hashed once must equal it. Time and owner 0 mean no challenge is
  // outstanding.
  return FormatSkeyValues(
      {time, owner, OtpToHex(ChainValue(hash, seed, sequence + 1)), sequence, std::string(seed)});
}

TEST(SkeyValuesTest, ParsesTheStoredLine) {
  const struct {
    std::string_view text;
    int fields;
    SkeyState want;
  } kCases[] = {
      {"1764936000 42 0123456789ABCDEF 998 abcd123",
       5,
       {1764936000, 42, "0123456789ABCDEF", 998, "abcd123"}},
      {"  0   0 0123456789ABCDEF 999 seed  ", 5, {0, 0, "0123456789ABCDEF", 999, "seed"}},
      {"0 0 0123456789ABCDEF 999", 4, {0, 0, "0123456789ABCDEF", 999, ""}},
      {"0 0 0123456789ABCDEF", 3, {0, 0, "0123456789ABCDEF", 0, ""}},
      {"5 6", 2, {5, 6, "", 0, ""}},
      {"", 0, {}},
      {"x 0 0123456789ABCDEF 999 seed", 0, {}},
      // The key is cut after 16 characters and the rest is read as the sequence.
      {"0 0 0123456789ABCDEF7 999 seed", 5, {0, 0, "0123456789ABCDEF", 7, "999"}},
      // The seed is taken whole, however long.
      {"0 0 KEY 3 a-seed-of-twenty-chars", 5, {0, 0, "KEY", 3, "a-seed-of-twenty-chars"}},
  };
  for (const auto& c : kCases) {
    SkeyState got;
    EXPECT_EQ(ParseSkeyValues(c.text, &got), c.fields) << '"' << c.text << '"';
    EXPECT_EQ(got.challenge_time, c.want.challenge_time) << c.text;
    EXPECT_EQ(got.challenge_owner, c.want.challenge_owner) << c.text;
    EXPECT_EQ(got.last_key, c.want.last_key) << c.text;
    EXPECT_EQ(got.sequence, c.want.sequence) << c.text;
    EXPECT_EQ(got.seed, c.want.seed) << c.text;
  }
}

TEST(SkeyValuesTest, WritesFiveFieldsSeparatedBySingleBlanks) {
  const SkeyState state{1764936000, 7, "0123456789ABCDEF", 998, "bath123"};
  const std::string text = FormatSkeyValues(state);
  // Fields are joined by single blanks, and parsing the result and formatting it again gives the
  // same text.
  EXPECT_EQ(text, "1764936000 7 0123456789ABCDEF 998 bath123");
  EXPECT_EQ(FormatSkeyValues({0, 0, "FEDCBA9876543210", 999, "seed"}),
            "0 0 FEDCBA9876543210 999 seed");

  SkeyState back;
  ASSERT_EQ(ParseSkeyValues(text, &back), 5);
  EXPECT_EQ(FormatSkeyValues(back), text);
}

TEST(SkeyValuesTest, ChallengeLock) {
  const struct {
    uint64_t time;
    uint64_t owner;
    std::time_t now;
    uint64_t asking;
    bool locked;
  } kCases[] = {
      {0, 0, kNow, kMe, false},                // no challenge outstanding
      {kNow, kOther, kNow, kMe, true},         // another session, just now
      {kNow, kOther, kNow + 119, kMe, true},   // still within 120 seconds
      {kNow, kOther, kNow + 120, kMe, false},  // the lock has run out
      {kNow, kMe, kNow + 1, kMe, false},       // our own challenge
  };
  for (const auto& c : kCases) {
    const SkeyState state{c.time, c.owner, "0123456789ABCDEF", 500, "seed"};
    EXPECT_EQ(OtpChallengeLocked(state, c.asking, c.now), c.locked)
        << c.time << ' ' << c.owner << ' ' << c.now;
  }
}

TEST(SkeyValuesTest, FirstChallengeStartsAChainAt999) {
  for (OtpHash hash : {OtpHash::kMd4, OtpHash::kMd5}) {
    // With no stored line, a chain starts at 999 with the seed NewSeed gives for the current time.
    const OtpChallenge c = IssueOtpChallenge(hash, std::nullopt, kPhrase, kMe, kNow);
    ASSERT_FALSE(c.locked);
    EXPECT_EQ(c.state.challenge_time, static_cast<uint64_t>(kNow));
    EXPECT_EQ(c.state.challenge_owner, kMe);
    EXPECT_EQ(c.state.sequence, 999u);
    EXPECT_EQ(c.state.seed, NewSeed(kNow, ""));
    // The stored key is one step past the password for 999.
    EXPECT_EQ(c.state.last_key, OtpToHex(ChainValue(hash, c.state.seed, 1000)));
  }
}

TEST(SkeyValuesTest, ChallengeKeepsAnOpenChain) {
  const std::string stored = StoredChain(OtpHash::kMd5, "bath123", 500);
  // No pass phrase is needed to reuse an open chain: key, sequence and seed stay, and only the
  // time and owner 17 (kMe) are stamped.
  const OtpChallenge c = IssueOtpChallenge(OtpHash::kMd5, stored, "", kMe, kNow);
  ASSERT_FALSE(c.locked);
  EXPECT_EQ(FormatSkeyValues(c.state), std::to_string(kNow) + " 17 " +
                                           OtpToHex(ChainValue(OtpHash::kMd5, "bath123", 501)) +
                                           " 500 bath123");
}

TEST(SkeyValuesTest, SecondSessionIsLockedOutFor120Seconds) {
  // The challenge is 10 seconds old, so it is locked now. At kNow + 110 it is 120 seconds old, so
  // kMe takes it over at the same sequence.
  const std::string stored = StoredChain(OtpHash::kMd5, "bath123", 500, kNow - 10, kOther);
  EXPECT_TRUE(IssueOtpChallenge(OtpHash::kMd5, stored, kPhrase, kMe, kNow).locked);

  const OtpChallenge later = IssueOtpChallenge(OtpHash::kMd5, stored, kPhrase, kMe, kNow + 110);
  ASSERT_FALSE(later.locked);
  EXPECT_EQ(later.state.challenge_owner, kMe);
  EXPECT_EQ(later.state.sequence, 500u);
}

TEST(SkeyValuesTest, UnusableStateStartsANewChain) {
  for (std::string_view stored :
       {"garbage", "0 0 0123456789ABCDEF 999", "0 0 KEY 1 seed", "0 0 KEY 0 seed"}) {
    const OtpChallenge c = IssueOtpChallenge(OtpHash::kMd4, stored, kPhrase, kMe, kNow);
    ASSERT_FALSE(c.locked) << stored;
    EXPECT_EQ(c.state.sequence, 999u) << stored;
    EXPECT_EQ(c.state.last_key, OtpToHex(ChainValue(OtpHash::kMd4, c.state.seed, 1000))) << stored;
  }
}

TEST(SkeyValuesTest, AccountWithoutPassPhraseGetsThePlaceholder) {
  const OtpChallenge c = IssueOtpChallenge(OtpHash::kMd5, std::nullopt, "", kMe, kNow);
  ASSERT_FALSE(c.locked);
  EXPECT_EQ(FormatSkeyValues(c.state),
            std::to_string(kNow) + " 17 0000000000000000 0 InvalidPassword");
  // The placeholder is never a usable chain: the next challenge replaces it.
  const OtpChallenge again =
      IssueOtpChallenge(OtpHash::kMd5, FormatSkeyValues(c.state), kPhrase, kMe, kNow + 1);
  EXPECT_EQ(again.state.sequence, 999u);
}

TEST(SkeyValuesTest, RightResponseMovesTheChainDown) {
  const OtpChallenge c = IssueOtpChallenge(OtpHash::kMd5, std::nullopt, kPhrase, kMe, kNow);
  const OtpValue response = ChainValue(OtpHash::kMd5, c.state.seed, 999);
  const std::string stored = FormatSkeyValues(c.state);

  // The response is accepted as words, as hex, or as hex split by blanks. The new line clears time
  // and owner, stores the response as the key, and lowers the sequence by one.
  for (const std::string& form :
       {OtpToWords(response), OtpToHex(response),
        "  " + OtpToHex(response).substr(0, 8) + " " + OtpToHex(response).substr(8)}) {
    const OtpCheck check = CheckOtpResponse(OtpHash::kMd5, stored, form, kMe);
    EXPECT_TRUE(check.accepted) << form;
    EXPECT_EQ(check.skey_values, "0 0 " + OtpToHex(response) + " 998 " + c.state.seed) << form;
  }
}

TEST(SkeyValuesTest, WrongResponseUsesTheChallengeUp) {
  const std::string stored = StoredChain(OtpHash::kMd4, "bath123", 500, kNow, kMe);
  const std::string wrong = OtpToWords(ChainValue(OtpHash::kMd4, "bath123", 499));
  const OtpCheck check = CheckOtpResponse(OtpHash::kMd4, stored, wrong, kMe);
  EXPECT_FALSE(check.accepted);
  // A wrong or unreadable response is refused, but the challenge is still used up: the line comes
  // back with time and owner cleared.
  EXPECT_EQ(check.skey_values, StoredChain(OtpHash::kMd4, "bath123", 500));

  const OtpCheck garbage = CheckOtpResponse(OtpHash::kMd4, stored, "no such words", kMe);
  EXPECT_FALSE(garbage.accepted);
  EXPECT_EQ(garbage.skey_values, StoredChain(OtpHash::kMd4, "bath123", 500));
}

TEST(SkeyValuesTest, ResponsesThatLeaveTheStateAlone) {
  const std::string right = OtpToHex(ChainValue(OtpHash::kMd5, "bath123", 500));
  const struct {
    std::string stored;
    std::string response;
    uint64_t session;
    const char* why;
  } kCases[] = {
      {StoredChain(OtpHash::kMd5, "bath123", 500, kNow, kMe), "", kMe, "empty response"},
      {StoredChain(OtpHash::kMd5, "bath123", 500, kNow, kOther), right, kMe, "other's challenge"},
      {StoredChain(OtpHash::kMd5, "bath123", 500), right, kMe, "no challenge (a replay)"},
      {"", right, kMe, "no state"},
      {"1 17 " + right + " 500", right, kMe, "state without seed"},
  };
  for (const auto& c : kCases) {
    const OtpCheck check = CheckOtpResponse(OtpHash::kMd5, c.stored, c.response, c.session);
    EXPECT_FALSE(check.accepted) << c.why;
    EXPECT_FALSE(check.skey_values.has_value()) << c.why;
  }
}

TEST(SkeyValuesTest, PlaceholderAcceptsNoResponse) {
  const OtpChallenge c = IssueOtpChallenge(OtpHash::kMd5, std::nullopt, "", kMe, kNow);
  const std::string stored = FormatSkeyValues(c.state);
  // No response matches the placeholder, not even its zero key.
  for (std::string_view response : {"0000000000000000", "ROME MUG FRED SCAN LIVE LACE", "x"}) {
    EXPECT_FALSE(CheckOtpResponse(OtpHash::kMd5, stored, response, kMe).accepted) << response;
  }
}

TEST(SkeyValuesTest, LoginAtSequence2EndsTheChain) {
  // The old chain's seed is the one NewSeed picks at this very time, so the
  // new chain has to step around it.
  const std::string old_seed = NewSeed(kNow, "");
  const OtpChallenge at2 =
      IssueOtpChallenge(OtpHash::kMd4, StoredChain(OtpHash::kMd4, old_seed, 2), kPhrase, kMe, kNow);
  ASSERT_EQ(at2.state.sequence, 2u);
  // Accepting at sequence 2 leaves sequence 1, which the next challenge treats as unusable, so it
  // starts a new chain at 999 with a seed other than the old one.
  const OtpCheck login = CheckOtpResponse(OtpHash::kMd4, FormatSkeyValues(at2.state),
                                          OtpToWords(ChainValue(OtpHash::kMd4, old_seed, 2)), kMe);
  ASSERT_TRUE(login.accepted);

  const OtpChallenge next =
      IssueOtpChallenge(OtpHash::kMd4, *login.skey_values, kPhrase, kMe, kNow);
  EXPECT_EQ(next.state.sequence, 999u);
  EXPECT_NE(next.state.seed, old_seed);
  EXPECT_EQ(next.state.last_key, OtpToHex(ChainValue(OtpHash::kMd4, next.state.seed, 1000)));
}

}  // namespace
}  // namespace tovrik
