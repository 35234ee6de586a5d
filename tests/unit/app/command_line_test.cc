/*
 * Feeds argument lists to ParseCommandLine and compares every field of the result with an expected
 * CommandLine. Each test puts a program name in front, because the parser gets argv as the process
 * would. The cases cover dash and slash switches in either case, unknown letters, the first
 * non-switch argument as the configuration file, and absolute paths that begin with a slash. A
 * second test covers the single long option, --console-password.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovrik {
namespace {

struct Case {
  const char* name;
  std::vector<const char*> args;  // without the program name
  CommandLine expected;
};

// Builds an expected result from the four switch flags in the order hidden, iconic, no-ask,
// single, plus an optional file; an empty file means none was given.
CommandLine Flags(bool hidden, bool iconic, bool no_ask, bool single, std::string file = "") {
  CommandLine line;
  line.start_hidden = hidden;
  line.start_iconic = iconic;
  line.exit_without_asking = no_ask;
  line.single_instance = single;
  line.config_file = std::move(file);
  return line;
}

// Per the cases, only the second character of a switch counts, so "-hidden" acts as "-h", and an
// argument after the first file, such as "b.ini", is dropped.
const Case kCases[] = {
    {"nothing", {}, Flags(false, false, false, false)},
    {"dash switches", {"-h", "-i", "-u", "-s"}, Flags(true, true, true, true)},
    {"upper case", {"-H", "-I", "-U", "-S"}, Flags(true, true, true, true)},
    {"slash switches", {"/h", "/S"}, Flags(true, false, false, true)},
    {"second character decides", {"-hidden", "-single"}, Flags(true, false, false, true)},
    {"unknown letters ignored", {"-x", "/q", "-"}, Flags(false, false, false, false)},
    {"first other argument is the file",
     {"a.ini", "-u", "b.ini"},
     Flags(false, false, true, false, "a.ini")},
    {"switch after the file",
     {"-h", "/abs/TOVRIK.INI", "-s"},
     Flags(true, false, false, true, "/abs/TOVRIK.INI")},
    // An absolute path whose second character is a switch letter is a path.
    {"absolute path is no switch",
     {"/home/ftp/TOVRIK.INI"},
     Flags(false, false, false, false, "/home/ftp/TOVRIK.INI")},
    {"absolute path is no unknown switch",
     {"/etc/tovrik.ini", "x.ini"},
     Flags(false, false, false, false, "/etc/tovrik.ini")},
};

TEST(CommandLineTest, ParsesSwitchesAndTheConfigurationFile) {
  for (const Case& c : kCases) {
    std::vector<const char*> argv = {"tovrik"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The count includes the program name, and argv.data() stays valid because the vector outlives
    // the call.
    CommandLine got = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(c.expected.start_hidden, got.start_hidden) << c.name;
    EXPECT_EQ(c.expected.start_iconic, got.start_iconic) << c.name;
    EXPECT_EQ(c.expected.exit_without_asking, got.exit_without_asking) << c.name;
    EXPECT_EQ(c.expected.single_instance, got.single_instance) << c.name;
    // The case name in each message tells which table row failed, since all rows run in one test.
    EXPECT_EQ(c.expected.config_file, got.config_file) << c.name;
  }
}

TEST(CommandLineTest, ConsolePasswordIsTheOnlyLongOption) {
  struct LongCase {
    std::vector<const char*> args;
    bool set_password;
    const char* file;
  } cases[] = {
      {{"--console-password", "a.ini"}, true, "a.ini"},
      {{"a.ini", "--console-password"}, true, "a.ini"},
      {{"--console-passwords", "a.ini"}, false, "a.ini"},
      {{"-console-password"}, false, ""},
  };
  // Per the cases, the long option is taken in any position, a longer spelling is not taken but
  // still does not become the file, and a single dash is read as an ordinary switch.
  for (const LongCase& c : cases) {
    std::vector<const char*> argv = {"tovrik"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CommandLine got = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    // c.args[0] only labels the failure message; every case has at least one argument.
    EXPECT_EQ(c.set_password, got.set_console_password) << c.args[0];
    EXPECT_EQ(c.file, got.config_file) << c.args[0];
  }
}

}  // namespace
}  // namespace tovrik
