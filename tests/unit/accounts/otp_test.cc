/*
 * Tests the one-time-password helpers: the initial hash from seed and phrase, repeated hash steps,
 * hex and six-word forms, response decoding, seed rules, dictionary lookup and new-seed choice.
 * Most checks run each row of kRfcVectors through RfcValue, which hashes the seed and phrase and
 * then steps the chain `count` times. The result is compared with the row's hex and words, or
 * decoded back from them. Decoding tests also check that a rejected input leaves the output value
 * as it was.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "accounts/otp.h"
#include "accounts/otp_words.h"

namespace tovrik {
namespace {

// One expected case: the hash, pass phrase, seed and step count, with the value they must give,
// written both as hex and as six words.
struct RfcVector {
  OtpHash hash;
  std::string_view phrase;
  std::string_view seed;
  // Number of hash steps applied after the initial hash; with 0 the initial hash itself is
  // compared.
  unsigned count;
  // Written in spaced groups of four, so it goes through WithoutBlanks before any comparison with
  // OtpToHex.
  std::string_view hex;
  std::string_view words;
};

// RFC 2289 Appendix C.
constexpr RfcVector kRfcVectors[] = {
    {OtpHash::kMd4, "This is a test.", "TeSt", 0, "D185 4218 EBBB 0B51",
     "ROME MUG FRED SCAN LIVE LACE"},
    {OtpHash::kMd4, "This is a test.", "TeSt", 1, "6347 3EF0 1CD0 B444",
     "CARD SAD MINI RYE COL KIN"},
    {OtpHash::kMd4, "This is a test.", "TeSt", 99, "C5E6 1277 6E6C 237A",
     "NOTE OUT IBIS SINK NAVE MODE"},
    {OtpHash::kMd4, "AbCdEfGhIjK", "alpha1", 0, "5007 6F47 EB1A DE4E",
     "AWAY SEN ROOK SALT LICE MAP"},
    {OtpHash::kMd4, "AbCdEfGhIjK", "alpha1", 1, "65D2 0D19 49B5 F7AB",
     "CHEW GRIM WU HANG BUCK SAID"},
    {OtpHash::kMd4, "AbCdEfGhIjK", "alpha1", 99, "D150 C82C CE6F 62D1",
     "ROIL FREE COG HUNK WAIT COCA"},
    {OtpHash::kMd4, "OTP's are good", "correct", 0, "849C 79D4 F6F5 5388",
     "FOOL STEM DONE TOOL BECK NILE"},
    {OtpHash::kMd4, "OTP's are good", "correct", 1, "8C09 92FB 2508 47B1",
     "GIST AMOS MOOT AIDS FOOD SEEM"},
    {OtpHash::kMd4, "OTP's are good", "correct", 99, "3F3B F4B4 145F D74B",
     "TAG SLOW NOV MIN WOOL KENO"},
    {OtpHash::kMd5, "This is a test.", "TeSt", 0, "9E87 6134 D904 99DD",
     "INCH SEA ANNE LONG AHEM TOUR"},
    {OtpHash::kMd5, "This is a test.", "TeSt", 1, "7965 E054 36F5 029F",
     "EASE OIL FUM CURE AWRY AVIS"},
    {OtpHash::kMd5, "This is a test.", "TeSt", 99, "50FE 1962 C496 5880",
     "BAIL TUFT BITS GANG CHEF THY"},
    {OtpHash::kMd5, "AbCdEfGhIjK", "alpha1", 0, "8706 6DD9 644B F206",
     "FULL PEW DOWN ONCE MORT ARC"},
    {OtpHash::kMd5, "AbCdEfGhIjK", "alpha1", 1, "7CD3 4C10 40AD D14B",
     "FACT HOOF AT FIST SITE KENT"},
    {OtpHash::kMd5, "AbCdEfGhIjK", "alpha1", 99, "5AA3 7A81 F212 146C",
     "BODE HOP JAKE STOW JUT RAP"},
    {OtpHash::kMd5, "OTP's are good", "correct", 0, "F205 7539 43DE 4CF9",
     "ULAN NEW ARMY FUSE SUIT EYED"},
    {OtpHash::kMd5, "OTP's are good", "correct", 1, "DDCD AC95 6F23 4937",
     "SKIM CULT LOB SLAM POE HOWL"},
    {OtpHash::kMd5, "OTP's are good", "correct", 99, "B203 E28F A525 BE47",
     "LONG IVY JULY AJAR BOND LEE"},
};

// Drops only the space character, not tabs or other blanks; for example "D185 4218" becomes
// "D1854218".
std::string WithoutBlanks(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != ' ') out += c;
  }
  return out;
}

// Casts through unsigned char because std::tolower on a negative char is undefined; used to build
// lower-case responses and to compare seeds.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// EXPECT rather than ASSERT, so a rejected seed is recorded but the caller still gets a value to
// compare, stepped from the zeroed start.
OtpValue RfcValue(const RfcVector& v) {
  OtpValue value{};
  EXPECT_TRUE(OtpInitialHash(v.hash, v.seed, v.phrase, &value));
  return OtpSteps(value, v.hash, v.count);
}

TEST(OtpTest, RfcVectorsInHexAndWords) {
  for (const RfcVector& v : kRfcVectors) {
    // Labels each failure with the hash enum, count and seed, since one loop covers all 18 rows.
    SCOPED_TRACE(::testing::Message()
                 << "md" << static_cast<int>(v.hash) << ' ' << v.count << ' ' << v.seed);
    const OtpValue value = RfcValue(v);
    // The table is upper case, so OtpToHex must give upper-case digits with no separators.
    EXPECT_EQ(OtpToHex(value), WithoutBlanks(v.hex));
    // Compared exactly: upper case, with single spaces between the six words.
    EXPECT_EQ(OtpToWords(value), v.words);
  }
}

// Each row must decode to the same value from six forms: the words, the words in lower case,
// spaced hex, unspaced hex, lower-case hex, and the words with leading blanks and a trailing CR
// LF.
TEST(OtpTest, RfcResponsesDecodeInEveryForm) {
  for (const RfcVector& v : kRfcVectors) {
    SCOPED_TRACE(v.words);
    const OtpValue expected = RfcValue(v);
    for (const std::string& response :
         {std::string(v.words), Lower(v.words), std::string(v.hex), WithoutBlanks(v.hex),
          Lower(v.hex), "  " + std::string(v.words) + "\r\n"}) {
      OtpValue got{};
      // The response is quoted so that stray blanks show in the message.
      EXPECT_TRUE(DecodeOtpResponse(response, &got)) << '"' << response << '"';
      EXPECT_EQ(got, expected) << '"' << response << '"';
    }
  }
}

TEST(OtpTest, StepFollowsTheChain) {
  // Sequence 99 is 98 steps past sequence 1.
  const RfcVector& one = kRfcVectors[10];
  const RfcVector& ninety_nine = kRfcVectors[11];
  // These ASSERTs stop the test if a reordered table moves indices 10 and 11 off counts 1 and 99.
  ASSERT_EQ(one.count, 1u);
  ASSERT_EQ(ninety_nine.count, 99u);
  // 1 + 98 = 99, so stepping the count-1 value 98 more times must reach the count-99 value.
  EXPECT_EQ(OtpToHex(OtpSteps(RfcValue(one), OtpHash::kMd5, 98)), WithoutBlanks(ninety_nine.hex));
}

TEST(OtpTest, SeedRules) {
  // Non-zero sentinel, so a rejected seed that writes to the output would be caught.
  const OtpValue untouched = {1, 2, 3, 4, 5, 6, 7, 8};
  // Rejected seeds: empty, with a space, with a tab, and 17 characters long.
  for (std::string_view seed : {"", "two words", "tab\there", "seventeen-chars-x"}) {
    OtpValue value = untouched;
    EXPECT_FALSE(OtpInitialHash(OtpHash::kMd5, seed, "a pass phrase", &value)) << seed;
    EXPECT_EQ(value, untouched) << seed;
  }
  OtpValue sixteen{}, upper{}, lower{};
  // This seed is 16 characters long and is accepted, so 16 is the longest allowed.
  EXPECT_TRUE(OtpInitialHash(OtpHash::kMd5, "sixteen-chars-xx", "phrase", &sixteen));
  EXPECT_TRUE(OtpInitialHash(OtpHash::kMd4, "SeEd42", "Phrase", &upper));
  EXPECT_TRUE(OtpInitialHash(OtpHash::kMd4, "seed42", "Phrase", &lower));
  // "SeEd42" and "seed42" give the same value, so the seed's case is ignored.
  EXPECT_EQ(upper, lower);
  // Only the seed is folded to lower case, not the phrase.
  OtpValue other_phrase{};
  EXPECT_TRUE(OtpInitialHash(OtpHash::kMd4, "seed42", "phrase", &other_phrase));
  EXPECT_NE(other_phrase, lower);
}

TEST(OtpTest, WordsReadDigitsAsLetters) {
  OtpValue value{};
  // Each digit stands for a letter here: 0 for O and 5 for S, so "am05" is read as AMOS; the value
  // is the MD5 "correct" row at count 1.
  ASSERT_TRUE(OtpFromWords("gist am05 m00t aid5 f00d seem", &value));
  EXPECT_EQ(OtpToHex(value), "8C0992FB250847B1");
  // 1 is read as L, so "R0I1" is ROIL; the value is the MD4 "alpha1" row at count 99.
  ASSERT_TRUE(OtpFromWords("R0I1 FREE C0G HUNK WAIT C0CA", &value));
  EXPECT_EQ(OtpToHex(value), "D150C82CCE6F62D1");
  // Non-letters before a word are skipped, digits included.
  ASSERT_TRUE(OtpFromWords("ROME,MUG;FRED-5SCAN/LIVE 1LACE", &value));
  EXPECT_EQ(OtpToHex(value), "D1854218EBBB0B51");
}

// "ROME MUG FRED SCAN LIVE LACE" with only the checksum bits of the last word
// changed.
std::string WithBadChecksum() {
  // XOR 1 flips the lowest bit of the last word's dictionary index, so the result is still a
  // dictionary word. The six words carry 66 bits, and the last word's lowest bits are the
  // checksum, so only the checksum test can reject it.
  return "ROME MUG FRED SCAN LIVE " + std::string(OtpWord(FindOtpWord("LACE") ^ 1));
}

TEST(OtpTest, SixWordDecodingFailures) {
  // Each case says why the text must fail.
  const struct {
    std::string text;
    const char* why;
  } kCases[] = {
      {WithBadChecksum(), "checksum"},
      {"ROME MUG FRED SCAN LIVE", "five words"},
      {"", "no words"},
      {"ROME MUG FRED SCAN LIVES LACE", "five letters"},
      {"ROME MUG FRED SCAN LIVE QQQ", "unknown short word"},
      {"ROME MUG FRED SCAN LIVE ZZZZ", "unknown long word"},
      {"ROME MUG FREDSCAN LIVE LACE", "words run together"},
      {"ROME MUG FR3D SCAN LIVE LACE", "3 ends a word"},
  };
  for (const auto& c : kCases) {
    OtpValue value = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(OtpFromWords(c.text, &value)) << c.why;
    // A failed decode must leave the sentinel untouched.
    EXPECT_EQ(value, (OtpValue{9, 9, 9, 9, 9, 9, 9, 9})) << c.why;
  }
}

TEST(OtpTest, OnlyTheFirst64CharactersAreRead) {
  // This prefix is 24 characters long.
  const std::string five = "ROME MUG FRED SCAN LIVE ";
  OtpValue value{};
  // 24 + 36 blanks + "LACE" = 64 characters, so the last word just fits.
  EXPECT_TRUE(OtpFromWords(five + std::string(64 - five.size() - 4, ' ') + "LACE", &value));
  // 24 + 40 blanks puts "LACE" at characters 65 to 68, beyond what is read, so only five words are
  // seen.
  EXPECT_FALSE(OtpFromWords(five + std::string(64 - five.size(), ' ') + "LACE", &value));
}

// Separators are skipped and a 17th odd digit is dropped. Seven bytes (14 digits) or nine bytes
// (18 digits) fail, as does empty text.
TEST(OtpTest, HexResponses) {
  const struct {
    std::string_view text;
    bool ok;
  } kCases[] = {
      {"D1854218EBBB0B51", true},  {"d185 4218 ebbb 0b51", true}, {"D1:85:42:18:EB:BB:0B:51", true},
      {"D1854218EBBB0B51F", true},  // odd digit dropped
      {"D1854218EBBB0B", false},   {"D1854218EBBB0B51FF", false}, {"", false},
  };
  for (const auto& c : kCases) {
    OtpValue value{};
    // The decoded value is checked only when decoding is expected to succeed.
    EXPECT_EQ(OtpFromHex(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(OtpToHex(value), "D1854218EBBB0B51") << c.text;
    }
  }
}

TEST(OtpTest, FailedWordsFallBackToHex) {
  OtpValue value{};
  // A bad checksum, and the letters that are hex digits do not make 8 bytes.
  EXPECT_FALSE(DecodeOtpResponse(WithBadChecksum(), &value));
  // Not six words, but 16 hex digits.
  ASSERT_TRUE(DecodeOtpResponse("ABCD EF01 2345 6789", &value));
  // The four groups are not six dictionary words, so the result must come from the hex fallback.
  EXPECT_EQ(OtpToHex(value), "ABCDEF0123456789");
}

TEST(OtpTest, WordsRoundTripAcrossTheDictionary) {
  // Values whose first five words walk through every dictionary entry.
  for (uint64_t start = 0; start < kOtpWordCount; ++start) {
    uint64_t v = 0;
    // Packs five 11-bit dictionary indices, start to start+4 wrapping around the dictionary; with
    // start 0 they are 0, 1, 2, 3, 4.
    for (uint64_t i = 0; i < 5; ++i) v = (v << 11) | ((start + i) % kOtpWordCount);
    // 5 × 11 = 55 bits, plus 9 more, fills the 64-bit value; start*37 % 512 varies those last bits
    // from row to row.
    v = (v << 9) | (start * 37 % 512);
    OtpValue value;
    // Stores the value big-endian: value[0] gets the top byte.
    for (int i = 7; i >= 0; --i, v >>= 8) value[i] = static_cast<uint8_t>(v);
    OtpValue back{};
    // The words made by OtpToWords must decode back to the same eight bytes.
    ASSERT_TRUE(OtpFromWords(OtpToWords(value), &back)) << OtpToWords(value);
    ASSERT_EQ(back, value) << OtpToWords(value);
  }
}

TEST(OtpTest, DictionaryLookup) {
  // Short words come first: "YOU" at 570 is directly followed by "ABED" at 571, and "YOKE" ends
  // the dictionary at 2047.
  EXPECT_EQ(FindOtpWord("A"), 0);
  EXPECT_EQ(FindOtpWord("YOU"), 570);
  EXPECT_EQ(FindOtpWord("ABED"), 571);
  EXPECT_EQ(FindOtpWord("YOKE"), 2047);
  EXPECT_EQ(FindOtpWord("QQ"), -1);
  // A word that is not in the dictionary gives -1, whether it is too short or too long.
  EXPECT_EQ(FindOtpWord("ABEDS"), -1);
}

// Checks for seven characters: four lower-case letters, then three digits.
bool IsNewSeedShape(const std::string& seed) {
  if (seed.size() != 7) return false;
  for (int i = 0; i < 4; ++i) {
    if (!std::islower(static_cast<unsigned char>(seed[i]))) return false;
  }
  for (int i = 4; i < 7; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(seed[i]))) return false;
  }
  std::string word = seed.substr(0, 4);
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The letters, upper-cased, must be a dictionary word at or past kOtpShortWordCount, where the
  // four-letter words sit according to DictionaryLookup.
  return FindOtpWord(word) >= static_cast<int>(kOtpShortWordCount);
}

TEST(OtpTest, NewSeedIsALowerCaseWordAndThreeDigits) {
  // Three times are tried, including zero.
  for (std::time_t now : {std::time_t{0}, std::time_t{1764936000}, std::time_t{4294967295}}) {
    const std::string seed = NewSeed(now, "");
    EXPECT_TRUE(IsNewSeedShape(seed)) << seed;
    // The same time and old seed must give the same seed each time.
    EXPECT_EQ(NewSeed(now, ""), seed) << "same time, same seed";
    OtpValue value{};
    // A new seed must also pass OtpInitialHash's seed rules.
    EXPECT_TRUE(OtpInitialHash(OtpHash::kMd5, seed, "phrase", &value)) << seed;
  }
  // Times one second apart give different seeds.
  EXPECT_NE(NewSeed(1764936000, ""), NewSeed(1764936001, ""));
}

TEST(OtpTest, NewSeedDiffersFromTheOldSeedIgnoringCase) {
  const std::time_t now = 1764936000;
  const std::string first = NewSeed(now, "");
  std::string upper = first;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The old seed is the first seed upper-cased, so only a comparison that ignores case treats them
  // as equal and forces a different choice.
  const std::string second = NewSeed(now, upper);
  EXPECT_NE(Lower(second), first);
  EXPECT_TRUE(IsNewSeedShape(second)) << second;
  // An old seed that does not collide leaves the choice as it was with no old seed.
  EXPECT_EQ(NewSeed(now, "some other seed"), first);
}

}  // namespace
}  // namespace tovrik
