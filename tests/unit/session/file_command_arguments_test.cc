// How MDTM and the SITE subcommands read their arguments.
#include <gtest/gtest.h>

#include "session/mdtm_argument.h"
#include "session/site_arguments.h"

namespace tovrik {
namespace {

// A set form is fourteen digits of a valid stamp from 1980 through 2075, an optional zone of a
// sign and a number up to 1000, one or more blanks, then a path trimmed at both ends. Anything
// else, including having no path after the blank, makes the trimmed argument the path.
TEST(MdtmArgumentTest, SetFormRecognition) {
  struct Case {
    const char* argument;
    bool set_form;
    const char* path;
    int zone;  // minutes east, when a zone is given
  };
  const Case cases[] = {
      {"20200102030405 f.txt", true, "f.txt", 0},
      {"20200102030405   spaced name ", true, "spaced name", 0},
      {"20200102030405+0 f", true, "f", 0},
      {"20200102030405-90 f", true, "f", -90},
      {"20200102030405+1000 f", true, "f", 1000},
      {"20200102030405-1000 f", true, "f", -1000},
      {"19800101000000 f", true, "f", 0},
      {"20751231235959 f", true, "f", 0},
      // Only the first blank splits; the path keeps its own blanks.
      {"20200102030405 a b", true, "a b", 0},
      // Not set forms: the whole argument is the path.
      {"20200102030405+1001 f", false, "20200102030405+1001 f", 0},
      {"20200102030405+ f", false, "20200102030405+ f", 0},
      {"20200102030405+1x f", false, "20200102030405+1x f", 0},
      {"20200102030405x f", false, "20200102030405x f", 0},
      {"20200102030460 f", false, "20200102030460 f", 0},
      {"20200102036005 f", false, "20200102036005 f", 0},
      {"20200102240405 f", false, "20200102240405 f", 0},
      {"20200132030405 f", false, "20200132030405 f", 0},
      {"20201302030405 f", false, "20201302030405 f", 0},
      {"20200002030405 f", false, "20200002030405 f", 0},
      {"19791231235959 f", false, "19791231235959 f", 0},
      {"20760101000000 f", false, "20760101000000 f", 0},
      {"2020010203040 f", false, "2020010203040 f", 0},
      {"2020010203040a f", false, "2020010203040a f", 0},
      {"20200102030405", false, "20200102030405", 0},
      {"20200102030405 ", false, "20200102030405", 0},  // 15 characters
      {"f.txt", false, "f.txt", 0},
      {"a 20200102030405 f", false, "a 20200102030405 f", 0},
  };
  for (const Case& c : cases) {
    MdtmArgument a = ParseMdtmArgument(c.argument);
    EXPECT_EQ(a.set_form, c.set_form) << c.argument;
    EXPECT_EQ(a.path, c.path) << c.argument;
    // The zone is compared only for set forms.
    if (c.set_form) {
      EXPECT_EQ(a.zone_minutes, c.zone) << c.argument;
    }
  }
}

TEST(MdtmArgumentTest, StampFields) {
  // The fields split into 2031-04-15 16:27:38, and -5 is read as a zone; without a sign suffix
  // has_zone stays false.
  MdtmArgument a = ParseMdtmArgument("20310415162738-5 x");
  ASSERT_TRUE(a.set_form);
  EXPECT_TRUE(a.has_zone);
  EXPECT_EQ(a.stamp.year, 2031);
  EXPECT_EQ(a.stamp.month, 4);
  EXPECT_EQ(a.stamp.day, 15);
  EXPECT_EQ(a.stamp.hour, 16);
  EXPECT_EQ(a.stamp.minute, 27);
  EXPECT_EQ(a.stamp.second, 38);
  EXPECT_FALSE(ParseMdtmArgument("20310415162738 x").has_zone);
}

TEST(PasswordChangeTest, QuotedAndPlainForms) {
  struct Case {
    const char* argument;
    bool ok;
    const char* old_password;
    const char* new_password;
  };
  // The quoted form takes two quoted strings, trims blanks inside each quote and allows empty
  // quotes. Otherwise the first word is the old password and the trimmed rest is the new one, and
  // fewer than two words fail.
  const Case cases[] = {
      {R"(PSWD "old pass" "new pass")", true, "old pass", "new pass"},
      {R"(PSWD  " old " " new ")", true, "old", "new"},
      {R"(PSWD "" "new")", true, "", "new"},
      {R"(PSWD "old" "")", true, "old", ""},
      // A second quote-blank-quote makes the quoted form unreadable; the
      // plain form takes over.
      {R"(PSWD "a" "b" "c")", true, R"("a")", R"("b" "c")"},
      {"PSWD old new", true, "old", "new"},
      {"PSWD   old   new words  ", true, "old", "new words"},
      {"PSWD old", false, "", ""},
      {"PSWD", false, "", ""},
      {"PSWD ", false, "", ""},
  };
  for (const Case& c : cases) {
    PasswordChange change;
    // Success is reported by the return value; the fields are checked only when it succeeds.
    EXPECT_EQ(ParsePasswordChange(c.argument, &change), c.ok) << c.argument;
    if (!c.ok) continue;
    EXPECT_EQ(change.old_password, c.old_password) << c.argument;
    EXPECT_EQ(change.new_password, c.new_password) << c.argument;
  }
}

TEST(PasswordChangeTest, PasswordsAreCut) {
  PasswordChange change;
  std::string long_word(150, 'p');
  // Both 150-character words come back cut to kSitePasswordMax.
  ASSERT_TRUE(ParsePasswordChange("PSWD " + long_word + " " + long_word, &change));
  EXPECT_EQ(change.old_password.size(), kSitePasswordMax);
  EXPECT_EQ(change.new_password.size(), kSitePasswordMax);
}

TEST(ExecCommandTest, ProgramAndArguments) {
  struct Case {
    const char* argument;
    bool ok;
    std::vector<std::string> words;  // program, then arguments
  };
  // Blanks and tabs split words, and shell characters pass through as plain words; an argument
  // without a program fails.
  const Case cases[] = {
      {"EXEC prog", true, {"prog"}},
      {"EXEC  prog\ta  b\t\tc ", true, {"prog", "a", "b", "c"}},
      {"EXEC prog $(x) ;|&", true, {"prog", "$(x)", ";|&"}},
      {"EXEC", false, {}},
      {"EXEC \t ", false, {}},
  };
  for (const Case& c : cases) {
    ExecCommand command;
    EXPECT_EQ(ParseExecCommand(c.argument, &command), c.ok) << c.argument;
    if (!c.ok) continue;
    // The program and its arguments are joined into one list to compare with the expected words.
    std::vector<std::string> words{command.program};
    words.insert(words.end(), command.args.begin(), command.args.end());
    EXPECT_EQ(words, c.words) << c.argument;
  }
}

TEST(IndexSearchTextTest, TextAfterTheWord) {
  // The text after INDEX is trimmed and needs no separating blank.
  EXPECT_EQ(IndexSearchText("INDEX"), "");
  EXPECT_EQ(IndexSearchText("INDEX   txt  "), "txt");
  EXPECT_EQ(IndexSearchText("INDEXtxt"), "txt");
  // 200 characters of search text come back as 109.
  EXPECT_EQ(IndexSearchText("INDEX " + std::string(200, 'm')).size(), 109u);
}

}  // namespace
}  // namespace tovrik
