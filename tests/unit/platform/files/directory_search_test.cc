#include "platform/files/directory_search.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "temp_drive.h"

namespace tovrik::platform {
namespace {

class DirectorySearchTest : public TempDrive {
 protected:
  // Lists a search, recording every (name, mask) the matcher was asked.
  std::vector<std::string> List(const std::string& search_path,
                                FileStatus expect = FileStatus::kOk) {
    std::vector<std::string> names;
    DirectorySearch search;
    auto matcher = [this](const std::string& name, const std::string& mask) {
      asked_.push_back(name + "|" + mask);
      return ::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    };
    EXPECT_EQ(search.Start(search_path, matcher), expect) << search_path;
    DirEntry e;
    while (search.Next(&e) == FileStatus::kOk) names.push_back(e.name);
    EXPECT_EQ(search.Next(&e), FileStatus::kNoMoreFiles);
    return names;
  }

  std::vector<std::string> asked_;
};

TEST_F(DirectorySearchTest, DotsFirstThenNamesIgnoringCase) {
  MakeDir("pub/Zeta");
  MakeFile("pub/beta.txt");
  MakeFile("pub/Alpha.TXT");
  MakeFile("pub/.hidden");
  MakeFile("pub/gamma.log");
  using V = std::vector<std::string>;
  EXPECT_EQ(List("T:\\PUB\\*"),
            (V{".", "..", ".hidden", "Alpha.TXT", "beta.txt", "gamma.log", "Zeta"}));
  EXPECT_EQ(List("T:\\pub\\*.txt"), (V{"Alpha.TXT", "beta.txt"}));
  EXPECT_EQ(List("T:\\pub\\.*"), (V{".", "..", ".hidden"}));
  EXPECT_EQ(List("T:\\pub\\nothing*"), V{});
}

TEST_F(DirectorySearchTest, MatcherSeesEveryNameWithTheMask) {
  MakeDir("d");
  MakeFile("d/one");
  List("T:\\d\\o?e");
  EXPECT_EQ(asked_, (std::vector<std::string>{".|o?e", "..|o?e", "one|o?e"}));
}

TEST_F(DirectorySearchTest, DriveRootHasNoDotEntries) {
  MakeFile("top.txt");
  EXPECT_EQ(List("T:\\*"), std::vector<std::string>{"top.txt"});
}

TEST_F(DirectorySearchTest, EntriesCarryAttributes) {
  MakeDir("d/Sub");
  MakeFile("d/data.bin", std::string(1234, 'x'));
  MakeFile("d/.dot", "");
  std::filesystem::create_symlink(Host("nowhere"), Host("d/dangling"));
  DirectorySearch search;
  ASSERT_EQ(search.Start("T:\\D\\*", nullptr), FileStatus::kOk);
  std::map<std::string, FileInfo> seen;
  DirEntry e;
  while (search.Next(&e) == FileStatus::kOk) seen[e.name] = e.info;
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_TRUE(seen["."].is_directory());
  EXPECT_FALSE(seen["."].hidden);
  EXPECT_TRUE(seen[".."].is_directory());
  EXPECT_TRUE(seen["Sub"].is_directory());
  EXPECT_TRUE(seen["data.bin"].is_regular());
  EXPECT_EQ(seen["data.bin"].size, 1234u);
  EXPECT_GT(seen["data.bin"].write_time, 0);
  EXPECT_TRUE(seen[".dot"].hidden);
  EXPECT_EQ(seen["dangling"].kind, FileKind::kOther);
}

TEST_F(DirectorySearchTest, MissingDirectory) {
  MakeFile("file");
  List("T:\\absent\\*", FileStatus::kPathNotFound);
  List("T:\\file\\*", FileStatus::kPathNotFound);
  List("Q:\\*", FileStatus::kPathNotFound);
}

}  // namespace
}  // namespace tovrik::platform
