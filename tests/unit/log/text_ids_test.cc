/*
 * Checks the text id lists against the string table. Each X-macro list is expanded into pairs of
 * spelled name and id. The tests then require a nonempty text for every id in each of the three
 * languages. Each range's ids must be consecutive, with empty texts just outside the range. Every
 * name must start with its range's prefix.
 */
#include "log/text_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "log/string_table.h"

namespace tovrik {
namespace {

struct NamedId {
  std::string_view name;
  int id;
};

struct NamedRange {
  std::string_view what;
  std::string_view prefix;  // every name of the range starts with it
  std::vector<NamedId> ids;
};

// Stringizes each list entry's name and pairs it with its value; the macro's second parameter is
// not used.
#define TOVRIK_NAMED_ID(name, id) NamedId{#name, name},

// The two reply ranges share the "kReply" prefix but are checked separately for gaps and
// neighbours.
const NamedRange kNamedRanges[] = {
    {"FTP replies", "kReply", {TOVRIK_FTP_REPLY_IDS(TOVRIK_NAMED_ID)}},
    {"extension replies", "kReply", {TOVRIK_EXTENSION_REPLY_IDS(TOVRIK_NAMED_ID)}},
    {"log texts", "kLog", {TOVRIK_LOG_TEXT_IDS(TOVRIK_NAMED_ID)}},
    {"closing replies", "kClose", {TOVRIK_CLOSING_REPLY_IDS(TOVRIK_NAMED_ID)}},
    {"message boxes", "kBox", {TOVRIK_MESSAGE_BOX_IDS(TOVRIK_NAMED_ID)}},
};

#undef TOVRIK_NAMED_ID

constexpr Language kLanguages[] = {Language::kEnglish, Language::kTraditionalChinese,
                                   Language::kSimplifiedChinese};

TEST(TextIdsTest, EveryNamedIdHasATextInEveryLanguage) {
  for (const NamedRange& range : kNamedRanges) {
    for (const NamedId& named : range.ids) {
      for (Language language : kLanguages) {
        // A missing text is expected to load as an empty string, which the test below relies on
        // for the ids around each range.
        EXPECT_STRNE(LoadString(named.id, language), "")
            << named.name << " (" << named.id << ") in language " << static_cast<int>(language);
      }
    }
  }
}

// The names of a range follow each other id by id, and the string table
// serves nothing just before or after them: so every text of the table has
// exactly one name.
TEST(TextIdsTest, EveryTextOfTheTableHasOneName) {
  for (const NamedRange& range : kNamedRanges) {
    // ASSERT because front() and back() below need at least one id.
    ASSERT_FALSE(range.ids.empty()) << range.what;
    for (size_t i = 1; i < range.ids.size(); ++i) {
      EXPECT_EQ(range.ids[i].id, range.ids[i - 1].id + 1)
          << range.what << ": " << range.ids[i].name << " does not follow "
          << range.ids[i - 1].name;
    }
    // For a range holding ids 500 to 502, ids 499 and 503 must have no text in any language.
    const int before = range.ids.front().id - 1;
    const int after = range.ids.back().id + 1;
    for (Language language : kLanguages) {
      EXPECT_STREQ(LoadString(before, language), "") << range.what << ": text " << before;
      EXPECT_STREQ(LoadString(after, language), "") << range.what << ": text " << after;
    }
  }
}

TEST(TextIdsTest, NamesSayWhichKindOfTextTheyName) {
  for (const NamedRange& range : kNamedRanges) {
    for (const NamedId& named : range.ids) {
      EXPECT_TRUE(named.name.starts_with(range.prefix)) << range.what << ": " << named.name;
    }
  }
}

}  // namespace
}  // namespace tovrik
