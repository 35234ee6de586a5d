/*
 * Tests the walk that answers path queries from a list of access rules. Each rule is a path, a
 * comma and letters for the rights. The rules are tried in list order, and the first one that
 * applies decides grant or deny; if none applies the answer is kNoRule. A rule with no letters
 * denies, and P extends a rule to subdirectories. AccountRulesTest then reads rule lists from an
 * INI file and checks how an account's lists, its group's and the default account's are chained.
 */
#include "paths/path_rule_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/lookup_context.h"
#include "config/ini_file.h"
#include "paths_fixture.h"

namespace tovrik {
namespace {

struct WalkCase {
  uint32_t kind;
  const char* target;
  PathRuleAnswer answer;
};

constexpr auto kGranted = PathRuleAnswer::kGranted;
constexpr auto kDenied = PathRuleAnswer::kDenied;
constexpr auto kNoRule = PathRuleAnswer::kNoRule;

class PathRuleWalkTest : public PathsTest {
 protected:
  // Each case starts from a fresh query whose Result is 1. The code of the case is the query kind,
  // and the target path goes in as the auxiliary text.
  static void ExpectAnswers(const std::vector<std::string>& rules,
                            std::initializer_list<WalkCase> cases) {
    for (const WalkCase& c : cases) {
      AccountQuery query;
      query.Code = c.kind;
      query.Result = 1;  // a yes must come from a rule
      query.SetAux(c.target);
      EXPECT_EQ(WalkAccessRules(query, rules), c.answer) << c.kind << " " << c.target;
      // Both a deny and kNoRule must reset Result to 0. Only a grant may leave it at 1.
      EXPECT_EQ(query.Result, c.answer == kGranted ? 1 : 0) << c.kind << " " << c.target;
    }
  }
};

// "RL" without P covers only names directly in T:\ftp. The rule on T:\ftp\pub grants changing into
// T:\ftp, its parent, yet gives no rule for a file there. The write in pub meets an applying rule
// that carries no W, so it is denied rather than left without a rule.
TEST_F(PathRuleWalkTest, SingleRuleExamples) {
  ExpectAnswers({"T:\\ftp,RL"}, {
                                    {TVRK_ReadFile, "T:\\ftp\\a.txt", kGranted},
                                    {TVRK_ReadFile, "T:\\ftp\\sub\\a.txt", kNoRule},
                                    {TVRK_ReadFile, "t:\\FTP\\A.TXT", kGranted},
                                });
  ExpectAnswers({"T:\\ftp,RLP"}, {
                                     {TVRK_ReadFile, "T:\\ftp\\a.txt", kGranted},
                                     {TVRK_ReadFile, "T:\\ftp\\sub\\a.txt", kGranted},
                                 });
  ExpectAnswers({"T:\\ftp\\pub,RL"}, {
                                         {TVRK_ChangeDir, "T:\\ftp", kGranted},
                                         {TVRK_ReadFile, "T:\\ftp\\a.txt", kNoRule},
                                         {TVRK_ReadFile, "T:\\ftp\\pub\\a.txt", kGranted},
                                         {TVRK_WriteFile, "T:\\ftp\\pub\\a.txt", kDenied},
                                     });
}

// "*.exe," comes first and denies both reading and writing an .exe anywhere, in any case. The
// narrower "T:\ftp\pub,R" then decides writes in pub before the broad RWLP rule is reached.
// T:\temp lies under none of the three rules.
TEST_F(PathRuleWalkTest, FirstApplyingRuleDecides) {
  const std::vector<std::string> rules = {"*.exe,", "T:\\ftp\\pub,R", "T:\\ftp,RWLP"};
  ExpectAnswers(rules, {
                           {TVRK_ReadFile, "T:\\ftp\\pub\\setup.exe", kDenied},
                           {TVRK_WriteFile, "T:\\ftp\\Tool.EXE", kDenied},
                           {TVRK_ReadFile, "T:\\ftp\\pub\\a.txt", kGranted},
                           {TVRK_WriteFile, "T:\\ftp\\pub\\a.txt", kDenied},
                           {TVRK_WriteFile, "T:\\ftp\\sub\\a.txt", kGranted},
                           {TVRK_ReadFile, "T:\\temp\\a.txt", kNoRule},
                       });
}

// Whether a listed entry is a directory is asked of the file system, in any
// letter case.
TEST_F(PathRuleWalkTest, ListingAsksTheFileSystem) {
  // The two cases differ only in what the file system holds. PUB finds the existing directory
  // "pub" despite its case, while a.txt is a file, and they get opposite answers.
  const std::vector<std::string> rules = {"T:\\ftp,RP", "T:\\ftp,LP"};
  ExpectAnswers(rules, {
                           {TVRK_ListDir, "T:\\ftp\\PUB", kGranted},
                           {TVRK_ListDir, "T:\\ftp\\a.txt", kDenied},
                       });
}

// HomeDir is not a path kind, so the walk returns kNoRule and leaves Result at its starting 1.
// Path kinds, by contrast, always overwrite it.
TEST_F(PathRuleWalkTest, OnlyPathKindsAreAnswered) {
  AccountQuery query;
  query.Code = TVRK_HomeDir;
  query.Result = 1;
  query.SetAux("T:\\ftp");
  EXPECT_EQ(WalkAccessRules(query, std::vector<std::string>{"T:\\ftp,RLP"}), kNoRule);
  EXPECT_EQ(query.Result, 1);
  // Over the whole kind range, IsPathRuleKind must be true exactly for TVRK_WriteFile through
  // TVRK_CreateDir, plus TVRK_AppendFile.
  for (uint32_t kind = TVRK_LoginMesFile; kind <= TVRK_SignOffMes; ++kind) {
    const bool path_kind =
        (kind >= TVRK_WriteFile && kind <= TVRK_CreateDir) || kind == TVRK_AppendFile;
    EXPECT_EQ(IsPathRuleKind(kind), path_kind) << kind;
  }
}

class AccountRulesTest : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    // Sections used below: the default account grants RLP on all of T:. The group staff grants
    // RWLP on T:\ftp. bob is in staff and denies T:\ftp\sub. bob@2 is an IP-home section for bob.
    // anonymous is in staff. carol's list has an empty second entry.
    MakeFile("tovrik.ini",
             "[USER=** Default **]\n"
             "Access1=T:\\,RLP\n"
             "[GROUP=staff]\n"
             "Access1=T:\\ftp,RWLP\n"
             "[USER=bob]\n"
             "Group=staff\n"
             "Access1=T:\\ftp\\sub,\n"
             "[USER=bob@2]\n"
             "Access1=T:\\ftp\\incoming,W\n"
             "[USER=anonymous]\n"
             "Group=staff\n"
             "Access1=T:\\ftp\\pub,RL\n"
             "[USER=carol]\n"
             "Access1=T:\\ftp\\pub,RL\n"
             "Access2=\n"
             "Access3=T:\\ftp,W\n");
    file_ = std::make_unique<IniFile>(Host("tovrik.ini"));
  }

  // The answer for the account whose own section is `section`.
  PathRuleAnswer Ask(const std::string& section, bool anonymous, uint32_t kind,
                     const char* target) {
    // The last argument marks a section whose name holds '@' as an IP-home section.
    LookupContext account(*file_, section, anonymous, section.find('@') != std::string::npos);
    AccountQuery query;
    query.Code = kind;
    query.SetAux(target);
    AnswerAccountPathRule(query, account);
    // Only Result 1 counts as a grant, so kNoRule and kDenied both come back as kDenied here.
    return query.Result == 1 ? kGranted : kDenied;
  }

  std::unique_ptr<IniFile> file_;
};

// Rule lists are inherited list by list: the own list, the group's, the
// default account's, each tried only when no rule before it applied.
TEST_F(AccountRulesTest, ListsAreTriedInInheritanceOrder) {
  // bob's own empty-letter rule denies the read before staff's RWLP is tried. The write in pub
  // falls through to staff and is granted. For T:\temp only the default RLP applies, which grants
  // the read but not the write.
  EXPECT_EQ(Ask("USER=bob", false, TVRK_ReadFile, "T:\\ftp\\sub\\a.txt"), kDenied);
  EXPECT_EQ(Ask("USER=bob", false, TVRK_WriteFile, "T:\\ftp\\pub\\a.txt"), kGranted);
  EXPECT_EQ(Ask("USER=bob", false, TVRK_ReadFile, "T:\\temp\\x"), kGranted);
  EXPECT_EQ(Ask("USER=bob", false, TVRK_WriteFile, "T:\\temp\\x"), kDenied);
  // The IP-home section replaces the user's own list; its group is the one
  // that section names (none here), and the default account follows.
  EXPECT_EQ(Ask("USER=bob@2", false, TVRK_WriteFile, "T:\\ftp\\incoming\\new"), kGranted);
  // bob's own deny on sub is not in the IP-home list, so the default account's RLP grants this
  // read.
  EXPECT_EQ(Ask("USER=bob@2", false, TVRK_ReadFile, "T:\\ftp\\sub\\a.txt"), kGranted);
  // A list ends at its first empty entry.
  EXPECT_EQ(Ask("USER=carol", false, TVRK_WriteFile, "T:\\ftp\\a.txt"), kDenied);
  // An unknown user still has the default account's rules.
  EXPECT_EQ(Ask("USER=nobody", false, TVRK_ReadFile, "T:\\temp\\x"), kGranted);
}

// The same staff membership that grants bob writes in T:\ftp gives anonymous nothing beyond its
// own "T:\ftp\pub,RL" rule.
TEST_F(AccountRulesTest, AnonymousRulesComeOnlyFromItsOwnSection) {
  EXPECT_EQ(Ask("USER=anonymous", true, TVRK_ReadFile, "T:\\ftp\\pub\\a.txt"), kGranted);
  EXPECT_EQ(Ask("USER=anonymous", true, TVRK_ChangeDir, "T:\\ftp"), kGranted);
  // Neither its group's rules nor the default account's reach it.
  EXPECT_EQ(Ask("USER=anonymous", true, TVRK_WriteFile, "T:\\ftp\\a.txt"), kDenied);
  // The default account grants this read to every other account, but anonymous is denied.
  EXPECT_EQ(Ask("USER=anonymous", true, TVRK_ReadFile, "T:\\temp\\x"), kDenied);
}

}  // namespace
}  // namespace tovrik
