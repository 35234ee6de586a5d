#include "console/main_window_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_test_util.h"
#include "config/ini_file.h"

namespace tovrik {
namespace {

TEST(MainWindowStateTest, TitleCountsSessions) {
  EXPECT_EQ("Tovrik [0]", MainWindowTitle(0));
  EXPECT_EQ("Tovrik [12]", MainWindowTitle(12));
}

TEST(MainWindowStateTest, SavedStateDependsOnHowTheWindowIsShown) {
  struct Case {
    ShowState show;
    const char* window;  // "" = not written
    const char* iconic;
    const char* maximized;
  } cases[] = {
      {ShowState::kNormal, "7,8,640,480", "No", "No"},
      {ShowState::kMaximized, "7,8,640,480", "No", "Yes"},
      {ShowState::kMinimized, "", "Yes", "No"},
      {ShowState::kHidden, "", "Yes", "No"},
  };
  for (const Case& c : cases) {
    testing::TempDir tmp;
    IniFile file(tmp.File("TOVRIK.INI"));
    MainWindowState state;
    state.rect = {7, 8, 640, 480};
    state.show = c.show;
    state.tool_bar = false;
    ASSERT_TRUE(file.Apply(WindowStateEdits(state)));
    EXPECT_EQ(c.window, file.ReadString("GLOBAL", "Window"));
    EXPECT_EQ(c.iconic, file.ReadString("GLOBAL", "StartIconic"));
    EXPECT_EQ(c.maximized, file.ReadString("GLOBAL", "StartMaximized"));
    EXPECT_EQ("No", file.ReadString("GLOBAL", "ShowToolBar"));
    EXPECT_EQ("Yes", file.ReadString("GLOBAL", "ShowBmpMenus"));
  }
}

// Saving the window state writes a key only when the file does not already
// say the same: a hand-edited spelling of the same value stays, a missing
// key is written, a changed value is rewritten.
TEST(MainWindowStateTest, SavingWritesOnlyTheKeysThatChanged) {
  struct Case {
    const char* name;
    const char* file;
    bool tool_bar;
    std::vector<std::string> written;  // keys of the edits, in order
  } cases[] = {
      {"SameValuesInOtherSpellings",
       "[GLOBAL]\nWindow=7,8,640,480\nStartIconic=no\nStartMaximized=0\nShowToolBar=on\n"
       "ShowBmpMenus=TRUE\n",
       true,
       {}},
      {"ToolBarTurnedOff",
       "[GLOBAL]\nWindow=7,8,640,480\nStartIconic=No\nStartMaximized=No\nShowToolBar=Yes\n"
       "ShowBmpMenus=Yes\n",
       false,
       {"ShowToolBar"}},
      {"MissingKeysAreWritten",
       "[GLOBAL]\nShowToolBar=Yes\n",
       true,
       {"Window", "StartIconic", "StartMaximized", "ShowBmpMenus"}},
      // ON is not a true word for StartIconic: the file says "not iconic".
      {"ValueThatReadsTheSame",
       "[GLOBAL]\nWindow=7,8,640,480\nStartIconic=ON\n"
       "StartMaximized=No\nShowToolBar=Yes\nShowBmpMenus=Yes\n",
       true,
       {}},
      {"MovedWindow",
       "[GLOBAL]\nWindow=1,2,3,4\nStartIconic=No\nStartMaximized=No\nShowToolBar=Yes\n"
       "ShowBmpMenus=Yes\n",
       true,
       {"Window"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindowState state;
    state.rect = {7, 8, 640, 480};
    state.tool_bar = c.tool_bar;
    std::vector<std::string> written;
    for (const IniEdit& edit : ChangedWindowStateEdits(state, IniDocument::Parse(c.file)))
      written.push_back(*edit.key);
    EXPECT_EQ(c.written, written);
  }
}

}  // namespace
}  // namespace tovrik
