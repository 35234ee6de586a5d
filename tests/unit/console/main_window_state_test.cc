#include "console/main_window_state.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tovrik
