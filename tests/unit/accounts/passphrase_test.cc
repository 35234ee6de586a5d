#include <gtest/gtest.h>

#include <string>

#include "accounts/passphrase.h"

namespace tovrik {
namespace {

TEST(PassphraseTest, EncodesWithTheKeyAndItsZeroByte) {
  // 'A' (0x41) ^ 'k' (0x6B) = 0x2A, 'A' ^ '7' (0x37) = 0x76; byte 31 meets the
  // key's zero byte and stays 'A'; byte 32 starts the key again.
  const std::string encoded = EncodePassphrase(std::string(33, 'A'), kDefaultPassphraseKey);
  ASSERT_EQ(encoded.size(), 66u);
  EXPECT_EQ(encoded.substr(0, 4), "2A76");
  EXPECT_EQ(encoded.substr(62, 4), "412A");
  EXPECT_EQ(EncodePassphrase("k7#", kDefaultPassphraseKey), "000000");
  EXPECT_EQ(EncodePassphrase("\xff", "\x0f"), "F0");
  EXPECT_EQ(EncodePassphrase("abc", ""), "616263");
}

TEST(PassphraseTest, RoundTrips) {
  const std::string eight_bit = "\x80\xfe p\xe4ss phr\xe4se";
  for (std::string_view key :
       {kDefaultPassphraseKey, std::string_view("other key"), std::string_view("")}) {
    for (const std::string& phrase :
         {std::string("This is a test."), std::string(100, 'x'), eight_bit, std::string()}) {
      EXPECT_EQ(DecodePassphrase(EncodePassphrase(phrase, key), key), phrase) << key;
    }
  }
}

TEST(PassphraseTest, DecodingReadsHexLoosely) {
  const struct {
    std::string_view stored;
    std::string_view phrase;
  } kCases[] = {
      {"2a76", "AA"},      // lower-case digits
      {"2A-76 zz", "AA"},  // anything else is skipped
      {"2A767", "AA"},     // a last odd digit is dropped
      {"2A", "A"},         //
      {"", ""},            //
      {"6B2A", ""},        // 'k' ^ 'k' is a zero byte: the phrase ends there
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DecodePassphrase(c.stored, kDefaultPassphraseKey), c.phrase) << c.stored;
  }
}

}  // namespace
}  // namespace tovrik
