/*
 * Tests how the configuration file is found and, when missing, created. ResolveConfigLocation only
 * computes paths from a ConfigSearch. A command-line file is resolved against the program
 * directory when relative. Without one, the program directory wins if it holds the file; then a
 * non-empty TOVRIK directory wins whether or not it does; then come the working directory and the
 * PATH entries in order, and the program directory is the fallback when none holds it.
 * LocateConfigFile then creates a missing file with default keys, or reports it unavailable with
 * an empty path, logging each outcome.
 */
#include "app/config_location.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_test_util.h"
#include "config/config_test_util.h"
#include "config/ini_file.h"

namespace tovrik {
namespace {

namespace fs = std::filesystem;
using testing::CollectedLog;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Exact log lines the tests look for: kCreated on the system log when a file is made, kUnavailable
// on the security log when none can be used.
constexpr char kCreated[] = "TOVRIK.INI not found, creating new one";
constexpr char kUnavailable[] = "CANNOT ACCESS/CREATE TOVRIK.INI FILE! - NO FTP ACCESS";

// A program directory, a working directory, a TOVRIK directory and two
// PATH directories, all empty.
class ConfigLocationTest : public ::testing::Test {
 protected:
  // Creates the five empty directories and points the search at three of them; env_dir is set per
  // case and the command-line file per test.
  ConfigLocationTest() {
    for (const char* dir : {"bin", "work", "env", "path1", "path2"}) {
      fs::create_directory(tmp.File(dir));
    }
    search.program_dir = tmp.File("bin");
    search.current_dir = tmp.File("work");
    // PATH entries are separated by ':' as on POSIX, with path1 searched before path2.
    search.search_path = tmp.File("path1") + ":" + tmp.File("path2");
  }
  // Path of the default file name inside one of the fixture directories.
  std::string Ini(const char* dir) const { return tmp.File(dir) + "/TOVRIK.INI"; }
  // Writes a minimal valid file, enough for the search to count the file as present.
  void Touch(const std::string& path) { WriteText(path, "[GLOBAL]\nVersion=2.5.13.0\n"); }

  TempDir tmp;
  ConfigSearch search;
  CollectedLog log;
};

TEST_F(ConfigLocationTest, RelativeCommandLinePathIsResolvedAgainstTheProgramDirectory) {
  search.command_line_file = "conf/my.ini";
  Touch(tmp.File("work") + "/my.ini");  // a file of that name in the working directory is ignored
  EXPECT_EQ(tmp.File("bin") + "/conf/my.ini", ResolveConfigLocation(search).config_path);

  search.command_line_file = tmp.File("work") + "/my.ini";
  // An absolute command-line path is taken as given.
  EXPECT_EQ(tmp.File("work") + "/my.ini", ResolveConfigLocation(search).config_path);
}

TEST_F(ConfigLocationTest, WithoutCommandLinePathTheSourcesAreTriedInOrder) {
  struct Case {
    const char* name;
    std::vector<const char*> existing;  // directories holding a TOVRIK.INI
    std::optional<std::string> env;     // relative to tmp, or unset
    const char* expected_dir;
  } cases[] = {
      {"beside the program wins", {"bin", "env", "work"}, "env", "bin"},
      {"TOVRIK names the directory", {"work"}, "env", "env"},
      {"TOVRIK counts even without a file there", {}, "env", "env"},
      {"empty TOVRIK counts as unset", {"path1"}, "", "path1"},
      {"current directory before PATH", {"work", "path1"}, std::nullopt, "work"},
      {"PATH in order", {"path1", "path2"}, std::nullopt, "path1"},
      {"later PATH entry", {"path2"}, std::nullopt, "path2"},
      {"nothing found: beside the program", {}, std::nullopt, "bin"},
  };
  for (const Case& c : cases) {
    // Every file is removed first, because all cases share the fixture directories and a file left
    // by one case would change the next.
    for (const char* dir : {"bin", "work", "env", "path1", "path2"}) fs::remove(Ini(dir));
    for (const char* dir : c.existing) Touch(Ini(dir));
    // An empty env stays empty instead of becoming tmp itself, which lets the case check that an
    // empty TOVRIK counts as unset.
    search.env_dir =
        c.env ? std::optional<std::string>(c.env->empty() ? "" : tmp.File(*c.env)) : std::nullopt;
    EXPECT_EQ(Ini(c.expected_dir), ResolveConfigLocation(search).config_path) << c.name;
  }
}

TEST_F(ConfigLocationTest, HelpFileLiesInTheProgramDirectory) {
  EXPECT_EQ(tmp.File("bin") + "/TOVRIK.HLP", ResolveConfigLocation(search).help_path);
}

TEST_F(ConfigLocationTest, MissingFileIsCreatedWithVersionAndDefaultTimeOut) {
  // The relative name resolves against the program directory, so the file is created as
  // bin/TOVRIK.INI.
  search.command_line_file = "TOVRIK.INI";
  ConfigLocation location = LocateConfigFile(search);

  EXPECT_EQ(ConfigFileState::kCreated, location.state);
  EXPECT_EQ(Ini("bin"), location.config_path);
  EXPECT_TRUE(log.Has(LOG_SYSTEM, kCreated));
  IniFile file(location.config_path);
  EXPECT_EQ("2.5.13.0", file.ReadString("GLOBAL", "Version"));
  // Besides the version, the new file gives the default user section a TimeOut of 45.
  EXPECT_EQ("45", file.ReadString("USER=** Default **", "TimeOut"));
}

TEST_F(ConfigLocationTest, ExistingFileIsLeftAlone) {
  const std::string text = "[GLOBAL]\r\nVersion=2.5.0.0\r\n";
  WriteText(Ini("bin"), text);
  ConfigLocation location = LocateConfigFile(search);

  EXPECT_EQ(ConfigFileState::kFound, location.state);
  // The existing text, CRLF line ends and older version included, is not rewritten.
  EXPECT_EQ(text, ReadText(Ini("bin")));
  // Finding the file logs nothing at all.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ConfigLocationTest, UncreatableFileGives2000AndAnEmptyPath) {
  // A directory named like a configuration file, for the second case.
  fs::create_directory(tmp.File("bin") + "/dir.ini");
  const std::string cases[] = {
      tmp.File("missing") + "/TOVRIK.INI",  // its directory does not exist
      tmp.File("bin") + "/dir.ini",         // a directory of that name
      tmp.File("bin") + "/TOVR?K.INI",      // a wildcard never names a file
      "/dev/null",                          // a device
  };
  for (const std::string& path : cases) {
    search.command_line_file = path;
    // A fresh collector for each path, so lines logged for one case cannot satisfy another case's
    // check.
    CollectedLog local;
    ConfigLocation location = LocateConfigFile(search);
    EXPECT_EQ(ConfigFileState::kUnavailable, location.state) << path;
    EXPECT_EQ("", location.config_path) << path;
    EXPECT_TRUE(local.Has(LOG_SECURITY, kUnavailable)) << path;
    EXPECT_FALSE(local.Has(LOG_SYSTEM, kCreated)) << path;
  }
  // The failed attempts leave nothing behind: no file with the wildcard name, and dir.ini is still
  // a directory.
  EXPECT_FALSE(fs::exists(tmp.File("bin") + "/TOVR?K.INI"));
  EXPECT_TRUE(fs::is_directory(tmp.File("bin") + "/dir.ini"));
}

}  // namespace
}  // namespace tovrik
