/*
 * Compares the whole text of ListDirectory against golden strings, using the ListingTest fixture's
 * List helper. By default that helper lists T:\pub on a temporary drive under a fixed clock,
 * taking option letters, an optional mask and an optional path. Derived fixtures build the inputs
 * each group needs: column names, a directory tree, names that need escaping, link files and
 * shortcuts, per-entry account queries, and files with distinct sizes and times. Each expected
 * string is the exact output, so any change in column widths, sort order or filtering shows up
 * here.
 */
#include "listing/list_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing_fixture.h"

namespace tovrik {
namespace {

using ListDirectoryTest = ListingTest;

// A long line holds the mode, a link count of 1, user, group, size, date and name; a directory
// shows size 0.
TEST_F(ListDirectoryTest, LongLineGolden) {
  PutFile("pub/name", 1234);
  MakeDir("pub/sub");
  SetTimes("pub/sub", kJan5);
  EXPECT_EQ(List("-l"),
            "-rwxrwxrwx   1 user     group        1234 Jan  5 12:34 name\n"
            "drwxrwxrwx   1 user     group           0 Jan  5 12:34 sub\n");
}

TEST_F(ListDirectoryTest, DirListMaskNeedsExactlyNineValidCharacters) {
  PutFile("pub/f", 1);
  MakeDir("pub/d");
  SetTimes("pub/d", kJan5);
  struct Case {
    const char* mask;
    const char* file_mode;
    const char* dir_mode;
  };
  // Only a mask of exactly nine characters, all valid, replaces the default rwxrwxrwx; "Z" is not
  // a valid character.
  const Case cases[] = {
      {"rw-r--r--", "-rw-r--r--", "drw-r--r--"},
      {"rw-r--r-", "-rwxrwxrwx", "drwxrwxrwx"},    // eight characters
      {"rw-r--r--x", "-rwxrwxrwx", "drwxrwxrwx"},  // ten
      {"rw-r--r-Z", "-rwxrwxrwx", "drwxrwxrwx"},
  };
  for (const Case& c : cases) {
    account_.settings.dir_list_mask = c.mask;
    std::string text = List("-l");
    // The directory "d" sorts before "f", so the first line's ten characters are its mode and the
    // second line holds the file's.
    EXPECT_EQ(text.substr(0, 10), c.dir_mode) << c.mask;
    EXPECT_EQ(text.substr(text.find('\n') + 1, 10), c.file_mode) << c.mask;
  }
}

TEST_F(ListDirectoryTest, DateShowsYearOutsideTheRecentWindow) {
  PutFile("pub/a_old", 1, kNow - 200 * 86400);
  PutFile("pub/b_future2h", 1, kNow + 2 * 3600);
  PutFile("pub/c_future30m", 1, kNow + 30 * 60);
  PutFile("pub/d_ancient", 1, 78887700);  // before 1972-07-02: shown as the link date
  // With T, every line shows the full time and the year.
  EXPECT_EQ(List("-lT"),
            "-rwxrwxrwx   1 user     group           1 Jul 16 00:00:00 2025 a_old\n"
            "-rwxrwxrwx   1 user     group           1 Feb  1 02:00:00 2026 b_future2h\n"
            "-rwxrwxrwx   1 user     group           1 Feb  1 00:30:00 2026 c_future30m\n"
            "-rwxrwxrwx   1 user     group           1 Jan  1 05:00:00 1980 d_ancient\n");
  // Without T, only c_future30m, 30 minutes ahead, shows a time. Two hours ahead and 200 days back
  // both fall outside the recent window and show the year.
  EXPECT_EQ(List("-l"),
            "-rwxrwxrwx   1 user     group           1 Jul 16  2025 a_old\n"
            "-rwxrwxrwx   1 user     group           1 Feb  1  2026 b_future2h\n"
            "-rwxrwxrwx   1 user     group           1 Feb  1 00:30 c_future30m\n"
            "-rwxrwxrwx   1 user     group           1 Jan  1  1980 d_ancient\n");
}

TEST_F(ListDirectoryTest, DotNamesWithAAndWithCapitalA) {
  PutFile("pub/.hidden");
  PutFile("pub/b");
  PutFile("pub/a");
  EXPECT_EQ(List("-1"), "a\nb\n");
  // a adds . and .., A keeps dot names but not those two, and without either, dot names are
  // hidden.
  EXPECT_EQ(List("-1a"), ".\n..\n.hidden\na\nb\n");
  EXPECT_EQ(List("-1A"), ".hidden\na\nb\n");
  account_.hide_hidden = true;
  // hide_hidden drops .hidden even under a, but . and .. stay.
  EXPECT_EQ(List("-1a"), ".\n..\na\nb\n");
}

class ColumnLayoutTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    // Twelve names, the longest of seven characters, so a column is nine wide including its two
    // blanks.
    for (const char* name : {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf",
                             "hotel", "india", "juliett", "kilo", "lima"}) {
      PutFile(std::string("pub/") + name);
    }
  }
};

TEST_F(ColumnLayoutTest, ColumnsAcrossAndCommasAtTwoWidths) {
  struct Case {
    const char* options;
    const char* text;
  };
  // Padding uses tabs to eight-column stops. At 80, nine-wide columns allow eight, which gives two
  // rows for twelve names; -C then needs only six columns filled downwards, while -x fills eight
  // across. At 40, four columns make three rows.
  const Case cases[] = {
      {"-C",
       "alpha\t charlie  echo\t   golf     india    kilo\n"
       "bravo\t delta\t  foxtrot  hotel    juliett  lima\n"},
      {"-x",
       "alpha\t bravo\t  charlie  delta    echo     foxtrot  golf     hotel\n"
       "india\t juliett  kilo\t   lima\n"},
      {"-m",
       "alpha, bravo, charlie, delta, echo, foxtrot, golf, hotel, india, juliett,\n"
       "kilo, lima\n"},
      {"-C w:40",
       "alpha\t delta\t  golf\t   juliett\n"
       "bravo\t echo\t  hotel    kilo\n"
       "charlie  foxtrot  india    lima\n"},
      {"-x w:40",
       "alpha\t bravo\t  charlie  delta\n"
       "echo\t foxtrot  golf\t   hotel\n"
       "india\t juliett  kilo\t   lima\n"},
      {"-m w:40",
       "alpha, bravo, charlie, delta, echo,\n"
       "foxtrot, golf, hotel, india, juliett,\n"
       "kilo, lima\n"},
      {"-m w:0", nullptr},  // no width below 1: 80 stays
      // LIST appends "l"; the column letters still decide the layout.
      {"-Cl",
       "alpha\t charlie  echo\t   golf     india    kilo\n"
       "bravo\t delta\t  foxtrot  hotel    juliett  lima\n"},
  };
  for (const Case& c : cases) {
    // A null text means the same output as the -m case at the default width.
    const char* expected = c.text ? c.text : cases[2].text;
    EXPECT_EQ(List(c.options), expected) << c.options;
  }
}

TEST_F(ColumnLayoutTest, PrintedWidthCountsInodeBlocksAndIndicator) {
  // zulu is the only directory; the -Cse listing leaves it out because e keeps regular files only.
  MakeDir("pub/zulu");
  // "      0 charlie" is 15 wide, so columns of 17: four in 80, four rows;
  // "zulu/" carries its indicator.
  EXPECT_EQ(List("-CiF"),
            "      0 alpha\t       0 echo\t        0 india          0 zulu/\n"
            "      0 bravo\t       0 foxtrot        0 juliett\n"
            "      0 charlie        0 golf\t        0 kilo\n"
            "      0 delta\t       0 hotel\t        0 lima\n");
  // The block column is 4 wide plus its blank: columns of 14, two in 40.
  EXPECT_EQ(List("-Cse w:40"),
            "   0 alpha       0 golf\n"
            "   0 bravo       0 hotel\n"
            "   0 charlie     0 india\n"
            "   0 delta       0 juliett\n"
            "   0 echo        0 kilo\n"
            "   0 foxtrot     0 lima\n");
}

class TreeTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    PutFile("pub/a.txt", 1000);
    MakeDir("pub/sub/deeper");
    MakeDir("pub/zed");
    PutFile("pub/sub/b.txt", 600);
    PutFile("pub/sub/deeper/c.txt", 100);
    // Directories get the same fixed time as the files, so every golden line shows Jan 5 12:34.
    for (const char* dir : {"pub/sub/deeper", "pub/sub", "pub/zed"}) SetTimes(dir, kJan5);
  }
};

constexpr const char* kFileA = "-rwxrwxrwx   1 user     group        1000 Jan  5 12:34 a.txt\n";
constexpr const char* kFileB = "-rwxrwxrwx   1 user     group         600 Jan  5 12:34 b.txt\n";
constexpr const char* kFileC = "-rwxrwxrwx   1 user     group         100 Jan  5 12:34 c.txt\n";
constexpr const char* kDirSub = "drwxrwxrwx   1 user     group           0 Jan  5 12:34 sub\n";
constexpr const char* kDirZed = "drwxrwxrwx   1 user     group           0 Jan  5 12:34 zed\n";
constexpr const char* kDirDeeper =
    "drwxrwxrwx   1 user     group           0 Jan  5 12:34 deeper\n";

TEST_F(TreeTest, RecursionListsSubdirectoriesBreadthFirstWithHeadingsAndTotals) {
  // Subdirectories follow breadth-first: sub, then zed, then sub\deeper. The first section, pub
  // listed by its pattern, has no heading or total. A total counts 512-byte blocks rounded up: 600
  // bytes make 2 and 100 make 1.
  EXPECT_EQ(List("-lR"), std::string(kFileA) + kDirSub + kDirZed +
                             "\n"
                             "/T:/pub/sub:\n"
                             "total 2\n" +
                             kFileB + kDirDeeper +
                             "\n"
                             "/T:/pub/zed:\n"
                             "total 0\n"
                             "\n"
                             "/T:/pub/sub/deeper:\n"
                             "total 1\n" +
                             kFileC);
  // Short layouts have no total unless s asks for blocks.
  EXPECT_EQ(List("-1R"),
            "a.txt\nsub\nzed\n\n/T:/pub/sub:\nb.txt\ndeeper\n\n/T:/pub/zed:\n\n"
            "/T:/pub/sub/deeper:\nc.txt\n");
}

TEST_F(TreeTest, NamedDirectoryListsItsContentsWithoutHeading) {
  struct Case {
    const char* options;
    const char* mask;
    std::string text;
  };
  // A mask naming a directory lists its contents with a total and no heading, in any letter case.
  // d lists the directory's own line instead. A file name lists that file, "?" matches the dot,
  // and no match gives empty text.
  const Case cases[] = {
      {"-l", "sub", std::string("total 2\n") + kFileB + kDirDeeper},
      {"-l", "SUB", std::string("total 2\n") + kFileB + kDirDeeper},
      {"-lR", "sub",
       std::string("total 2\n") + kFileB + kDirDeeper + "\n/T:/pub/sub/deeper:\ntotal 1\n" +
           kFileC},
      {"-ld", "sub", kDirSub},
      {"-1s", "sub", "total 2\n   2 b.txt\n   0 deeper\n"},
      {"-l", "a.txt", kFileA},
      {"-l", "missing", ""},
      {"-l", "a?txt", kFileA},
  };
  for (const Case& c : cases)
    EXPECT_EQ(List(c.options, c.mask), c.text) << c.options << " " << c.mask;
}

TEST_F(TreeTest, UnsearchableDirectoryListsNothing) {
  // A directory that does not exist and a drive that is not mapped both give empty text, not an
  // error line.
  EXPECT_EQ(List("-lR", "", "T:\\nowhere"), "");
  EXPECT_EQ(List("-l", "", "Q:\\unmapped"), "");
}

class EscapeTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    // Names with a blank, a tab, a double quote, a control byte and two non-ASCII bytes.
    for (const char* name : {"a b", "tab\there", "quo\"te", "\x01x", "caf\xc3\xa9"}) {
      PutFile(std::string("pub/") + name);
    }
  }
};

TEST_F(EscapeTest, NameStylesOfBQAndCapitalQ) {
  struct Case {
    const char* options;
    const char* text;
  };
  // Output stays in byte order. b writes octal escapes for control and non-ASCII bytes and a
  // backslash before blank, tab and quote. q turns each such byte into "?" and leaves blank and
  // quote alone. Q quotes and escapes like b. b wins over q, and N turns both off.
  const Case cases[] = {
      {"-1", "\x01x\na b\ncaf\xc3\xa9\nquo\"te\ntab\there\n"},
      {"-1b", "\\001x\na\\ b\ncaf\\303\\251\nquo\\\"te\ntab\\there\n"},
      {"-1q", "?x\na b\ncaf??\nquo\"te\ntab?here\n"},
      {"-1Q", "\"\\001x\"\n\"a\\ b\"\n\"caf\\303\\251\"\n\"quo\\\"te\"\n\"tab\\there\"\n"},
      {"-1bq", "\\001x\na\\ b\ncaf\\303\\251\nquo\\\"te\ntab\\there\n"},
      {"-1bN", "\x01x\na b\ncaf\xc3\xa9\nquo\"te\ntab\there\n"},
      {"-1qN", "\x01x\na b\ncaf\xc3\xa9\nquo\"te\ntab\there\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(List(c.options), c.text) << c.options;
}

// Thirteen-wide columns give six in 80, so all five escaped names fit on one row.
TEST_F(EscapeTest, EscapesWidenColumns) {
  // "caf\303\251" is the widest at 11: columns of 13, six in 80.
  EXPECT_EQ(List("-Cb"), "\\001x\t     a\\ b\t  caf\\303\\251  quo\\\"te\t    tab\\there\n");
}

class LinkTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    MakeDir("data");
    PutFile("data/readme.txt", 42);
    SetTimes("data", kJan5);
    // Link lines are "name | target" with blanks around both trimmed and CRLF accepted; a line
    // without a bar is ignored.
    MakeFile("pub/links.txt", "docs | T:\\data\r\nno bar here\n  readme|T:\\data\\readme.txt  \n");
    SetTimes("pub/links.txt", kJan5);
    account_.settings.link_file = "links.txt";
  }
};

// 58 is the byte count of the link file written in SetUp: 16 for the docs line, 12 for the line
// without a bar, 30 for the readme line.
constexpr const char* kLinksFile =
    "-rwxrwxrwx   1 user     group          58 Jan  5 12:34 links.txt";

TEST_F(LinkTest, LinkEntriesShowTheLinkDateAndTheirTarget) {
  // A link shows a zero size, the fixed link date and its target written with forward slashes; the
  // link file itself is still listed.
  EXPECT_EQ(
      List("-l"),
      std::string("lrwxrwxrwx   1 user     group           0 Jan  1  1980 docs -> /T:/data\n") +
          kLinksFile +
          "\n"
          "lrwxrwxrwx   1 user     group           0 Jan  1  1980 readme -> "
          "/T:/data/readme.txt\n");
  EXPECT_EQ(
      List("-lF"),
      std::string("lrwxrwxrwx   1 user     group           0 Jan  1  1980 docs -> /T:/data/\n") +
          kLinksFile +
          "\n"
          "lrwxrwxrwx   1 user     group           0 Jan  1  1980 readme -> "
          "/T:/data/readme.txt\n");
  EXPECT_EQ(List("-1F"), "docs@\nlinks.txt\nreadme@\n");
  EXPECT_EQ(List("-1e"), "links.txt\n");
}

TEST_F(LinkTest, CapitalLShowsWhatTheLinkPointsTo) {
  // L shows each target's own mode, size and date under the link's name.
  EXPECT_EQ(List("-lL"),
            std::string("drwxrwxrwx   1 user     group           0 Jan  5 12:34 docs\n") +
                kLinksFile +
                "\n"
                "-rwxrwxrwx   1 user     group          42 Jan  5 12:34 readme\n");
  // Recursion follows docs into T:\data, the target's directory; readme is a file and adds no
  // section.
  EXPECT_EQ(List("-1LR"), "docs\nlinks.txt\nreadme\n\n/T:/data:\nreadme.txt\n");
}

TEST_F(LinkTest, LinkNamesAreMatchedAgainstTheMask) {
  EXPECT_EQ(List("-1", "docs"), "docs\n");
  // The mask is matched against link names, not targets: readme's target ends in .txt, yet "*.txt"
  // finds only links.txt.
  EXPECT_EQ(List("-1", "*.txt"), "links.txt\n");
  EXPECT_EQ(List("-1", "r*"), "readme\n");
}

TEST_F(LinkTest, LinkTargetsGoThroughTheResolver) {
  // The resolver's output is what the long line shows after "->"; the short layout still shows
  // only the link's name.
  account_.resolve_link = [](const std::string& target) { return target + "\\resolved"; };
  EXPECT_EQ(List("-1", "docs").substr(0, 4), "docs");
  EXPECT_NE(List("-l", "docs").find("docs -> /T:/data/resolved\n"), std::string::npos);
}

// Writes v as four bytes, lowest byte first.
std::string U32(uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
          static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24 & 0xFF)};
}

// A shell link with nothing but a header and a LinkInfo naming `target`.
std::string ShortcutBytes(const std::string& target) {
  const std::string clsid("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  std::string b = U32(0x4C) + clsid + U32(0x2) + U32(0x20) + std::string(24, '\0');
  b += U32(0) + U32(0) + U32(1) + std::string(12, '\0');
  const std::string volume = U32(0x11) + U32(3) + U32(1) + U32(0x10) + std::string(1, '\0');
  // The target starts right after the 0x1C-byte LinkInfo header and the 17-byte volume part: for
  // "T:\data\readme.txt", 18 characters, base_at is 28 + 17 = 45.
  const uint32_t base_at = 0x1C + static_cast<uint32_t>(volume.size());
  // The second zero byte of body, after the target's terminator, is an empty suffix: 45 + 18 + 1 =
  // 64 for that target.
  const uint32_t suffix_at = base_at + static_cast<uint32_t>(target.size()) + 1;
  std::string body = volume + target + std::string(2, '\0');
  // The first field is the size of the whole LinkInfo, header plus body: 28 + 37 = 65 for that
  // target.
  b += U32(0x1C + static_cast<uint32_t>(body.size())) + U32(0x1C) + U32(1) + U32(0x1C) +
       U32(base_at) + U32(0) + U32(suffix_at);
  return b + body + U32(0);
}

TEST_F(LinkTest, ShortcutListsAsLinkWithoutItsExtension) {
  // Clearing link_file leaves the shortcut as the only source of links.
  account_.settings.link_file.clear();
  MakeFile("pub/Report.LNK", ShortcutBytes("T:\\data\\readme.txt"));
  MakeFile("pub/broken.lnk", "not a link");
  SetTimes("pub/broken.lnk", kJan5);
  // The ".LNK" ending is dropped from the listed name in any letter case. A .lnk file whose
  // content does not parse is listed as a plain 10-byte file.
  EXPECT_EQ(List("-l", "*.*"),
            "lrwxrwxrwx   1 user     group           0 Jan  1  1980 Report -> "
            "/T:/data/readme.txt\n"
            "-rwxrwxrwx   1 user     group          10 Jan  5 12:34 broken.lnk\n" +
                std::string(kLinksFile) + "\n");
}

class QueryTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    // Replaces the link file: self points to the listed directory, docs to an allowed directory
    // and priv to a refused one.
    MakeFile("pub/links.txt", "self|T:\\pub\ndocs|T:\\data\npriv|T:\\data\\private\n");
    PutFile("pub/ok");
    PutFile("pub/secret");
    account_.query.SetUserName("carol");
    account_.query.HostIp = 0x0100007F;
    account_.query.SessionId = 7;
    // Checks that each query carries the session's identity and a cleared result, records the
    // asked path, and refuses exactly two paths.
    account_.ask = [this](AccountQuery& q) {
      EXPECT_EQ(q.Code, uint32_t{TVRK_ListDir});
      EXPECT_EQ(std::string(q.UserName), "carol");
      EXPECT_EQ(q.HostIp, 0x0100007Fu);
      EXPECT_EQ(q.SessionId, 7u);
      EXPECT_EQ(q.Result, 0);
      std::string path(q.AuxText());
      asked_.push_back(path);
      q.Result = path != "T:\\pub\\secret" && path != "T:\\data\\private";
    };
  }
  std::vector<std::string> asked_;
};

TEST_F(QueryTest, EveryEntryIsAskedAndAnyNoDropsIt) {
  // priv is allowed by name but dropped because its target is refused; secret is refused directly.
  EXPECT_EQ(List("-1a"), ".\n..\ndocs\nlinks.txt\nok\n");
  // Links first, each followed by its target; the link to the listed
  // directory itself is dropped without a question.
  EXPECT_EQ(asked_,
            (std::vector<std::string>{"T:\\pub\\docs", "T:\\data", "T:\\pub\\priv",
                                      "T:\\data\\private", "T:\\pub\\.", "T:\\pub\\..",
                                      "T:\\pub\\links.txt", "T:\\pub\\ok", "T:\\pub\\secret"}));
}

TEST_F(QueryTest, RelativePathsDropLinksLeavingTheHome) {
  account_.rel_paths = true;
  account_.home_dir = "T:\\pub";
  EXPECT_EQ(List("-1"), "links.txt\nok\n");
  account_.home_dir = "T:\\";
  EXPECT_EQ(List("-1"), "docs\nlinks.txt\nok\n");
}

TEST_F(QueryTest, WithoutQueryTargetEverythingIsListed) {
  account_.ask = nullptr;
  // With no one to ask, self, priv and secret are all listed.
  EXPECT_EQ(List("-1"), "docs\nlinks.txt\nok\npriv\nsecret\nself\n");
  EXPECT_TRUE(asked_.empty());
}

TEST_F(QueryTest, LowerCaseNamesAreAskedLowerCased) {
  PutFile("pub/MiXed");
  account_.settings.lower_case = true;
  // lower_case lowers the listed name and the path asked about, and "m*" then matches "MiXed".
  EXPECT_EQ(List("-1", "m*"), "mixed\n");
  EXPECT_EQ(asked_, std::vector<std::string>{"T:\\pub\\mixed"});
}

class SortTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    // Sizes run b.txt 300, C 200, a.c 100, d 50; times run a.c newest, then C, b.txt, d.
    PutFile("pub/b.txt", 300, kJan5 - 100);
    PutFile("pub/a.c", 100, kJan5);
    PutFile("pub/C", 200, kJan5 - 50);
    PutFile("pub/d", 50, kJan5 - 200);
  }
};

TEST_F(SortTest, SortLettersAndTheirPrecedence) {
  struct Case {
    const char* options;
    const char* text;
  };
  // The default order is by bytes, so "C" comes before lowercase names. t wins over S whatever
  // their order, and U wins over t and ignores r. f lists like U with . and .. added. X puts names
  // without an extension first, then .c before .txt.
  const Case cases[] = {
      {"-1", "C\na.c\nb.txt\nd\n"},   {"-1r", "d\nb.txt\na.c\nC\n"},
      {"-1t", "a.c\nC\nb.txt\nd\n"},  {"-1tr", "d\nb.txt\nC\na.c\n"},
      {"-1S", "b.txt\nC\na.c\nd\n"},  {"-1Sr", "d\na.c\nC\nb.txt\n"},
      {"-1X", "C\nd\na.c\nb.txt\n"},  {"-1U", "a.c\nb.txt\nC\nd\n"},
      {"-1Ur", "a.c\nb.txt\nC\nd\n"}, {"-1f", ".\n..\na.c\nb.txt\nC\nd\n"},
      {"-1tS", "a.c\nC\nb.txt\nd\n"},  // t before S
      {"-1St", "a.c\nC\nb.txt\nd\n"},  // whatever the order of the letters
      {"-1Ut", "a.c\nb.txt\nC\nd\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(List(c.options), c.text) << c.options;
}

TEST_F(SortTest, AccessTimeForDateAndSortWithU) {
  // The first time is the access time, set one minute before kNow; the write time stays older.
  ASSERT_EQ(platform::SetFileTimes(Win("pub/d"), kNow - 60, kJan5 - 200),
            platform::FileStatus::kOk);
  std::string text = List("-ltu");
  // With u, t sorts by access time, so d, now the most recent, comes first and shows that time.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "-rwxrwxrwx   1 user     group          50 Jan 31 23:59 d");
}

TEST_F(ListDirectoryTest, IgnorePatternsAndRegularOnly) {
  for (const char* name : {"keep.txt", "old.txt~", ".bak~", "skip.tmp"}) {
    PutFile(std::string("pub/") + name);
  }
  MakeDir("pub/dir");
  struct Case {
    const char* options;
    const char* text;
  };
  // B drops names ending in "~", dot names too under a. -I: takes a pattern, quoted or not, and
  // may repeat. e keeps regular files only. Letters without a dash are still read as options.
  const Case cases[] = {
      {"-1a", ".\n..\n.bak~\ndir\nkeep.txt\nold.txt~\nskip.tmp\n"},
      {"-1aB", ".\n..\ndir\nkeep.txt\nskip.tmp\n"},
      {"-1 -I:*.tmp", "dir\nkeep.txt\nold.txt~\n"},
      {"-1 -I:\"*.tmp\" -I:dir", "keep.txt\nold.txt~\n"},
      {"-1e", "keep.txt\nold.txt~\nskip.tmp\n"},
      {"e", "keep.txt\nold.txt~\nskip.tmp\n"},  // NLST without options
  };
  for (const Case& c : cases) EXPECT_EQ(List(c.options), c.text) << c.options;
}

TEST_F(ListDirectoryTest, BlockColumnGrowsWithTheLargestCount) {
  // 10000 * 512 + 1 bytes round up to 10001 blocks of 512, a five-wide column; k halves that to
  // 5001, four wide. With only the one-block file the column is still four wide.
  PutFile("pub/big", 10000 * 512 + 1);  // 10001 blocks of 512, 5001 of 1024
  PutFile("pub/small", 1);
  EXPECT_EQ(List("-1s"), "10001 big\n    1 small\n");
  EXPECT_EQ(List("-1sk"), "5001 big\n   1 small\n");
  EXPECT_EQ(List("-ls", "small"),
            "   1 -rwxrwxrwx   1 user     group           1 Jan  5 12:34 small\n");
}

TEST_F(ListDirectoryTest, OwnerGroupAndInodeColumns) {
  PutFile("pub/f", 1);
  struct Case {
    const char* options;
    const char* text;
  };
  // n prints numeric ids, o and G drop the group, i adds a seven-wide inode column, and o alone
  // gives the long layout. f overrides l and s, listing bare names with . and ...
  const Case cases[] = {
      {"-ln", "-rwxrwxrwx   1 0        0               1 Jan  5 12:34 f\n"},
      {"-lo", "-rwxrwxrwx   1 user            1 Jan  5 12:34 f\n"},
      {"-lG", "-rwxrwxrwx   1 user            1 Jan  5 12:34 f\n"},
      {"-lno", "-rwxrwxrwx   1 0               1 Jan  5 12:34 f\n"},
      {"-li", "      0 -rwxrwxrwx   1 user     group           1 Jan  5 12:34 f\n"},
      {"-o", "-rwxrwxrwx   1 user            1 Jan  5 12:34 f\n"},
      {"-lf", ".\n..\nf\n"},
      {"-lsf", ".\n..\nf\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(List(c.options), c.text) << c.options;
}

TEST_F(ListDirectoryTest, ListDefaultShowsDotsInLongLayout) {
  // "." is pub and ".." is the drive root, so both get the fixed time for the golden lines.
  SetTimes("pub", kJan5);
  ASSERT_EQ(platform::SetFileTimes("T:\\", kJan5, kJan5), platform::FileStatus::kOk);
  EXPECT_EQ(List("al"),
            "drwxrwxrwx   1 user     group           0 Jan  5 12:34 .\n"
            "drwxrwxrwx   1 user     group           0 Jan  5 12:34 ..\n");
}

}  // namespace
}  // namespace tovrik
