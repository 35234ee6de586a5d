/*
 * Runs machine listings over the temporary drive and checks which entries appear, their facts, the
 * access questions asked of the account, names with unusual bytes, and caching. MachineListingTest
 * builds a data directory plus a link file in pub whose three lines point at a directory, a file
 * and a missing path. MachinePermTest checks which account question yields each perm letter.
 * MachineCacheTest reads listings back through a DirCache handle to compare cached and uncached
 * text.
 */
#include "listing/machine_listing.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <set>
#include <utility>
#include <vector>

#include "listing/listing_fixture.h"
#include "listing/machine_perm.h"

namespace tovrik {
namespace {

// Everything but unique, whose values depend on the host's inodes.
constexpr FactSet kFixedFacts = kFactType | kFactSize | kFactModify | kFactPerm;

class MachineListingTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    // Times are set after the entries inside each directory are created, since creating them
    // updates the directory's own modification time; for the same reason pub's time is set last.
    MakeDir("data");
    PutFile("data/readme.txt", 42);
    SetTimes("data", kJan5);
    // Each line is name|target. The file is 13 + 26 + 16 = 55 bytes, which is the size the golden
    // listing expects for links.txt.
    MakeFile("pub/links.txt", "docs|T:\\data\nreadme|T:\\data\\readme.txt\ngone|T:\\nowhere\n");
    SetTimes("pub/links.txt", kJan5);
    account_.settings.link_file = "links.txt";
    PutFile("pub/a.txt", 1234);
    PutFile("pub/.profile", 7);
    MakeDir("pub/sub");
    SetTimes("pub/sub", kJan5 - 86400);
    SetTimes("pub", kJan5);
  }

  std::string Mlsd(FactSet facts = kFixedFacts, const std::string& dir = "T:\\pub") const {
    std::string text;
    WriteMachineListing(account_, dir, facts, [&](std::string_view t) { text.append(t); });
    return text;
  }

  std::string Unique(const std::string& relative) const {
    struct stat st;
    EXPECT_EQ(::stat(Host(relative).c_str(), &st), 0) << relative;
    // Rebuilds the device number from its major and minor parts before passing it with the inode
    // to UniqueText.
    return UniqueText(makedev(major(st.st_dev), minor(st.st_dev)), st.st_ino);
  }
};

TEST_F(MachineListingTest, GoldenListingWithEverythingAllowed) {
  account_.query.Result = 1;  // no account store: the preset answers yes
  // The expected text puts "." first as cdir, then the link entries in file order, then the
  // directory's own entries including links.txt itself. The missing target yields the
  // OS.unix=slink type with empty perm, and no ".." line appears.
  EXPECT_EQ(Mlsd(),
            "type=cdir;modify=20260105123400;perm=cdeflmp; .\n"
            "type=dir;modify=20260105123400;perm=cdeflmp; docs\n"
            "type=file;size=42;modify=20260105123400;perm=adfrw; readme\n"
            "type=OS.unix=slink;perm=; gone\n"
            "type=file;size=7;modify=20260105123400;perm=adfrw; .profile\n"
            "type=file;size=1234;modify=20260105123400;perm=adfrw; a.txt\n"
            "type=file;size=55;modify=20260105123400;perm=adfrw; links.txt\n"
            "type=dir;modify=20260104123400;perm=cdeflmp; sub\n");
}

TEST_F(MachineListingTest, UniqueIsTheIdentityOfWhatIsListed) {
  const std::string text = Mlsd(kFactUnique);
  // Link entries carry the identity of their targets, and "." carries that of pub.
  const std::pair<const char*, const char*> expected[] = {
      {".", "pub"},           {"docs", "data"},   {"readme", "data/readme.txt"},
      {"a.txt", "pub/a.txt"}, {"sub", "pub/sub"},
  };
  for (const auto& [name, relative] : expected) {
    EXPECT_NE(text.find("unique=" + Unique(relative) + "; " + name + "\n"), std::string::npos)
        << name << " in\n"
        << text;
  }
}

TEST_F(MachineListingTest, SelectedFactsOnly) {
  EXPECT_EQ(Mlsd(kFactType | kFactSize, "T:\\data"),
            "type=cdir; .\n"
            "type=file;size=42; readme.txt\n");
  // With no facts selected, each line is just a blank and the name.
  EXPECT_EQ(Mlsd(0, "T:\\data"), " .\n readme.txt\n");
}

TEST_F(MachineListingTest, HiddenFilesAndAccessQuestionsApplyAsForList) {
  // Hiding drops .profile. Refusing T:\pub\a.txt and T:\data drops a.txt and the docs link whose
  // target is T:\data, while readme, which points inside data, stays.
  account_.hide_hidden = true;
  std::vector<std::string> listed;
  account_.ask = [&](AccountQuery& q) {
    const std::string path(q.AuxText());
    // Only ListDir questions are recorded; each link entry asks about its own path and then about
    // its target.
    if (q.Code == TVRK_ListDir) listed.push_back(path);
    q.Result = path != "T:\\pub\\a.txt" && path != "T:\\data";
  };
  const std::string text = Mlsd(kFactType);
  EXPECT_EQ(text,
            "type=cdir; .\ntype=file; readme\ntype=OS.unix=slink; gone\n"
            "type=file; links.txt\ntype=dir; sub\n");
  // The same questions as LIST asks, in its order ("." and ".." too), between
  // the perm questions about the listed directory and about "sub".
  EXPECT_EQ(listed,
            (std::vector<std::string>{"T:\\pub", "T:\\pub\\docs", "T:\\data", "T:\\pub\\readme",
                                      "T:\\data\\readme.txt", "T:\\pub\\gone", "T:\\nowhere",
                                      "T:\\pub\\.", "T:\\pub\\..", "T:\\pub\\a.txt",
                                      "T:\\pub\\links.txt", "T:\\pub\\sub", "T:\\pub\\sub"}));
}

TEST_F(MachineListingTest, PermLettersComeFromTheAccountStoreNotTheFileMode) {
  // Making a.txt read-only does not remove w, since perm letters come only from the account's
  // answers.
  MakeReadOnly("pub/a.txt");
  account_.ask = [](AccountQuery& q) { q.Result = q.Code == TVRK_ListDir; };
  // With only ListDir allowed, the directory gets l and the file gets no letters.
  EXPECT_EQ(Mlsd(kFactPerm, "T:\\data"), "perm=l; .\nperm=; readme.txt\n");
  account_.ask = [](AccountQuery& q) { q.Result = 1; };
  EXPECT_NE(Mlsd(kFactPerm).find("perm=adfrw; a.txt\n"), std::string::npos);
}

// Names are bytes: what is on disk is sent as it is, valid UTF-8 or not. A
// CR or LF cannot be sent inside a line, so such a name is left out rather
// than split into lines of its own.
TEST_F(MachineListingTest, NamesAreBytesAndLineBreaksNeverSplitALine) {
  // Valid UTF-8, truncated sequences, invalid bytes, an encoded surrogate and a control byte are
  // each expected back unchanged.
  const char* kNames[] = {"caf\xc3\xa9", "caf\xc3", "\xff\xfe", "\xed\xa0\x80", "x\x01y"};
  for (const char* name : kNames) PutFile(std::string("data/") + name);
  PutFile("data/line\nfeed");
  PutFile("data/carriage\rreturn");
  std::set<std::string> names;
  const std::string text = Mlsd(kFactType, "T:\\data");
  size_t start = 0;
  // Each line must start with type= and the text must end with a newline, so no name can have
  // split a line.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    ASSERT_EQ(line.rfind("type=", 0), 0u) << line;
    names.insert(line.substr(line.find("; ") + 2));
  }
  EXPECT_EQ(start, text.size());
  std::set<std::string> expected = {".", "readme.txt"};
  for (const char* name : kNames) expected.insert(name);
  EXPECT_EQ(names, expected);
  // LIST shows the same bytes and its own escapes still work on them.
  EXPECT_NE(List("-1").find("a.txt"), std::string::npos);
  const std::string escaped = List("-1b", "", "T:\\data");
  // With -b, LIST shows these bytes as three-digit octal escapes.
  EXPECT_NE(escaped.find("caf\\303\n"), std::string::npos) << escaped;
  EXPECT_NE(escaped.find("\\377\\376\n"), std::string::npos) << escaped;
}

TEST(MachinePermTest, EachLetterAsksItsOwnQuestion) {
  struct Case {
    uint32_t code;
    bool inside;  // granted only for a new name inside the directory
    const char* file_letters;
    const char* directory_letters;
  };
  // c, p and m are asked on the directory path with "\*" added, meaning a new name inside it.
  // ModifyFile gives d and f for a file, and DeleteDir gives d and f for a directory. CreateDir on
  // the directory itself and ExecProg give no letter.
  const Case cases[] = {
      {TVRK_ReadFile, false, "r", ""},    {TVRK_WriteFile, false, "w", ""},
      {TVRK_WriteFile, true, "", "c"},    {TVRK_AppendFile, false, "a", ""},
      {TVRK_ModifyFile, false, "df", ""}, {TVRK_ModifyFile, true, "", "p"},
      {TVRK_ChangeDir, false, "", "e"},   {TVRK_ListDir, false, "", "l"},
      {TVRK_DeleteDir, false, "", "df"},  {TVRK_CreateDir, true, "", "m"},
      {TVRK_CreateDir, false, "", ""},    {TVRK_ExecProg, false, "", ""},
  };
  for (const Case& c : cases) {
    auto ask = [&](const char* path) {
      // The asker answers yes only for the case's code and path, so each row shows exactly which
      // letters that one question produces.
      return [&c, path = std::string(path)](uint32_t code, const std::string& physical) {
        return code == c.code && physical == (c.inside ? path + "\\*" : path);
      };
    };
    EXPECT_EQ(FilePermLetters(ask("T:\\f"), "T:\\f"), c.file_letters) << c.code << c.inside;
    EXPECT_EQ(DirectoryPermLetters(ask("T:\\d"), "T:\\d"), c.directory_letters)
        << c.code << c.inside;
  }
}

TEST(MachinePermTest, AccountAskerSendsTheIdentityAndKeepsThePresetWithoutTarget) {
  ListingAccount account;
  account.query.SetUserName("carol");
  account.query.HostIp = 0x0100007F;
  account.query.Result = 1;
  // With no ask callback, the preset Result answers every question, so all seven directory letters
  // appear.
  EXPECT_EQ(DirectoryPermLetters(AccountAsker(account), "T:\\d"), "cdeflmp");
  account.query.Result = 0;
  std::vector<std::pair<uint32_t, std::string>> asked;
  // The callback sees the user name and host address set on the query. Answering yes only to
  // ReadFile leaves the single letter r after five questions.
  account.ask = [&](AccountQuery& q) {
    EXPECT_EQ(std::string(q.UserName), "carol");
    EXPECT_EQ(q.HostIp, 0x0100007Fu);
    EXPECT_EQ(q.Result, 0);
    asked.emplace_back(q.Code, q.AuxText());
    q.Result = q.Code == TVRK_ReadFile;
  };
  EXPECT_EQ(FilePermLetters(AccountAsker(account), "T:\\f"), "r");
  EXPECT_EQ(asked.size(), 5u);
}

class MachineCacheTest : public MachineListingTest {
 protected:
  std::string Through(DirCacheHandle* handle) {
    // Joins the handle's lines with newlines so the result matches the uncached text.
    std::string text, line;
    while (DirCacheNextLine(handle, &line)) text += line + "\n";
    return text;
  }
  std::string CachedMlsd(FactSet facts) {
    DirCacheHandle handle(&cache_);
    MachineListDirectory(account_, "T:\\pub", facts, &handle);
    return Through(&handle);
  }
  std::string CachedList(const std::string& options) {
    DirCacheHandle handle(&cache_);
    ListDirectory(Request(options), &handle);
    return Through(&handle);
  }
  DirCache cache_;
};

TEST_F(MachineCacheTest, MlsdIsCachedApartFromListAndPerFactSelection) {
  int questions = 0;
  account_.query.SetUserName("carol");
  account_.ask = [&](AccountQuery& q) {
    ++questions;
    q.Result = 1;
  };
  const std::string list = CachedList("-l");
  // The cached MLSD equals the uncached one and differs from the cached LIST of the same
  // directory, so the two are not served from one cache entry.
  const std::string mlsd = CachedMlsd(kFixedFacts);
  EXPECT_EQ(mlsd, Mlsd());
  EXPECT_NE(mlsd, list);
  questions = 0;
  // Repeating the same MLSD is served from the cache without questions, while a different fact
  // selection or user builds a new listing and asks again.
  EXPECT_EQ(CachedMlsd(kFixedFacts), mlsd);
  EXPECT_EQ(questions, 0) << "a cached MLSD asks nothing";
  EXPECT_EQ(CachedList("-l"), list);
  EXPECT_EQ(CachedMlsd(kFactType), Mlsd(kFactType));
  EXPECT_GT(questions, 0);
  questions = 0;
  account_.query.SetUserName("dave");
  EXPECT_EQ(CachedMlsd(kFixedFacts), mlsd);
  EXPECT_GT(questions, 0) << "another user's listing is not shared";
}

}  // namespace
}  // namespace tovrik
