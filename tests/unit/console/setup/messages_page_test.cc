// The Messages setup page against real files: entries written back in the
// order given and renumbered without gaps, comments and unknown keys kept,
// message texts replaced in their files, malformed entries refused with
// nothing written, and a message file changed on disk since loading
// refusing the save.

#include "console/setup/messages_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_test_util.h"

namespace tovrik {
namespace {

using nlohmann::json;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

class MessagesPageTest : public ::testing::Test {
 protected:
  // The two message files are written before the INI, whose text embeds their paths.
  MessagesPageTest()
      : path_(dir_.File("TOVRIK.INI")), on_(dir_.File("on.txt")), off_(dir_.File("off.txt")) {
    WriteText(on_, "Welcome.\n");
    WriteText(off_, "Bye.\n");
    WriteText(path_, Fixture());
  }

  // Built at run time because the entries hold the temp files' paths. Each entry is home|sign-on
  // file|sign-off file, and IP-HOMES defines home 1, which the second entry uses.
  std::string Fixture() const {
    return "[IP-HOMES]\n"
           "IP1=10.0.0.1\n"
           "\n"
           "[SIGNONOFF]\n"
           "; greetings per address\n"
           "MessageFiles1=-1|" +
           on_ + "|" + off_ +
           "\n"
           "MessageFiles2=1|" +
           on_ +
           "|\n"
           "Note=kept\n";
  }

  // Loads the page, lets `edit` change its rows and saves.
  template <class Edit>
  ConsoleAnswer SaveWith(Edit edit) {
    json page = messages_page::Load(*file_.Snapshot());
    json rows = page["values"]["SIGNONOFF"];
    for (json& row : rows) {
      // Each row passes its texts as loaded in the *_was fields, alongside the texts to write.
      row["sign_on_was"] = row["sign_on_text"];
      row["sign_off_was"] = row["sign_off_text"];
    }
    // edit runs between loading and saving, so anything it writes to disk happens after the page
    // was loaded.
    edit(rows);
    return messages_page::Save(file_, {{"values", {{"SIGNONOFF", rows}}}, {"base", page["base"]}},
                               effects_);
  }

  TempDir dir_;
  std::string path_;
  std::string on_;
  std::string off_;
  IniFile file_{path_};
  MessagesPageEffects effects_;
};

TEST_F(MessagesPageTest, LoadShowsEntriesWithTheirTextsAndTheHomes) {
  json page = messages_page::Load(*file_.Snapshot());
  const json& rows = page["values"]["SIGNONOFF"];
  ASSERT_EQ(rows.size(), 2u);
  // Home "-1" comes back as the string it was stored as. The second entry's missing sign-off gives
  // both an empty name and an empty text, and the homes list comes from IP-HOMES.
  EXPECT_EQ(rows[0]["home"], "-1");
  EXPECT_EQ(rows[0]["sign_on_text"], "Welcome.\n");
  EXPECT_EQ(rows[0]["sign_off_text"], "Bye.\n");
  EXPECT_EQ(rows[1]["sign_off"], "");
  EXPECT_EQ(rows[1]["sign_off_text"], "");
  EXPECT_EQ(page["info"]["SIGNONOFF"]["homes"],
            json::array({{{"number", 1}, {"address", "10.0.0.1"}}}));
}

TEST_F(MessagesPageTest, EntriesAreRenumberedAndTextsWrittenToTheirFiles) {
  int reloads = 0;
  effects_.reload_messages = [&] { ++reloads; };
  // The first entry removed, the sign-on text changed.
  ConsoleAnswer answer = SaveWith([](json& rows) {
    // Dropping the first entry turns MessageFiles2 into MessageFiles1. off.txt, used only by the
    // dropped entry, stays on disk unchanged.
    rows.erase(rows.begin());
    rows[0]["sign_on_text"] = "Hello from 10.0.0.1.\nSecond line.\n";
  });
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(ReadText(path_),
            "[IP-HOMES]\n"
            "IP1=10.0.0.1\n"
            "\n"
            "[SIGNONOFF]\n"
            "; greetings per address\n"
            "MessageFiles1=1|" +
                on_ +
                "|\n"
                "Note=kept\n");
  EXPECT_EQ(ReadText(on_), "Hello from 10.0.0.1.\nSecond line.\n");
  EXPECT_EQ(ReadText(off_), "Bye.\n");
  EXPECT_EQ(reloads, 1);
}

TEST_F(MessagesPageTest, ANewEntryCreatesItsFile) {
  std::string fresh = dir_.File("fresh.txt");
  ConsoleAnswer answer = SaveWith([&](json& rows) {
    // The spaces around the sign-off name are trimmed, and the empty sign-on becomes the empty
    // middle field of "1||path". The entry is stored as MessageFiles3, after the two loaded ones.
    rows.push_back({{"home", "1"},
                    {"sign_on", ""},
                    {"sign_off", " " + fresh + " "},
                    {"sign_off_text", "See you.\n"},
                    {"sign_off_was", ""}});
  });
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(file_.ReadString("SIGNONOFF", "MessageFiles3"), "1||" + fresh);
  EXPECT_EQ(ReadText(fresh), "See you.\n");
}

TEST_F(MessagesPageTest, MalformedEntriesAreRefusedWithNothingWritten) {
  struct Case {
    const char* name;
    json row;
  };
  // Every case also changes the first entry's sign-on text, so the check on on.txt shows that no
  // message file is written when any entry is refused. Home 7 fails because IP-HOMES only defines
  // home 1, while "-1" is accepted.
  const std::vector<Case> cases = {
      {"home not a number", {{"home", "all"}, {"sign_on", "/tmp/a"}, {"sign_off", ""}}},
      {"home that is not an IP home", {{"home", "7"}, {"sign_on", "/tmp/a"}, {"sign_off", ""}}},
      {"no file", {{"home", "-1"}, {"sign_on", " "}, {"sign_off", ""}}},
      {"separator in a name", {{"home", "-1"}, {"sign_on", "/tmp/a|b"}, {"sign_off", ""}}},
      {"text without a file",
       {{"home", "-1"}, {"sign_on", "/tmp/a"}, {"sign_off", ""}, {"sign_off_text", "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleAnswer answer = SaveWith([&](json& rows) {
      rows[0]["sign_on_text"] = "Changed.\n";
      rows.push_back(c.row);
    });
    EXPECT_EQ(answer.status, 422) << answer.body;
    EXPECT_EQ(json::parse(answer.body)["field"], "SIGNONOFF");
    EXPECT_EQ(ReadText(path_), Fixture());
    EXPECT_EQ(ReadText(on_), "Welcome.\n");
  }
}

TEST_F(MessagesPageTest, AMessageFileChangedOnDiskRefusesTheSave) {
  ConsoleAnswer answer = SaveWith([&](json& rows) {
    // The file is rewritten by hand inside edit, after Load read it. The save then names that path
    // as changed, and neither the file nor the INI is touched.
    WriteText(on_, "Edited by hand.\n");
    rows[0]["sign_on_text"] = "From the page.\n";
  });
  EXPECT_EQ(answer.status, 409) << answer.body;
  EXPECT_EQ(json::parse(answer.body)["changed"], json::array({on_}));
  EXPECT_EQ(ReadText(on_), "Edited by hand.\n");
  EXPECT_EQ(ReadText(path_), Fixture());
}

}  // namespace
}  // namespace tovrik
