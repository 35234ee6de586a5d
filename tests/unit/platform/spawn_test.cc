/*
 * Tests the process launcher. SpawnProgram starts a program with a literal argument list in a
 * chosen working directory and returns a SpawnResult holding started, pid and error. ReapPrograms
 * collects children that have ended. Each test runs in a fresh temporary directory that SetUp
 * creates and TearDown removes. A shell script written there records its arguments, working
 * directory, standard input and an inherited descriptor into a report file, and the test polls for
 * that file.
 */
#include "platform/spawn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace tovrik::platform {
namespace {

namespace fs = std::filesystem;

class SpawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the trailing XXXXXX in place, so the pattern must be a writable array
    // rather than a string literal.
    char pattern[] = "/tmp/tovrik_spawn_XXXXXX";
    dir_ = ::mkdtemp(pattern);
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A program that writes what it was given and what it found into
  // "report" in its working directory.
  std::string WriteReporter() {
    std::string path = dir_ + "/reporter.sh";
    // The script writes report.tmp and renames it to report only at the end, so WaitForReport
    // never reads a half-written file. printf '%s\n' "$@" puts each argument, kept whole, on its
    // own line. read gives $? = 1 when standard input is already at end of file, and the /proc
    // check looks for descriptor 50 in the child.
    std::ofstream(path)
        << "#!/bin/sh\n"
           "{ printf '%s\\n' \"$@\"; echo \"cwd=$(pwd)\";\n"
           "  test -e /proc/$$/fd/50 && echo fd50=open; read line; echo \"read=$?\"; }"
           " > report.tmp 2>/dev/null\n"
           "mv report.tmp report\n";
    ::chmod(path.c_str(), 0755);
    return path;
  }

  // Polls up to 500 times at 10 ms, about five seconds. If the report never appears, the returned
  // text is empty and the expectations fail instead of hanging.
  std::string WaitForReport(const std::string& work_dir) {
    const std::string report = work_dir + "/report";
    for (int i = 0; i < 500 && !fs::exists(report); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::stringstream text;
    text << std::ifstream(report).rdbuf();
    return text.str();
  }

  std::string dir_;
};

TEST_F(SpawnTest, ArgumentsArriveLiterallyInTheChildsDirectory) {
  const std::string work = dir_ + "/work";
  fs::create_directory(work);
  const std::string before = CurrentDirectory();
  // A descriptor the server forgot to mark close-on-exec stays with it.
  int opened = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(opened, 0);
  // dup2 places the descriptor at 50, the number the reporter script checks, and closing the
  // original leaves only 50 open in this process.
  int leaked = ::dup2(opened, 50);
  ::close(opened);
  ASSERT_EQ(leaked, 50);

  // Each argument holds shell syntax: ";" would split commands, "$(touch x)" and backticks would
  // run commands, "*" would expand, and the blank would split words. The report must show them
  // unchanged.
  SpawnResult r =
      SpawnProgram(WriteReporter(), {"a;b", "$(touch x)", "`id`", "*", "two words"}, work);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_GT(r.pid, 31);
  std::string report = WaitForReport(work);
  ::close(leaked);

  EXPECT_EQ(report.substr(0, report.find("cwd=")), "a;b\n$(touch x)\n`id`\n*\ntwo words\n");
  EXPECT_NE(report.find("cwd=" + work + "\n"), std::string::npos) << report;
  // A missing work/x proves that no command substitution ran.
  EXPECT_FALSE(fs::exists(work + "/x"));
  // The working directory is changed only in the child, never in the test process.
  EXPECT_EQ(CurrentDirectory(), before);
  // Standard input is /dev/null (read hits the end at once), and the
  // server's descriptors stay behind.
  EXPECT_NE(report.find("read=1"), std::string::npos) << report;
  EXPECT_EQ(report.find("fd50=open"), std::string::npos) << report;
}

TEST_F(SpawnTest, FailuresReportSmallErrorNumbers) {
  const std::string plain = dir_ + "/plain.txt";
  std::ofstream(plain) << "text\n";
  struct Case {
    std::string program;
    std::string work_dir;
    int error;
  };
  // Expected errno per case: a missing file, a plain file without execute permission, a directory,
  // an existing program with a missing working directory, and a 300-character name.
  const Case cases[] = {
      {dir_ + "/missing", dir_, ENOENT},
      {plain, dir_, EACCES},
      {dir_, dir_, EACCES},
      {"/bin/true", dir_ + "/no_such_dir", ENOENT},
      {dir_ + "/" + std::string(300, 'n'), dir_, ENOENT},  // ENAMETOOLONG folded
  };
  for (const Case& c : cases) {
    SpawnResult r = SpawnProgram(c.program, {}, c.work_dir);
    EXPECT_FALSE(r.started) << c.program;
    EXPECT_EQ(r.error, c.error) << c.program;
    // Every failure must also report an error number below 32.
    EXPECT_LT(r.error, 32);
  }
}

TEST_F(SpawnTest, EndedProgramsLeaveNoZombies) {
  std::vector<int> pids;
  for (int i = 0; i < 3; ++i) {
    SpawnResult r = SpawnProgram("/bin/true", {}, dir_);
    ASSERT_TRUE(r.started);
    pids.push_back(r.pid);
  }
  // A zombie still answers kill(pid, 0); a reaped child does not.
  auto gone = [&] {
    for (int pid : pids)
      if (::kill(pid, 0) == 0 || errno != ESRCH) return false;
    return true;
  };
  // Reaps and waits up to 500 times at 10 ms, until kill reports ESRCH for all three children.
  for (int i = 0; i < 500 && !gone(); ++i) {
    ReapPrograms();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone());
  // Once every child has been collected, a further ReapPrograms call returns 0.
  EXPECT_EQ(ReapPrograms(), 0);
}

}  // namespace
}  // namespace tovrik::platform
