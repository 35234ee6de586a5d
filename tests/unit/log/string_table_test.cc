#include "log/string_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "log/text_format.h"
#include "log/text_ids.h"

namespace tovrik {
namespace {

constexpr Language kLanguages[] = {Language::kEnglish, Language::kTraditionalChinese,
                                   Language::kSimplifiedChinese};

struct IdRange {
  int first;
  int last;
  bool translated;
};

constexpr IdRange kRanges[] = {
    {kFtpReplyFirstId, kFtpReplyLastId, false},
    {kExtensionReplyFirstId, kExtensionReplyLastId, false},
    {kLogTextFirstId, kLogTextLastId, true},
    {kClosingReplyFirstId, kClosingReplyLastId, false},
    {kMessageBoxFirstId, kMessageBoxLastId, true},
};

std::vector<int> AllIds(bool translated_only = false) {
  std::vector<int> ids;
  for (const IdRange& range : kRanges) {
    if (translated_only && !range.translated) continue;
    for (int id = range.first; id <= range.last; ++id) ids.push_back(id);
  }
  return ids;
}

std::string LanguageName(Language language) {
  static constexpr const char* kNames[] = {"English", "Traditional Chinese", "Simplified Chinese"};
  return kNames[static_cast<int>(language)];
}

std::vector<std::string> ConversionTexts(const char* text) {
  std::vector<std::string> texts;
  for (const Conversion& c : ParseConversions(text)) texts.emplace_back(c.text);
  return texts;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    if (lead < 0x80) {
      extra = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

size_t CountOf(std::string_view text, std::string_view part) {
  size_t count = 0;
  for (size_t pos = text.find(part); pos != std::string_view::npos;
       pos = text.find(part, pos + part.size())) {
    ++count;
  }
  return count;
}

class StringTableTest : public ::testing::Test {
 protected:
  void TearDown() override { SetLanguage(Language::kEnglish); }
};

// Texts that clients, scripts and people reading the log rely on byte for
// byte: codes, blanks, quotes, missing final periods and all.
TEST_F(StringTableTest, KnownEnglishTextsAreExact) {
  struct Case {
    int id;
    const char* text;
  };
  const Case kCases[] = {
      {kReplyCommandNotUnderstood, "500 '%s': command not understood."},
      {kReplyRetrComplete, "226 Transfer complete."},
      {kReplyRnfrPermissionDenied, "550 Permission denied"},
      {kReplyPwdCurrent, "257 \"%s\" is current directory."},
      {kReplyHelpRow1, "   USER    PORT    RETR    ALLO    DELE    SITE    XMKD    CDUP"},
      {kReplyStatStored, "    Stored %fup files, %bup Kbytes"},
      {kReplySiteIndexHeader, "200-index "},
      {kReplySiteIndexEnd, "200  (end of 'index %s')"},
      {kReplySitePswdSyntax,
       "502 Syntax error - use SITE PSWD \"<oldpassword>\" \"<newpassword>\"."},
      {kReplySiteZoneOffset, "210 UTC%+ld"},
      {kReplyOtpChallenge, "331 Response to otp-md%d %u %s required for skey."},
      {kLogConnected, "(%06u) Connected to %s (Local address %s)"},
      {kLogClosingForUser, " for user %s (%02d:%02d:%02d connected)"},
      {kLogSocketLayer, "Using %s - max. %u sockets"},
      {kLogTooManyWrongPasswords,
       "(%06u) Too many times wrong password for user \"%s\" - disconnecting"},
      {kLogFailKilledByServer, ", client killed by server"},
      {kCloseTooManyUsers, "421 Too many users - please try again later."},
      {kCloseTimedOut, "421 Connection timed out - closing."},
      {kCloseServerGoingDown, "421 Server is going down - please try again later."},
      {kCloseServerUnavailable, "421 Server is temporarily unavailable - please try again later."},
      {kBoxInvalidPath,
       "Invalid Path$Please specify a full path name\n\rOnly the drive letter is optional!"},
      {kBoxExitOneUserLoggedIn,
       "There is still %d user logged in\n\rAre you sure you want to stop Tovrik?"},
  };
  for (const Case& c : kCases) {
    EXPECT_STREQ(LoadString(c.id, Language::kEnglish), c.text) << "id " << c.id;
  }
  EXPECT_EQ(SplitMessageBox(LoadString(kBoxInvalidPath, Language::kEnglish)).caption,
            "Invalid Path");
}

TEST_F(StringTableTest, EveryIdHasTextInEveryLanguage) {
  for (Language language : kLanguages) {
    for (int id : AllIds()) {
      const char* text = LoadString(id, language);
      ASSERT_NE(text, nullptr) << "id " << id << " in " << LanguageName(language);
      EXPECT_NE(text[0], '\0') << "id " << id << " in " << LanguageName(language);
    }
  }
}

TEST_F(StringTableTest, EveryTextIsValidUtf8) {
  for (Language language : kLanguages) {
    for (int id : AllIds()) {
      EXPECT_TRUE(IsValidUtf8(LoadString(id, language)))
          << "id " << id << " in " << LanguageName(language);
    }
  }
}

// One FormatString call must fill any language, so a translation may reword
// but never drop, add or reorder a conversion.
TEST_F(StringTableTest, TranslationsKeepTheEnglishConversionsInOrder) {
  for (int id : AllIds()) {
    const std::vector<std::string> english = ConversionTexts(LoadString(id, Language::kEnglish));
    for (Language language : kLanguages) {
      EXPECT_EQ(ConversionTexts(LoadString(id, language)), english)
          << "id " << id << " in " << LanguageName(language);
    }
  }
}

// Operator texts are only ever filled by printf, so a stray "%" in one of
// them would leave the line unfilled at run time.
TEST_F(StringTableTest, OperatorTextsHoldOnlyFillableConversions) {
  for (Language language : kLanguages) {
    for (int id : AllIds(/*translated_only=*/true)) {
      for (const Conversion& c : ParseConversions(LoadString(id, language))) {
        EXPECT_NE(c.kind, ConversionKind::kInvalid)
            << "id " << id << " in " << LanguageName(language) << ": " << c.text;
      }
    }
  }
}

TEST_F(StringTableTest, FtpRepliesAreTheSameInEveryLanguage) {
  for (const IdRange& range : kRanges) {
    if (range.translated) continue;
    for (int id = range.first; id <= range.last; ++id) {
      for (Language language : kLanguages) {
        EXPECT_STREQ(LoadString(id, language), LoadString(id, Language::kEnglish))
            << "id " << id << " in " << LanguageName(language);
      }
    }
  }
}

TEST_F(StringTableTest, OperatorTextsAreTranslated) {
  for (int id : AllIds(/*translated_only=*/true)) {
    const char* english = LoadString(id, Language::kEnglish);
    EXPECT_STRNE(LoadString(id, Language::kTraditionalChinese), english) << "id " << id;
    EXPECT_STRNE(LoadString(id, Language::kSimplifiedChinese), english) << "id " << id;
  }
}

// A reply line is a three-digit code followed by "-" or a blank, or a middle
// line of a multi-line reply that starts with blanks.
TEST_F(StringTableTest, FtpRepliesStartWithAReplyCodeOrBlanks) {
  for (const IdRange& range : kRanges) {
    if (range.translated) continue;
    for (int id = range.first; id <= range.last; ++id) {
      const std::string text = LoadString(id);
      const bool coded = text.size() >= 4 && std::isdigit(static_cast<unsigned char>(text[0])) &&
                         std::isdigit(static_cast<unsigned char>(text[1])) &&
                         std::isdigit(static_cast<unsigned char>(text[2])) &&
                         (text[3] == ' ' || text[3] == '-');
      const bool middle = text.rfind("   ", 0) == 0;
      EXPECT_TRUE(coded || middle) << "id " << id << ": " << text;
    }
  }
  for (int id = kClosingReplyFirstId; id <= kClosingReplyLastId; ++id) {
    EXPECT_EQ(std::string(LoadString(id)).rfind("421 ", 0), 0u) << "id " << id;
  }
}

TEST_F(StringTableTest, MessageBoxesKeepTheirLayoutInEveryLanguage) {
  for (int id = kMessageBoxFirstId; id <= kMessageBoxLastId; ++id) {
    const std::string_view english = LoadString(id, Language::kEnglish);
    const MessageBoxText english_box = SplitMessageBox(english);
    for (Language language : kLanguages) {
      const std::string_view text = LoadString(id, language);
      const MessageBoxText box = SplitMessageBox(text);
      EXPECT_EQ(box.caption.empty(), english_box.caption.empty())
          << "id " << id << " in " << LanguageName(language);
      EXPECT_FALSE(box.body.empty()) << "id " << id << " in " << LanguageName(language);
      EXPECT_EQ(CountOf(text, "\n\r"), CountOf(english, "\n\r"))
          << "id " << id << " in " << LanguageName(language);
    }
  }
  // Only the two exit-dialog texts are dialog bodies without a caption.
  for (int id = kMessageBoxFirstId; id <= kMessageBoxLastId; ++id) {
    const bool exit_dialog = id == kBoxExitUsersLoggedIn || id == kBoxExitOneUserLoggedIn;
    EXPECT_EQ(SplitMessageBox(LoadString(id, Language::kEnglish)).caption.empty(), exit_dialog)
        << "id " << id;
  }
}

TEST_F(StringTableTest, UnknownIdsGiveAnEmptyText) {
  // The first id past each range, whatever ids the ranges gain.
  const int kUnknown[] = {INT_MIN,
                          -1,
                          0,
                          999,
                          kFtpReplyLastId + 1,
                          kExtensionReplyLastId + 1,
                          1999,
                          kLogTextLastId + 1,
                          2999,
                          3005,
                          4000,
                          4019,
                          INT_MAX};
  for (Language language : kLanguages) {
    for (int id : kUnknown) {
      const char* text = LoadString(id, language);
      ASSERT_NE(text, nullptr) << "id " << id;
      EXPECT_STREQ(text, "") << "id " << id;
    }
  }
}

TEST_F(StringTableTest, LoadStringFollowsTheCurrentLanguage) {
  for (Language language : kLanguages) {
    SetLanguage(language);
    EXPECT_EQ(CurrentLanguage(), language);
    EXPECT_STREQ(LoadString(kLogSocketLayer), LoadString(kLogSocketLayer, language));
    EXPECT_STREQ(LoadString(kBoxInvalidPath), LoadString(kBoxInvalidPath, language));
  }
}

TEST_F(StringTableTest, FormatStringFillsTheCurrentLanguage) {
  SetLanguage(Language::kEnglish);
  EXPECT_EQ(FormatString(kLogConnected, 7u, "10.0.0.2", "10.0.0.1"),
            "(000007) Connected to 10.0.0.2 (Local address 10.0.0.1)");
  EXPECT_EQ(FormatString(kLogClosingForUser, "BOB", 1, 2, 3), " for user BOB (01:02:03 connected)");
  EXPECT_EQ(FormatString(kReplyPasvEntering, 127, 0, 0, 1, 4, 1),
            "227 Entering Passive Mode (127,0,0,1,4,1)");
  EXPECT_EQ(FormatString(kReplyAlloNotEnoughSpace, uint32_t{4000000000u}, 'C'),
            "501 Not enough space, only 4000000000 bytes available on drive C:");
  EXPECT_EQ(FormatString(kReplySiteZoneOffset, -60), "210 UTC-60");
  EXPECT_EQ(FormatString(kReplySiteZoneOffset, 60), "210 UTC+60");

  SetLanguage(Language::kTraditionalChinese);
  EXPECT_EQ(FormatString(kLogSocketLayer, "Linux sockets", 1024u),
            "使用 Linux sockets - 最多 1024 個通訊端");
  SetLanguage(Language::kSimplifiedChinese);
  EXPECT_EQ(FormatString(kLogSocketLayer, "Linux sockets", 1024u),
            "使用 Linux sockets - 最多 1024 个套接字");
  // FTP replies stay English whatever the operator reads.
  EXPECT_EQ(FormatString(kReplyCwdChanged, "/pub"), "250 Directory changed to /pub");
}

TEST_F(StringTableTest, FormatStringLeavesUnfittingTextsUnfilled) {
  // Status lines carry variables that are expanded later, not printf input.
  EXPECT_EQ(FormatString(kReplyStatHeader), "211-Status for user %Name from %IP:");
  EXPECT_EQ(FormatString(kReplyStatHeader, "BOB"), "211-Status for user %Name from %IP:");
  EXPECT_EQ(FormatString(kLogSocketLayer, 5, 6u), "Using %s - max. %u sockets");
  EXPECT_EQ(FormatString(kLogSocketLayer, "x"), "Using %s - max. %u sockets");
  EXPECT_EQ(FormatString(99999, 1), "");
}

TEST(SplitMessageBoxTest, SplitsAtTheFirstDollar) {
  struct Case {
    const char* text;
    const char* caption;
    const char* body;
  };
  const Case kCases[] = {
      {"Invalid Path$Please specify a full path name", "Invalid Path",
       "Please specify a full path name"},
      {"Cost$Costs $5", "Cost", "Costs $5"},
      {"There is still %d user logged in", "", "There is still %d user logged in"},
      {"$only a body", "", "only a body"},
      {"Only a caption$", "Only a caption", ""},
      {"", "", ""},
  };
  for (const Case& c : kCases) {
    const MessageBoxText box = SplitMessageBox(c.text);
    EXPECT_EQ(box.caption, c.caption) << c.text;
    EXPECT_EQ(box.body, c.body) << c.text;
  }
}

TEST(LanguageFromLocaleTest, MapsLocaleNamesToLanguages) {
  struct Case {
    const char* locale;
    Language language;
  };
  const Case kCases[] = {
      {"zh_TW", Language::kTraditionalChinese},
      {"zh_TW.UTF-8", Language::kTraditionalChinese},
      {"zh_TW.Big5@stroke", Language::kTraditionalChinese},
      {"zh_HK.Big5-HKSCS", Language::kTraditionalChinese},
      {"zh_tw.utf8", Language::kTraditionalChinese},
      {"zh-TW", Language::kTraditionalChinese},
      {"zh_CN", Language::kSimplifiedChinese},
      {"zh_CN.GB18030", Language::kSimplifiedChinese},
      {"zh_SG.UTF-8", Language::kSimplifiedChinese},
      {"zh", Language::kEnglish},
      {"zh_TWX", Language::kEnglish},
      {"zh_MO.UTF-8", Language::kEnglish},
      {"en_US.UTF-8", Language::kEnglish},
      {"de_DE@euro", Language::kEnglish},
      {"C", Language::kEnglish},
      {"POSIX", Language::kEnglish},
      {"C.UTF-8", Language::kEnglish},
      {"", Language::kEnglish},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(LanguageFromLocale(c.locale), c.language) << c.locale;
  }
  EXPECT_EQ(LanguageFromLocale(nullptr), Language::kEnglish);
}

// Sets the locale variables for one test and puts the old values back.
class LanguageEnvironmentTest : public ::testing::Test {
 protected:
  static constexpr std::array<const char*, 3> kVariables = {"LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (size_t i = 0; i < kVariables.size(); ++i) {
      const char* value = std::getenv(kVariables[i]);
      saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < kVariables.size(); ++i) Set(kVariables[i], saved_[i]);
    SetLanguage(Language::kEnglish);
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  std::array<std::optional<std::string>, 3> saved_;
};

TEST_F(LanguageEnvironmentTest, TakesTheFirstNonEmptyLocaleVariable) {
  using Value = std::optional<std::string>;
  struct Case {
    Value lc_all;
    Value lc_messages;
    Value lang;
    Language language;
  };
  const Case kCases[] = {
      {"zh_TW.UTF-8", "en_US.UTF-8", "zh_CN.UTF-8", Language::kTraditionalChinese},
      {"C", "zh_TW.UTF-8", "zh_TW.UTF-8", Language::kEnglish},
      {std::nullopt, "zh_CN.UTF-8", "zh_TW.UTF-8", Language::kSimplifiedChinese},
      {"", "zh_SG", "en_GB.UTF-8", Language::kSimplifiedChinese},
      {std::nullopt, std::nullopt, "zh_HK.UTF-8", Language::kTraditionalChinese},
      {"", "", "zh_CN", Language::kSimplifiedChinese},
      {std::nullopt, std::nullopt, std::nullopt, Language::kEnglish},
  };
  for (const Case& c : kCases) {
    Set("LC_ALL", c.lc_all);
    Set("LC_MESSAGES", c.lc_messages);
    Set("LANG", c.lang);
    SetLanguage(Language::kEnglish == c.language ? Language::kSimplifiedChinese
                                                 : Language::kEnglish);
    EXPECT_EQ(InitLanguageFromEnvironment(), c.language)
        << c.lc_all.value_or("(unset)") << " / " << c.lc_messages.value_or("(unset)") << " / "
        << c.lang.value_or("(unset)");
    EXPECT_EQ(CurrentLanguage(), c.language);
  }
}

}  // namespace
}  // namespace tovrik
