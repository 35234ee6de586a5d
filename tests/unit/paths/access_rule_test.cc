/*
 * Tests access rules written as "path,letters". LettersGrant maps each letter to the path
 * operations it allows. ApplyAccessRule matches one rule against a PathQuery made of the
 * operation, the target path and whether the target is a directory. It answers grants, denies or
 * not applicable, the last letting later rules decide. The cases fix how the path is matched
 * (drive, case, leading backslash, POSIX form, wildcards), how P reaches subdirectories, and which
 * operations are judged by the target's directory instead of the target.
 */
#include "paths/access_rule.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "accounts/account_query.h"

namespace tovrik {
namespace {

// The nine operation kinds each letter case is checked against.
constexpr uint32_t kPathKinds[] = {TVRK_WriteFile, TVRK_ReadFile,  TVRK_ModifyFile,
                                   TVRK_ExecProg,  TVRK_ListDir,   TVRK_ChangeDir,
                                   TVRK_DeleteDir, TVRK_CreateDir, TVRK_AppendFile};

// Every letter but P also grants ChangeDir. A adds append to write, and M adds modify on top of
// that. P alone, no letters or unknown letters grant nothing.
TEST(AccessRuleTest, LettersTable) {
  struct Case {
    const char* letters;
    std::set<uint32_t> grants;
  };
  const Case cases[] = {
      {"R", {TVRK_ReadFile, TVRK_ChangeDir}},
      {"W", {TVRK_WriteFile, TVRK_ChangeDir}},
      {"A", {TVRK_WriteFile, TVRK_AppendFile, TVRK_ChangeDir}},
      {"M", {TVRK_WriteFile, TVRK_AppendFile, TVRK_ModifyFile, TVRK_ChangeDir}},
      {"D", {TVRK_DeleteDir, TVRK_ChangeDir}},
      {"C", {TVRK_CreateDir, TVRK_ChangeDir}},
      {"E", {TVRK_ExecProg, TVRK_ChangeDir}},
      {"L", {TVRK_ListDir, TVRK_ChangeDir}},
      {"P", {}},
      {"", {}},
      {"XYZ", {}},
  };
  for (const Case& c : cases) {
    for (uint32_t kind : kPathKinds) {
      EXPECT_EQ(LettersGrant(c.letters, kind), c.grants.count(kind) == 1)
          << "letters \"" << c.letters << "\" kind " << kind;
    }
  }
}

struct RuleCase {
  const char* rule;
  uint32_t kind;
  const char* target;
  bool target_is_directory;
  RuleOutcome outcome;
};

void ExpectOutcomes(std::initializer_list<RuleCase> cases) {
  for (const RuleCase& c : cases) {
    const PathQuery query{c.kind, c.target, c.target_is_directory};
    EXPECT_EQ(ApplyAccessRule(c.rule, query), c.outcome)
        << c.rule << " kind " << c.kind << " " << c.target;
  }
}

constexpr auto kGrants = RuleOutcome::kGrants;
constexpr auto kDenies = RuleOutcome::kDenies;
constexpr auto kSkip = RuleOutcome::kNotApplicable;

// The path ends at the rule's last comma, so "C:\\a,b,R" names the directory "C:\\a,b". A rule
// with no comma or an empty path never applies, while empty letters deny. Blanks and lower-case
// letters are accepted. "/srv/ftp" matches that path under any drive.
TEST(AccessRuleTest, RuleFormat) {
  ExpectOutcomes({
      {"C:\\ftp,rl", TVRK_ReadFile, "C:\\ftp\\a.txt", false, kGrants},
      {"C:\\ftp, R L", TVRK_ReadFile, "C:\\ftp\\a.txt", false, kGrants},
      {"C:\\ftp", TVRK_ReadFile, "C:\\ftp", false, kSkip},
      {",R", TVRK_ReadFile, "C:\\ftp", false, kSkip},
      {"C:\\a,b,R", TVRK_ReadFile, "C:\\a,b\\x", false, kGrants},
      {"C:\\ftp,", TVRK_ReadFile, "C:\\ftp\\a.txt", false, kDenies},
      {"C:\\ftp,P", TVRK_ReadFile, "C:\\ftp\\sub\\a.txt", false, kDenies},
      // Too short a target is nobody's business.
      {"*,R", TVRK_ReadFile, "C:", false, kSkip},
      // The POSIX form of the configuration.
      {"/srv/ftp,RP", TVRK_ReadFile, "C:\\srv\\ftp\\a.txt", false, kGrants},
      {"/srv/ftp,RP", TVRK_ReadFile, "D:\\srv\\ftp\\a.txt", false, kGrants},
  });
}

// Matching ignores case. A leading backslash matches on any drive, but only at a name boundary, so
// "\\ftp" skips "E:\\ftpx". "*.exe" tests the file name, not a directory such as "ftp.exe".
TEST(AccessRuleTest, RulePathForms) {
  ExpectOutcomes({
      {"C:\\FTP,R", TVRK_ReadFile, "c:\\ftp\\A.TXT", false, kGrants},
      {"\\ftp,R", TVRK_ReadFile, "C:\\ftp\\a.txt", false, kGrants},
      {"\\ftp,R", TVRK_ReadFile, "E:\\ftp\\a.txt", false, kGrants},
      {"\\ftp,R", TVRK_ReadFile, "E:\\ftpx\\a.txt", false, kSkip},
      {"*.exe,", TVRK_ReadFile, "C:\\ftp\\Setup.EXE", false, kDenies},
      {"*.exe,", TVRK_ExecProg, "C:\\ftp\\pub\\tool.exe", false, kDenies},
      {"*.exe,", TVRK_ReadFile, "C:\\ftp\\a.txt", false, kSkip},
      {"*.exe,", TVRK_ReadFile, "C:\\ftp.exe\\a.txt", false, kSkip},
  });
}

// A file matches a rule for its own path or its directory, and deeper files need P. A matching
// rule without the needed letter denies instead of skipping. M covers append.
TEST(AccessRuleTest, FilesNeedTheirDirectoryOrSubdirectories) {
  ExpectOutcomes({
      {"C:\\ftp,RL", TVRK_ReadFile, "C:\\ftp\\a.txt", false, kGrants},
      {"C:\\ftp,RL", TVRK_ReadFile, "C:\\ftp\\sub\\a.txt", false, kSkip},
      {"C:\\ftp,RLP", TVRK_ReadFile, "C:\\ftp\\sub\\a.txt", false, kGrants},
      {"C:\\ftp,RL", TVRK_WriteFile, "C:\\ftp\\a.txt", false, kDenies},
      {"C:\\ftp\\pub,RL", TVRK_ReadFile, "C:\\ftp\\a.txt", false, kSkip},
      {"C:\\ftp\\pub,RLP", TVRK_ReadFile, "C:\\ftp\\a.txt", false, kSkip},
      {"C:\\ftp\\a.txt,R", TVRK_ReadFile, "C:\\ftp\\a.txt", false, kGrants},
      {"C:\\ftp,M", TVRK_AppendFile, "C:\\ftp\\log.txt", false, kGrants},
  });
}

// A rule also opens the immediate parent of its directory when its letters grant more than P.
// "C:\\ftp\\pub\\deep" does nothing for "C:\\ftp".
TEST(AccessRuleTest, ChangingIntoDirectories) {
  ExpectOutcomes({
      {"C:\\ftp,RL", TVRK_ChangeDir, "C:\\ftp", true, kGrants},
      {"C:\\ftp,RL", TVRK_ChangeDir, "C:\\ftp\\sub", true, kSkip},
      {"C:\\ftp,RLP", TVRK_ChangeDir, "C:\\ftp\\sub\\deep", true, kGrants},
      // The way to a directory the user may use leads through its parent.
      {"C:\\ftp\\pub,RL", TVRK_ChangeDir, "C:\\ftp", true, kGrants},
      {"C:\\ftp\\pub,RLP", TVRK_ChangeDir, "C:\\ftp", true, kGrants},
      {"C:\\ftp\\pub,P", TVRK_ChangeDir, "C:\\ftp", true, kSkip},
      {"C:\\ftp\\pub,", TVRK_ChangeDir, "C:\\ftp", true, kSkip},
      {"C:\\ftp\\pub\\deep,RL", TVRK_ChangeDir, "C:\\ftp", true, kSkip},
      {"C:\\ftp,", TVRK_ChangeDir, "C:\\ftp", true, kDenies},
  });
}

// The directory flag decides the way-through case: "C:\\ftp" sent as a file is not a parent of
// "C:\\ftp\\pub", so that rule skips it.
TEST(AccessRuleTest, ListingEntries) {
  ExpectOutcomes({
      // Files are listed by the rule of their directory.
      {"C:\\ftp,L", TVRK_ListDir, "C:\\ftp\\a.txt", false, kGrants},
      {"C:\\ftp,R", TVRK_ListDir, "C:\\ftp\\a.txt", false, kDenies},
      {"C:\\ftp,LP", TVRK_ListDir, "C:\\ftp\\sub\\a.txt", false, kGrants},
      // A directory entry is decided by a rule that speaks about listing:
      // one that only grants other rights lets later rules decide.
      {"C:\\ftp,L", TVRK_ListDir, "C:\\ftp\\sub", true, kGrants},
      {"C:\\ftp,R", TVRK_ListDir, "C:\\ftp\\sub", true, kSkip},
      {"C:\\ftp,RP", TVRK_ListDir, "C:\\ftp\\sub", true, kSkip},
      {"C:\\ftp,", TVRK_ListDir, "C:\\ftp\\sub", true, kDenies},
      {"C:\\ftp,P", TVRK_ListDir, "C:\\ftp\\sub", true, kDenies},
      // A directory on the way to a rule's directory is listed.
      {"C:\\ftp\\pub,L", TVRK_ListDir, "C:\\ftp", true, kGrants},
      {"C:\\ftp\\pub,LP", TVRK_ListDir, "C:\\ftp", true, kGrants},
      {"C:\\ftp\\pub,LP", TVRK_ListDir, "C:\\ftp", false, kSkip},
      {"C:\\ftp\\pub,RP", TVRK_ListDir, "C:\\ftp", true, kSkip},
  });
}

// DeleteDir needs a rule on the directory itself, or P above it. CreateDir is judged by the
// holding directory, so a rule naming the new directory is skipped. Roots "C:\\" and "\\" match
// their direct children. "new*" matches the new name and denies.
TEST(AccessRuleTest, DirectoriesAreRemovedAndCreatedOnlyWhereTheRuleMatches) {
  ExpectOutcomes({
      {"C:\\ftp\\sub,D", TVRK_DeleteDir, "C:\\ftp\\sub", true, kGrants},
      {"C:\\ftp,D", TVRK_DeleteDir, "C:\\ftp\\sub", true, kSkip},
      {"C:\\ftp\\sub\\x,D", TVRK_DeleteDir, "C:\\ftp\\sub", true, kSkip},
      {"C:\\ftp,DP", TVRK_DeleteDir, "C:\\ftp\\sub\\deep", true, kGrants},
      // A new directory is judged by the rule of the directory holding it.
      {"C:\\ftp,C", TVRK_CreateDir, "C:\\ftp\\new", false, kGrants},
      {"C:\\ftp,C", TVRK_CreateDir, "C:\\ftp\\sub\\new", false, kSkip},
      {"C:\\ftp\\new,C", TVRK_CreateDir, "C:\\ftp\\new", false, kSkip},
      {"C:\\ftp,CP", TVRK_CreateDir, "C:\\ftp\\sub\\new", false, kGrants},
      {"C:\\ftp,R", TVRK_CreateDir, "C:\\ftp\\new", false, kDenies},
      {"C:\\,C", TVRK_CreateDir, "C:\\new", false, kGrants},
      {"\\a,C", TVRK_CreateDir, "D:\\a\\new", false, kGrants},
      {"\\,C", TVRK_CreateDir, "D:\\new", false, kGrants},
      {"new*,", TVRK_CreateDir, "C:\\ftp\\newdir", false, kDenies},
  });
}

}  // namespace
}  // namespace tovrik
