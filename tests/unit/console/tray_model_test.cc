/*
 * Checks the tray icon model in four ways: the picture it picks from the listening flag passed to
 * Apply and the remembered transfer and session counts; the tooltip built from the remembered
 * throughput, socket, session and transfer values; Apply's report of a change; and the identifiers
 * handed out across instances.
 */
#include "console/tray_model.h"

#include <gtest/gtest.h>

#include <string>

namespace tovrik {
namespace {

// Transfers win over sessions, and the listening flag picks the on-line or offline form of the
// picture.
TEST(TrayModelTest, IconFollowsListeningTransfersAndSessions) {
  struct Case {
    bool listening;
    int transfers;
    int sessions;
    const char* icon;
  } cases[] = {
      {true, 2, 3, "TrayTransIcon"},        {true, 0, 3, "TrayUserIcon"},
      {true, 0, 0, "TrayNormIcon"},         {false, 1, 0, "TrayTransOfflineIcon"},
      {false, 0, 1, "TrayUserOfflineIcon"}, {false, 0, 0, "TrayNormOfflineIcon"},
  };
  for (const Case& c : cases) {
    // Each case uses a fresh model, so counts left by an earlier case cannot pick the icon.
    TrayIconModel tray;
    tray.Apply({StatusUpdate::kSessions, c.sessions, 0}, c.listening);
    tray.Apply({StatusUpdate::kTransfers, c.transfers, 0}, c.listening);
    EXPECT_STREQ(c.icon, TrayIconName(tray.icon()))
        << c.listening << " " << c.transfers << " " << c.sessions;
  }
}

TEST(TrayModelTest, TooltipShowsTheRememberedValues) {
  TrayIconModel tray;
  tray.Apply({StatusUpdate::kThroughput, 1264000, 0}, true);
  tray.Apply({StatusUpdate::kSockets, 5, 0}, true);
  tray.Apply({StatusUpdate::kSessions, 3, 1}, true);
  tray.Apply({StatusUpdate::kTransfers, 2, 0}, true);
  // The throughput is shown as on the status bar: 1264000 / 1024 = 1234.375, cut to 1234.
  EXPECT_EQ("Tovrik: 1234 KBps 5 Socks 3 Users 2 Xfers", tray.tooltip());
  // A field the tray does not show leaves the values as they were.
  tray.Apply({StatusUpdate::kUserLimit, 10, 0}, true);
  EXPECT_EQ("Tovrik: 1234 KBps 5 Socks 3 Users 2 Xfers", tray.tooltip());
}

TEST(TrayModelTest, ReportsAChangeOnlyWhenPictureOrTooltipChanged) {
  TrayIconModel tray;
  EXPECT_TRUE(tray.Apply({StatusUpdate::kSockets, 1, 0}, false));
  // The same socket count leaves the tooltip as it was, so no change is reported.
  EXPECT_FALSE(tray.Apply({StatusUpdate::kSockets, 1, 0}, false));
  EXPECT_TRUE(tray.Apply({StatusUpdate::kListening, 1, 0}, true));  // the picture goes on-line
}

TEST(TrayModelTest, IdentifiersComeFromOneCounterFrom100) {
  TrayIconModel first;
  TrayIconModel second;
  // Two models made one after the other get consecutive numbers, and neither is below kFirstId.
  EXPECT_GE(first.id(), TrayIconModel::kFirstId);
  EXPECT_EQ(first.id() + 1, second.id());
}

}  // namespace
}  // namespace tovrik
