#include "home_access.h"

#include <gtest/gtest.h>

#include <string>

#include "tovrik/client_event.h"

namespace tovrik::pg_accounts {
namespace {

TEST(DriveFormTest, PosixHomesBecomeDriveCPaths) {
  const struct {
    const char* home;
    const char* expected;
  } cases[] = {
      {"/srv/ftp/alice", "C:\\srv\\ftp\\alice"},
      {"/srv/ftp/alice/", "C:\\srv\\ftp\\alice"},
      {"D:\\ftp\\bob\\", "D:\\ftp\\bob"},
      {"/", "C:\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(DriveForm(c.home), c.expected) << c.home;
}

TEST(HomeAccessTest, LettersGrantTheirQuestionsInsideTheHomeOnly) {
  const std::string home = "/srv/ftp/alice";
  const struct {
    uint32_t event;
    const char* target;
    const char* letters;
    bool allowed;
  } cases[] = {
      {TVRK_ReadFile, "C:\\srv\\ftp\\alice\\a.txt", "RL", true},
      {TVRK_ReadFile, "c:\\SRV\\ftp\\Alice\\deep\\a.txt", "RL", true},  // case is ignored
      {TVRK_ReadFile, "C:\\srv\\ftp\\alice2\\a.txt", "RL", false},  // a sibling sharing the prefix
      {TVRK_ReadFile, "C:\\srv\\ftp\\a.txt", "RL", false},          // above the home
      {TVRK_WriteFile, "C:\\srv\\ftp\\alice\\a.txt", "RL", false},
      {TVRK_WriteFile, "C:\\srv\\ftp\\alice\\a.txt", "A", true},  // A and M include W
      {TVRK_AppendFile, "C:\\srv\\ftp\\alice\\a.txt", "W", false},
      {TVRK_ModifyFile, "C:\\srv\\ftp\\alice\\a.txt", "RWA", false},
      {TVRK_ModifyFile, "C:\\srv\\ftp\\alice\\a.txt", "m", true},  // letters in any case
      {TVRK_ChangeDir, "C:\\srv\\ftp\\alice", "R", true},          // any letter
      {TVRK_ChangeDir, "C:\\srv\\ftp\\alice", "", false},
      {TVRK_ListDir, "C:\\srv\\ftp\\alice", "R", false},
      {TVRK_CreateDir, "C:\\srv\\ftp\\alice\\new", "C", true},  // judged by its parent
      {TVRK_CreateDir, "C:\\srv\\ftp\\alice2", "C", false},
      {TVRK_DeleteDir, "C:\\srv\\ftp\\alice\\old", "D", true},
      {TVRK_DeleteDir, "C:\\srv\\ftp\\alice", "D", false},  // never the home itself
      {TVRK_ExecProg, "C:\\srv\\ftp\\alice\\run", "RWAMDCL", false},
      {TVRK_Password, "C:\\srv\\ftp\\alice\\a.txt", "RWAMDCEL", false},  // not a path question
  };
  for (const auto& c : cases)
    EXPECT_EQ(HomeAccessAllows(c.event, c.target, home, c.letters), c.allowed)
        << c.event << " " << c.target << " " << c.letters;
}

}  // namespace
}  // namespace tovrik::pg_accounts
