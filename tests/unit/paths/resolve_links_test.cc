#include "paths/resolve_links.h"

#include <gtest/gtest.h>

#include <string>

#include "paths_fixture.h"
#include "platform/files/path_resolver.h"
#include "shortcut_file.h"

namespace tovrik {
namespace {

struct LinksCase {
  const char* client;
  const char* physical;
  PathStatus status = PathStatus::kOk;
};

class ResolveLinksTest : public PathsTest {
 protected:
  static void ExpectResolves(const PathContext& ctx, std::initializer_list<LinksCase> cases,
                             ResolveOptions options = {}) {
    for (const LinksCase& c : cases) {
      std::string physical;
      EXPECT_EQ(ResolveLinks(c.client, ctx, options, &physical), c.status) << c.client;
      EXPECT_EQ(physical, c.physical) << c.client;
    }
  }
};

// Under relative paths nothing leads out of the home directory: what would
// becomes the home directory itself.
TEST_F(ResolveLinksTest, RelativePathsStayInTheHomeDirectory) {
  ExpectResolves(Context(true, "T:\\ftp\\pub"),
                 {
                     {"/pub/../incoming", "T:\\ftp\\incoming"},
                     {"/..", "T:\\ftp", PathStatus::kConfined},
                     {"../../temp", "T:\\ftp", PathStatus::kConfined},
                     {"/../ftp/sub", "T:\\ftp\\sub"},
                     {"dir/.../file", "T:\\ftp", PathStatus::kConfined},
                     {"/..%20/..%20/temp", "T:\\ftp", PathStatus::kConfined},
                     // A sibling whose name starts like the home is outside.
                     {"../../ftpx", "T:\\ftp", PathStatus::kConfined},
                     {"", "T:\\ftp\\pub"},
                 });
}

TEST_F(ResolveLinksTest, DriveRootHomeKeepsItsWholeDrive) {
  PathContext ctx = Context(true, "T:\\");
  ctx.home_dir = "T:\\";
  ExpectResolves(ctx, {
                          {"/ftp/pub", "T:\\ftp\\pub"},
                          {"/..", "T:\\"},
                          {"/c/temp", "T:\\c\\temp"},
                      });
}

TEST_F(ResolveLinksTest, DevicesOnlyWithoutRelativePaths) {
  const ResolveOptions devices{.reject_devices = true};
  ExpectResolves(Context(false), {{"/pub/com1.txt", "COM1:", PathStatus::kDevice}}, devices);
  // A device is no place inside the home directory.
  ExpectResolves(Context(true), {{"/pub/com1.txt", "T:\\ftp", PathStatus::kConfined}}, devices);
}

TEST_F(ResolveLinksTest, LowerCaseFileDir) {
  PathContext ctx = Context(true);
  ctx.lower_case = true;
  ExpectResolves(
      ctx, {{"/PUB/A.TXT", "t:\\ftp\\pub\\a.txt"}, {"/../TEMP", "t:\\ftp", PathStatus::kConfined}});
  ctx.rel_paths = false;
  ExpectResolves(ctx, {{"/C:/Temp", "c:\\temp"}});
}

TEST_F(ResolveLinksTest, PhysicalModeNeitherFollowsLinksNorConfines) {
  MakeFile("ftp/links.txt", "docs|T:\\ftp\\pub\n");
  PathContext ctx = Context(true);
  ctx.link_file = "links.txt";
  ctx.lower_case = true;
  ExpectResolves(ctx, {{"/c/Temp/Msg.txt", "c:\\temp\\msg.txt"}, {"docs", "t:\\ftp\\docs"}},
                 {.physical = true});
}

TEST_F(ResolveLinksTest, FollowsLinkFilesAndShortcuts) {
  MakeFile("ftp/links.txt", "# not a link\n  Docs | T:\\ftp\\pub\\ \r\nup|/srv/x\n");
  MakeFile("links2.txt", "far|T:\\ftp\\incoming\ndocs|T:\\temp\n");
  MakeFile("ftp/short.lnk", ShortcutBytes("T:\\ftp\\sub"));
  PathContext ctx = Context(true);
  ctx.link_file = "links.txt";
  ctx.link_file2 = "\\links2.txt";  // from the root of the directory's drive
  ExpectResolves(ctx, {
                          {"/docs/a.txt", "T:\\ftp\\pub\\a.txt"},
                          {"/DOCS", "T:\\ftp\\pub"},
                          {"/far/new.txt", "T:\\ftp\\incoming\\new.txt"},
                          {"/short/a.txt", "T:\\ftp\\sub\\a.txt"},
                          {"/pub/short", "T:\\ftp\\pub\\short"},
                      });
  ctx.rel_paths = false;
  // A POSIX target in a link file is a path on drive C, like every physical
  // path the operator writes.
  ExpectResolves(ctx, {{"up/y", "C:\\srv\\x\\y"}});
}

// Existing directories are never looked up, and an existing file is taken
// as it is even when a link of the same name exists (in any letter case).
TEST_F(ResolveLinksTest, ExistingNamesWinOverLinks) {
  MakeFile("ftp/links.txt", "pub|T:\\temp\na.txt|T:\\temp\nA.TXT|T:\\temp\n");
  MakeFile("ftp/a.txt.lnk", ShortcutBytes("T:\\temp"));
  PathContext ctx = Context(true);
  ctx.link_file = "links.txt";
  ExpectResolves(ctx, {
                          {"/pub/a.txt", "T:\\ftp\\pub\\a.txt"},
                          {"/a.txt", "T:\\ftp\\a.txt"},
                          {"/A.TXT", "T:\\ftp\\A.TXT"},
                      });
}

// Below a missing directory only link files named from a drive or root can
// speak; the missing directory's own link file cannot exist.
TEST_F(ResolveLinksTest, LinksBelowMissingDirectories) {
  MakeFile("ftp/links.txt", "deep|T:\\ftp\\pub\n");
  MakeFile("global.txt", "far|T:\\ftp\\sub\n");
  PathContext ctx = Context(true);
  ctx.link_file = "links.txt";
  ctx.link_file2 = "T:\\global.txt";
  ExpectResolves(ctx, {
                          {"/none/deep", "T:\\ftp\\none\\deep"},
                          {"/none/far/a.txt", "T:\\ftp\\sub\\a.txt"},
                          {"/deep/none/a.txt", "T:\\ftp\\pub\\none\\a.txt"},
                      });
}

TEST_F(ResolveLinksTest, LinkLoopsStopAfterFifteenResolutions) {
  MakeFile("ftp/links.txt", "self|T:\\ftp\\self\nping|T:\\ftp\\pong\npong|T:\\ftp\\ping\n");
  PathContext ctx = Context(true);
  ctx.link_file = "links.txt";
  for (const char* start : {"/self", "/ping"}) {
    std::string physical;
    LinkReport report;
    EXPECT_EQ(ResolveLinks(start, ctx, {}, &physical, &report), PathStatus::kOk);
    EXPECT_EQ(report.links_followed, kMaxLinkResolutions) << start;
    EXPECT_TRUE(report.link_limit) << start;
    // Fifteen steps from "ping" end on "pong"; the path is left as it stands.
    EXPECT_EQ(physical, std::string(start) == "/ping" ? "T:\\ftp\\pong" : "T:\\ftp\\self");
  }
  std::string physical;
  LinkReport report;
  MakeFile("ftp/links.txt", "one|T:\\ftp\\two\ntwo|T:\\ftp\\pub\n");
  ResolveLinks("/one/a.txt", ctx, {}, &physical, &report);
  EXPECT_EQ(physical, "T:\\ftp\\pub\\a.txt");
  EXPECT_EQ(report.links_followed, 2);
  EXPECT_FALSE(report.link_limit);
}

// Under relative paths a link target is read as the client would see it, so
// a target outside the home directory cannot lead out of it.
TEST_F(ResolveLinksTest, LinksCannotLeaveTheHomeDirectory) {
  MakeFile("ftp/links.txt", "out|T:\\temp\nup|..\\..\\temp\n");
  MakeFile("ftp/esc.lnk", ShortcutBytes("T:\\"));
  PathContext ctx = Context(true);
  ctx.link_file = "links.txt";
  for (const char* client : {"/out/x", "/up/x", "/esc/temp"}) {
    std::string physical;
    ResolveLinks(client, ctx, {}, &physical);
    EXPECT_TRUE(physical == "T:\\ftp" || physical.starts_with("T:\\ftp\\"))
        << client << " -> " << physical;
  }
}

// Paths whose names all exist with their exact case cost no directory scan,
// even with link files configured.
TEST_F(ResolveLinksTest, ExactNamesCostNoDirectoryScans) {
  MakeDir("ftp/pub/deep/er/still");
  MakeFile("ftp/pub/deep/er/still/f.txt");
  MakeFile("ftp/links.txt", "docs|T:\\ftp\\pub\n");
  PathContext ctx = Context(true, "T:\\ftp\\pub");
  ctx.link_file = "links.txt";
  ctx.link_file2 = "T:\\nowhere.txt";
  const uint64_t before = platform::DirectoryScanCount();
  std::string physical;
  for (const char* client : {"/pub/a.txt", "deep/er/still/f.txt", "deep/er/still", "/", "."}) {
    ResolveLinks(client, ctx, {}, &physical);
  }
  EXPECT_EQ(platform::DirectoryScanCount(), before);
}

// Below a missing directory nothing can exist, so a deep missing path costs
// about what a shallow one does: the work must not grow with each name.
TEST_F(ResolveLinksTest, MissingDirectoriesAreNotSearchedNameByName) {
  MakeFile("ftp/links.txt", "docs|T:\\ftp\\pub\n");
  PathContext ctx = Context(true);
  ctx.link_file = "links.txt";
  auto scans_for_depth = [&](int depth) {
    std::string client = "/none";
    for (int i = 0; i < depth; ++i) client += "/d" + std::to_string(i);
    const uint64_t before = platform::DirectoryScanCount();
    std::string physical;
    ResolveLinks(client, ctx, {}, &physical);
    return platform::DirectoryScanCount() - before;
  };
  const uint64_t shallow = scans_for_depth(4);
  const uint64_t deep = scans_for_depth(64);
  EXPECT_LT(deep, shallow + 8) << "shallow " << shallow << ", deep " << deep;
}

}  // namespace
}  // namespace tovrik
