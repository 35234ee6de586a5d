/*
 * Tests ReadNumberedList and WriteNumberedList, which treat the keys Prefix1, Prefix2 and so on in
 * one section as an ordered list. Reads are checked on a parsed IniDocument for each ListEnd rule
 * and size limit, then through an IniFile. Writes cover renumbering inside a section shared with
 * other keys and replacing a whole section, which also moves it to the end of the file.
 */
#include "config/numbered_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_test_util.h"

namespace tovrik {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;
using List = std::vector<std::string>;

// body is the text placed under [L]. end picks the stop rule, size limits each entry as ReadString
// does, and expected is the resulting list.
struct ReadListCase {
  const char* name;
  const char* body;  // lines of section [L]
  ListEnd end;
  size_t size;
  List expected;
};

class NumberedListReadTest : public ::testing::TestWithParam<ReadListCase> {};

// The trailing [Other] section holds its own IP1, so a read that leaves section L would pick up
// "x".
TEST_P(NumberedListReadTest, StopsWhereTheRuleSays) {
  const ReadListCase& c = GetParam();
  IniDocument doc = IniDocument::Parse(std::string("[L]\n") + c.body + "[Other]\nIP1=x\n");
  EXPECT_EQ(ReadNumberedList(doc, "L", "IP", c.end, c.size), c.expected);
}

// StopsAtGap reads IP1 and IP2, finds no IP3, and never reaches IP4. Under kMissing an empty IP2
// stays in the list and the read stops at the missing IP4, while an entry whose text is
// "$DEFTEXT$" ends the list like a missing key. Size 4 keeps 3 characters, so "abcdef" becomes
// "abc". The empty IP2 survives with that limit, and the missing IP3 still ends the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberedListReadTest,
    ::testing::Values(
        ReadListCase{"StopsAtGap",
                     "IP1=a\nIP2=b\nIP4=d\n",
                     ListEnd::kMissingOrEmpty,
                     IniDocument::kNoLimit,
                     {"a", "b"}},
        ReadListCase{"StopsAtEmpty",
                     "IP1=a\nIP2=\nIP3=c\n",
                     ListEnd::kMissingOrEmpty,
                     IniDocument::kNoLimit,
                     {"a"}},
        ReadListCase{"KeysIgnoreCaseAndOrder",
                     "ip2=b\nIp1=a\n",
                     ListEnd::kMissingOrEmpty,
                     IniDocument::kNoLimit,
                     {"a", "b"}},
        ReadListCase{
            "NoFirstEntry", "IP2=b\n", ListEnd::kMissingOrEmpty, IniDocument::kNoLimit, {}},
        ReadListCase{"MissingOnlyKeepsEmptyEntries",
                     "IP1=a\nIP2=\nIP3=c\nIP5=e\n",
                     ListEnd::kMissing,
                     IniDocument::kNoLimit,
                     {"a", "", "c"}},
        ReadListCase{"MissingOnlyStopsAtSentinelText",
                     "IP1=a\nIP2=$DEFTEXT$\nIP3=c\n",
                     ListEnd::kMissing,
                     IniDocument::kNoLimit,
                     {"a"}},
        ReadListCase{
            "EntriesCutToSize", "IP1=abcdef\nIP2=xy\n", ListEnd::kMissingOrEmpty, 4, {"abc", "xy"}},
        ReadListCase{"SentinelCutToSizeStillStops",
                     "IP1=abcdef\nIP2=\n",
                     ListEnd::kMissing,
                     4,
                     {"abc", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Under kMissing the empty Free2 keeps Free3 reachable. The default rule stops at that empty entry
// and keeps only the first mask.
TEST(NumberedListTest, FreeMasksOfRatiosSurviveAnEmptyEntry) {
  TempDir dir;
  std::string path = dir.File("ratios.ini");
  WriteText(path, "[RATIOS]\nFree1=*.txt\nFree2=\nFree3=*.nfo\n");
  IniFile file(path);
  EXPECT_EQ(ReadNumberedList(file, "RATIOS", "Free", ListEnd::kMissing),
            (List{"*.txt", "", "*.nfo"}));
  EXPECT_EQ(ReadNumberedList(file, "RATIOS", "Free"), (List{"*.txt"}));
}

// In a shared section only the prefix-plus-number keys are touched. Empty entries are dropped and
// the rest renumbered from 1, and the stale ClientCheckDLL7 beyond the new count is deleted.
// ClientCheckDLLx and the EventHookDLL keys stay as they were.
TEST(NumberedListTest, WriteInSharedSectionRenumbersAndDropsStaleEntries) {
  TempDir dir;
  std::string path = dir.File("ext.ini");
  WriteText(path,
            "[EXTERNAL]\nClientCheckDLL1=a.so\nClientCheckDLL2=b.so\nClientCheckDLL3=c.so\n"
            "ClientCheckDLL7=stale.so\nClientCheckDLLx=keep\nEventHookDLL1=hook.so\n");
  IniFile file(path);
  List entries = {"new1.so", "", "new2.so"};
  ASSERT_TRUE(
      WriteNumberedList(file, "EXTERNAL", "ClientCheckDLL", entries, ListScope::kSharedSection));
  EXPECT_EQ(ReadText(path),
            "[EXTERNAL]\nClientCheckDLL1=new1.so\nClientCheckDLL2=new2.so\n"
            "ClientCheckDLLx=keep\nEventHookDLL1=hook.so\n");
  // Growing the list again brings back nothing old.
  entries = {"x", "y", "z"};
  // Three entries must read back as exactly these three, so neither the old third entry nor
  // ClientCheckDLL7 can reappear.
  ASSERT_TRUE(
      WriteNumberedList(file, "EXTERNAL", "ClientCheckDLL", entries, ListScope::kSharedSection));
  EXPECT_EQ(ReadNumberedList(file, "EXTERNAL", "ClientCheckDLL"), entries);
  EXPECT_EQ(ReadNumberedList(file, "EXTERNAL", "EventHookDLL"), (List{"hook.so"}));
}

// kWholeSection deletes the section with its trailing blank line and writes it anew at the end.
// This is why [IP-HOMES] moves after [GLOBAL] and the gap at IP2 disappears. An empty list removes
// the section entirely and leaves other sections untouched.
TEST(NumberedListTest, WriteWholeSectionReplacesIt) {
  TempDir dir;
  std::string path = dir.File("homes.ini");
  WriteText(path, "[IP-HOMES]\nIP1=10.0.0.1\nIP3=10.0.0.3\n\n[GLOBAL]\nPortNr=21\n");
  IniFile file(path);
  List homes = {"192.0.2.1", "192.0.2.2,name"};
  ASSERT_TRUE(WriteNumberedList(file, "IP-HOMES", "IP", homes, ListScope::kWholeSection));
  EXPECT_EQ(ReadText(path),
            "[GLOBAL]\nPortNr=21\n\n[IP-HOMES]\nIP1=192.0.2.1\nIP2=192.0.2.2,name\n");

  ASSERT_TRUE(WriteNumberedList(file, "IP-HOMES", "IP", {}, ListScope::kWholeSection));
  EXPECT_FALSE(file.Snapshot()->HasSection("IP-HOMES"));
  EXPECT_EQ(file.ReadString("GLOBAL", "PortNr"), "21");
}

}  // namespace
}  // namespace tovrik
