// --check-config on broken files: each case is a file and the exact lines
// an operator would read, so a changed message or a wrong line number shows.
#include "app/config_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tovrik {
namespace {

// Runs the checker on the text and formats each problem with "t.ini" as the file name, so cases
// compare whole operator lines, line numbers included.
std::vector<std::string> Check(const std::string& text) {
  std::vector<std::string> lines;
  for (const ConfigProblem& p : CheckConfigText(text))
    lines.push_back(FormatConfigProblem("t.ini", p));
  return lines;
}

// True as soon as any reported problem is an error; warnings alone leave it false.
bool HasError(const std::string& text) {
  for (const ConfigProblem& p : CheckConfigText(text))
    if (p.error) return true;
  return false;
}

struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> expected;
};

const std::string kOk = "[GLOBAL]\nVersion=2.5.13.0\n";

TEST(ConfigCheckTest, ReportsEachProblemWithItsLine) {
  const Case kCases[] = {
      {"clean file", kOk + "PortNr=2121\n; comment\n# comment\n\n[USER=a]\nHomeDir=/\n", {}},
      {"missing version",
       "; header\n[GLOBAL]\nPortNr=21\n",
       {"t.ini:2: error: [GLOBAL] has no Version key"}},
      {"no global section",
       "[USER=a]\nPassword=x\n",
       {"t.ini:0: error: no [GLOBAL] section: the Version key is missing"}},
      {"unknown global key with the nearest",
       kOk + "MaxNrUser=5\nLogFileSystemMess=ON\n",
       {"t.ini:3: warning: unknown key MaxNrUser in [GLOBAL] (nearest known key: MaxNrUsers)",
        "t.ini:4: warning: unknown key LogFileSystemMess in [GLOBAL] (nearest known key: "
        "LogFileSystemMes)"}},
      {"numbers",
       kOk + "PortNr=70000\nMaxNrUsers=many\nAntiHammerTries=0\nSocketRcvBuffer=-4\n",
       {"t.ini:3: error: PortNr: \"70000\" is not a port (0 to 65535)",
        "t.ini:4: error: MaxNrUsers: \"many\" is not a number",
        "t.ini:5: error: AntiHammerTries: 0 is out of range (at least 1)",
        "t.ini:6: error: SocketRcvBuffer: -4 is out of range (at least 1)"}},
      {"booleans and words",
       kOk + "Security=maybe\nDirListMask=rwxq\nPasswordHash=MD5\nLogFileRotation=Hourly\n",
       {"t.ini:3: error: Security: \"maybe\" is not a boolean",
        "t.ini:4: error: DirListMask: \"rwxq\" is not nine characters of r, w, x and -",
        "t.ini:5: error: PasswordHash: \"MD5\" is neither DES nor YESCRYPT",
        "t.ini:6: error: LogFileRotation: \"Hourly\" is none of None, Dayly (or Daily), Weekly, "
        "Monthly, Yearly"}},
      {"both daily spellings", kOk + "LogFileRotation=Daily\n", {}},
      {"unreadable lines",
       kOk + "just words\n[IP-ACCESS\n=value\n",
       {"t.ini:3: error: line cannot be read (expected Key=Value): \"just words\"",
        "t.ini:4: error: section line without \"]\": \"[IP-ACCESS\"",
        "t.ini:5: error: line cannot be read (expected Key=Value): \"=value\""}},
      {"rule lines",
       kOk + "[IP-ACCESS]\nIP1=A,10.*\nIP2=X,10.*\nIP3=D\n[USER=bob]\nAccess1=/srv,RLQ\n"
             "Access2=RWL\nIP1=A,\n",
       {"t.ini:5: error: IP2: rule \"X,10.*\" cannot be read (expected A,mask or D,mask)",
        "t.ini:6: error: IP3: rule \"D\" cannot be read (expected A,mask or D,mask)",
        "t.ini:8: error: Access1: rule \"/srv,RLQ\" cannot be read (expected path,letters of "
        "RWAMDCELP)",
        "t.ini:9: error: Access2: rule \"RWL\" cannot be read (expected path,letters of "
        "RWAMDCELP)",
        "t.ini:10: error: IP1: rule \"A,\" cannot be read (expected A,mask or D,mask)"}},
      {"account keys",
       kOk + "[GROUP=g]\nHomeDir=/no/such/dir/here\nQuotaMaxCurent=1,0\n",
       {"t.ini:4: error: HomeDir: directory \"/no/such/dir/here\" does not exist",
        "t.ini:5: warning: unknown key QuotaMaxCurent in an account section (nearest known key: "
        "QuotaMaxCurrent)"}},
      {"duplicates",
       kOk + "PortNr=21\nportnr=abc\n[GLOBAL]\nPortNr=x\n",
       {"t.ini:4: warning: key portnr repeats the one at line 3; the first one counts",
        "t.ini:5: warning: section [GLOBAL] repeats the one at line 1; only that one is read"}},
      {"crlf line ends",
       "[GLOBAL]\r\nVersion=2.5.13.0\r\nPortNr=x\r\n",
       {"t.ini:3: error: PortNr: \"x\" is not a port (0 to 65535)"}},
  };
  // Comparing whole vectors also checks the order of the problems and that no extra ones were
  // reported.
  for (const Case& c : kCases) EXPECT_EQ(Check(c.text), c.expected) << c.name;
}

TEST(ConfigCheckTest, WarningsAloneAreNoError) {
  // An unknown key only warns, so a file with the Version key is free of errors.
  EXPECT_FALSE(HasError(kOk + "Unheard=1\n"));
  // Without Version the file has an error, even though the unknown key on its own would only warn.
  EXPECT_TRUE(HasError("[GLOBAL]\nUnheard=1\n"));
}

TEST(ConfigCheckTest, ExistingHomeDirectoryPasses) {
  // The system temporary directory exists on any test machine, so a HomeDir pointing there yields
  // no problem.
  const std::string dir = std::filesystem::temp_directory_path().string();
  // An empty vector means no problem at all, not even a warning.
  EXPECT_EQ(Check(kOk + "[USER=a]\nHomeDir=" + dir + "\n"), std::vector<std::string>{});
}

}  // namespace
}  // namespace tovrik
