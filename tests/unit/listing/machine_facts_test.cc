/*
 * Checks the pieces of a machine-readable listing line: the fact names used in replies, parsing a
 * client's fact selection, UTC time stamps, whole entry lines and the unique identity text. Each
 * test runs a table of inputs through one function and compares the exact text or fact set.
 */
#include "listing/machine_facts.h"

#include <gtest/gtest.h>

namespace tovrik {
namespace {

TEST(MachineFactsTest, FactNamesForFeatAndForOptsReplies) {
  struct Case {
    FactSet selected;
    bool mark;
    const char* text;
  };
  // Names always come in the order type, size, modify, perm, unique. With marking, all five appear
  // and a star follows each selected one; without marking, only the selected ones appear.
  const Case cases[] = {
      {kAllFacts, true, "type*;size*;modify*;perm*;unique*;"},
      {kFactType | kFactPerm, true, "type*;size;modify;perm*;unique;"},
      {0, true, "type;size;modify;perm;unique;"},
      {kAllFacts, false, "type;size;modify;perm;unique;"},
      {kFactModify | kFactUnique, false, "modify;unique;"},
      {0, false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FactNames(c.selected, c.mark), c.text) << c.text;
}

TEST(MachineFactsTest, OptsMlstSelection) {
  struct Case {
    const char* argument;
    bool ok;
    FactSet selected;
  };
  const Case cases[] = {
      {"type;size;", true, kFactType | kFactSize},
      {"Type;SIZE;Modify;perm;UNIQUE;", true, kAllFacts},
      {"perm", true, kFactPerm},                      // last name without ";"
      {"type;media-type;charset;", true, kFactType},  // unknown names skipped
      {"", true, 0},                                  // no facts at all
      {";;modify;;", true, kFactModify},              // empty names skipped
      {"type size;", false, 0},                       // a blank inside a name
      {"type;\tsize;", true, kFactType | kFactSize},  // blanks around names
  };
  // The output starts at 99 so that a failed parse can be seen to leave it untouched. Names match
  // without regard to case.
  for (const Case& c : cases) {
    FactSet got = 99;
    EXPECT_EQ(ParseFactSelection(c.argument, &got), c.ok) << c.argument;
    EXPECT_EQ(got, c.ok ? c.selected : 99) << c.argument;
  }
}

TEST(MachineFactsTest, UtcTimeStamps) {
  struct Case {
    int64_t seconds;
    const char* text;
  };
  // Stamps are UTC as year, month, day, hour, minute and second with no separators, and 64-bit
  // seconds reach past 2038.
  const Case cases[] = {
      {0, "19700101000000"},
      {951782400, "20000229000000"},  // leap day of a year divisible by 400
      {1767616440, "20260105123400"},
      {2147483648, "20380119031408"},  // past 32-bit seconds
      {4102444799, "20991231235959"},
  };
  for (const Case& c : cases) EXPECT_EQ(UtcTimeStamp(c.seconds), c.text) << c.seconds;
}

TEST(MachineFactsTest, LinesCarryOnlySelectedAndKnownFacts) {
  MachineEntry file{"file", true, 1234, 1767616440, "adfrw", "fd01U2a"};
  MachineEntry dir{"dir", false, 0, 1767616440, "cdeflmp", "fd01U2b"};
  MachineEntry bare{"OS.unix=slink", false, 0, 0, "", ""};
  struct Case {
    const MachineEntry* entry;
    FactSet facts;
    const char* line;
  };
  // The cases show the fixed fact order and no size fact on the dir and bare entries. The bare
  // entry also gets no modify for its zero time and no unique for its empty text, and every line
  // puts a blank before the name.
  const Case cases[] = {
      {&file, kAllFacts,
       "type=file;size=1234;modify=20260105123400;perm=adfrw;unique=fd01U2a; a b.txt"},
      {&dir, kAllFacts, "type=dir;modify=20260105123400;perm=cdeflmp;unique=fd01U2b; a b.txt"},
      {&file, kFactType | kFactSize, "type=file;size=1234; a b.txt"},
      {&file, 0, " a b.txt"},
      // Empty perm letters are still sent: "nothing allowed" is news.
      {&bare, kAllFacts, "type=OS.unix=slink;perm=; a b.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(MachineLine(*c.entry, c.facts, "a b.txt"), c.line);
}

// Device and inode print in hex joined by U, so 1 and 0x23 give 1U23 while 0x12 and 3 give 12U3.
// Zero for both gives empty text.
TEST(MachineFactsTest, UniqueNamesDeviceAndInode) {
  EXPECT_EQ(UniqueText(0xfe00, 0xa78061), "fe00Ua78061");
  EXPECT_EQ(UniqueText(0, 0), "");
  EXPECT_NE(UniqueText(1, 0x23), UniqueText(0x12, 3));
}

}  // namespace
}  // namespace tovrik
