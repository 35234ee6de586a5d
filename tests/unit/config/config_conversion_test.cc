// Conversion of configuration files of older versions: one fixture per step
// of the version chain with the exact text it becomes, one very old file
// (CR LF lines, Windows paths, comments, unknown keys) that runs the whole
// chain on disk, and a conversion that cannot write its temporary file.
#include "config/config_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_test_util.h"

namespace tovrik {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

constexpr char kDir[] = "/etc/tovrik/";

// What the log step adds to GLOBAL for a file without Log<category> keys,
// and the address step after it.
constexpr char kLogFileDefaults[] =
    "LogFileGETs=TRUE\nLogFilePUTs=TRUE\nLogFileSystemMes=TRUE\nLogFileSecurityMes=TRUE\n"
    "LogFileFTPCommands=FALSE\nLogFileFTPReplies=FALSE\nLogFileIPNames=TRUE\n"
    "LogFileDirtyDetails=FALSE\n";
const std::string kBelowIpRules = std::string(kLogFileDefaults) + "LowerCaseFileDir=YES\n";

struct StepCase {
  const char* step;
  std::string input;
  std::string expected;
};

// Each fixture's version is just below one threshold of the chain, so it
// shows that step together with the steps of the thresholds above it.
const std::vector<StepCase>& StepCases() {
  // Built on the first call, which happens inside a test, so the namespace-scope kBelowIpRules
  // string is ready by then. The fixtures pin these rules: comments and unknown keys stay in
  // place. A header with blanks around it is still matched. Only true words turn OneLoginPerIP
  // into MaxUsersLoginPerIP=1, so "NO" stays as it was. Old IP<n> lines are dropped before new
  // ones are numbered from 1. Rights R and W gain LP, while empty rights stay empty. A key keeps
  // its spelling, as ACCESS2 does.
  static const std::vector<StepCase> cases = {
      {"sign-on texts (2.4.2.4)",
       "[GLOBAL]\nVersion=2.4.2.4\n; a comment\nUnknown=kept\n\n"
       "[SIGNONOFF]\nSignOff1=Bye\nSignOff2=See you\n",
       "[GLOBAL]\nVersion=2.5.13.0\n; a comment\nUnknown=kept\n\n"
       "[SIGNONOFF]\nMessageFiles1=-1||/etc/tovrik/TVSIGNOF.TXT\n"},
      {"one login per address (2.4.2.1)",
       "[GLOBAL]\nVersion=2.4.2.1\n\n[USER=bob]\nOneLoginPerIP=TRUE\n\n"
       "[GROUP=staff]\nOneLoginPerIP=on\n\n[USER=carol]\nOneLoginPerIP=NO\n",
       "[GLOBAL]\nVersion=2.5.13.0\n\n[USER=bob]\nMaxUsersLoginPerIP=1\n\n"
       "[GROUP=staff]\nMaxUsersLoginPerIP=1\n\n[USER=carol]\nOneLoginPerIP=NO\n"},
      {"default user and moved time-outs (2.3.2.6)",
       "[GLOBAL]\nVersion=2.3.2.6\nTimeoutUser=0\nTimeoutAnonymous=7\nMaxNrAnonymous=0\n\n"
       "  [USER=ALL]  \n\tTimeOut=20\n\n[USER=Anonymous]\nHomeDir=C:\\FTP\n",
       "[GLOBAL]\nVersion=2.5.13.0\nTimeoutUser=0\nTimeoutAnonymous=7\nMaxNrAnonymous=0\n\n"
       "[USER=** Default **]\nTimeOut=20\n\n"
       "[USER=Anonymous]\nHomeDir=C:\\FTP\nTimeOut=7\nMaxNrUsers=0\n"},
      {"log file switches (2.2.1.5)",
       "[GLOBAL]\nVersion=2.2.1.5\nLogGETs=NO\nLogDirtyDetails=TRUE\n",
       "[GLOBAL]\nVersion=2.5.13.0\nLogGETs=NO\nLogDirtyDetails=TRUE\nLogFileGETs=NO\n"
       "LogFilePUTs=TRUE\nLogFileSystemMes=TRUE\nLogFileSecurityMes=TRUE\n"
       "LogFileFTPCommands=FALSE\nLogFileFTPReplies=FALSE\nLogFileIPNames=TRUE\n"
       "LogFileDirtyDetails=TRUE\n"},
      {"address rules, allow first (2.1.9.9)",
       "[GLOBAL]\nVersion=2.1.9.9\n\n[IP-ACCESS]\nDenyRulesFirst=NO\nAllow1=10.*.*.*\n"
       "Bounce1=10.1.*.*\nIP1=old\nIP4=stale\n",
       "[GLOBAL]\nVersion=2.5.13.0\n" + kBelowIpRules +
           "\n[IP-ACCESS]\nDenyRulesFirst=NO\nAllow1=10.*.*.*\nBounce1=10.1.*.*\n"
           "IP1=A,10.*.*.*\nIP2=D,10.1.*.*\nIP3=A,*.*.*.*\n"},
      {"address rules, a single deny mask (2.1.0.5)",
       "[GLOBAL]\nVersion=2.1.0.5\n\n[IP-ACCESS]\nBounce1=10.*.*.*\n",
       "[GLOBAL]\nVersion=2.5.13.0\n" + kBelowIpRules +
           "\n[IP-ACCESS]\nBounce1=10.*.*.*\nIP1=D,10.*.*.*\nIP2=A,*.*.*.*\n"},
      {"anonymous rights, major version 2 (2.1.0.2)",
       "[GLOBAL]\nVersion=2.1.0.2\nAuthorization=0\n\n"
       "[USER=Anonymous]\nHomeDir=C:\\FTP\nAccess1=C:\\FTP,R\n",
       "[GLOBAL]\nVersion=2.5.13.0\n" + kBelowIpRules +
           "\n[USER=Anonymous]\nHomeDir=C:\\FTP\nAccess1=C:\\FTP,R\nRelPaths=YES\n"
           "HideHidden=YES\n"},
      {"access lines gain LP (1.5.0.0)",
       "[GLOBAL]\nVersion=1.5.0.0\nAnonRelPaths=TRUE\n\n[USER=Anonymous]\nHomeDir=C:\\FTP\n"
       "Access1=C:\\FTP,R\nACCESS2=C:\\FTP\\IN,W\nAccess3=C:\\FTP\\X,\n",
       "[GLOBAL]\nVersion=2.5.13.0\n" + kBelowIpRules +
           "\n[USER=Anonymous]\nHomeDir=C:\\FTP\nAccess1=C:\\FTP,RLP\n"
           "ACCESS2=C:\\FTP\\IN,WLP\nAccess3=C:\\FTP\\X,\nRelPaths=YES\nHideHidden=YES\n"},
  };
  // Returned by reference to the one static vector, so the loop copies no fixtures.
  return cases;
}

int64_t VersionOf(const std::string& text) {
  size_t at = text.find("Version=");
  // Text without a Version key counts as version 0, below every threshold.
  if (at == std::string::npos) return 0;
  int a = 0, b = 0, c = 0, d = 0;
  // The 8 skips the characters of "Version=". Parts that sscanf cannot read stay 0, so "2.4" gives
  // 2040000.
  std::sscanf(text.c_str() + at + 8, "%d.%d.%d.%d", &a, &b, &c, &d);
  return a * 1000000LL + b * 10000 + c * 100 + d;
}

// Runs entirely in memory: each fixture's version is read from its own text and passed in, and the
// step label tells which fixture failed.
TEST(ConfigConversionText, EachStepOfTheChainGivesItsExactText) {
  for (const StepCase& c : StepCases()) {
    ConvertedConfig out = ConvertConfigText(c.input, VersionOf(c.input), kDir);
    EXPECT_EQ(out.text, c.expected) << c.step;
  }
}

// Puts a CR before each LF, so "a\nb" becomes "a\r\nb". Text without LF comes back unchanged.
std::string CrLf(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// A file without Version, as written by hand or by the oldest versions.
const std::string kVeryOld = CrLf(
    "; written by hand long ago\n[GLOBAL]\n  PortNr=21\nTimeoutUser=30\nTimeoutAnonymous=10\n"
    "MaxNrAnonymous=5\nLogGETs=FALSE\nAnonRelPaths=NO\nAuthorization=1\nFancyKey=kept\n\n"
    "[SIGNONOFF]\nSignOn1=Welcome to %ServerName\nSignOn2=\nSignOff1=Bye\n\n"
    "[IP-ACCESS]\nBounce1=10.*.*.*\nAllow1=192.168.*.*\nBounce2=\n\n"
    "\t[user=all]\nAccess1=C:\\FTP,RL\n\n"
    "[USER=Anonymous]\nHomeDir=C:\\FTP\\PUB\nAccess1=C:\\FTP\\PUB,R\nAccess2=C:\\FTP\\INCOMING,\n\n"
    "[USER=bob]\nOneLoginPerIP=ON\n; bob keeps his comment\nHomeDir=D:\\Users\\Bob\n");

// The text after the whole chain, still with CR LF lines. The blanks before PortNr are gone, and
// Version moves to the end of GLOBAL. [user=all] becomes [USER=** Default **], and its RL gains LP
// to give RLLP. SIGNONOFF moves to the end and joins both message files under dir. The empty
// Bounce2 yields no rule. The deny mask comes before the allow mask, with no catch-all rule after
// them.
std::string VeryOldConverted(const std::string& dir) {
  return CrLf(
      "; written by hand long ago\n[GLOBAL]\nPortNr=21\nTimeoutUser=30\nTimeoutAnonymous=10\n"
      "MaxNrAnonymous=5\nLogGETs=FALSE\nFancyKey=kept\nLogFileGETs=FALSE\nLogFilePUTs=TRUE\n"
      "LogFileSystemMes=TRUE\nLogFileSecurityMes=TRUE\nLogFileFTPCommands=FALSE\n"
      "LogFileFTPReplies=FALSE\nLogFileIPNames=TRUE\nLogFileDirtyDetails=FALSE\n"
      "LowerCaseFileDir=YES\nVersion=2.5.13.0\n\n"
      "[IP-ACCESS]\nBounce1=10.*.*.*\nAllow1=192.168.*.*\nBounce2=\nIP1=D,10.*.*.*\n"
      "IP2=A,192.168.*.*\n\n"
      "[USER=** Default **]\nAccess1=C:\\FTP,RLLP\nTimeOut=30\n\n"
      "[USER=Anonymous]\nHomeDir=C:\\FTP\\PUB\nAccess1=C:\\FTP\\PUB,RLP\n"
      "Access2=C:\\FTP\\INCOMING,\nTimeOut=10\nMaxNrUsers=5\nHideHidden=YES\n\n"
      "[USER=bob]\n; bob keeps his comment\nHomeDir=D:\\Users\\Bob\nMaxUsersLoginPerIP=1\n\n"
      "[SIGNONOFF]\nMessageFiles1=-1|" +
      dir + "TVSIGNON.TXT|" + dir + "TVSIGNOF.TXT\n");
}

// Each test gets a fresh temporary directory holding TOVRIK.INI, and the log collects every line
// the conversion reports.
class ConfigConversionFile : public ::testing::Test {
 protected:
  // Clearing first leaves only this call's lines in log. The notice passed here is what the
  // conversion logs first.
  ConversionOutcome Convert() {
    log.clear();
    return ConvertConfigFile(config, "Converting TOVRIK.INI file to new format...",
                             [this](const std::string& line) { log.push_back(line); });
  }
  // True only for an exact, whole-line match anywhere in the log.
  bool Logged(const std::string& line) const {
    return std::find(log.begin(), log.end(), line) != log.end();
  }

  // Must stay declared before config and dir, because members are initialized in declaration order
  // and their initializers call tmp.
  TempDir tmp;
  const std::string config = tmp.File("TOVRIK.INI");
  const std::string dir = tmp.path() + "/";
  std::vector<std::string> log;
};

// Converts on disk, checks each file written, then shows that a second start changes nothing.
TEST_F(ConfigConversionFile, VeryOldFileRunsTheWholeChainAndKeepsABackup) {
  WriteText(config, kVeryOld);
  // ASSERT stops the test here, since the checks below read files that only a conversion writes.
  ASSERT_EQ(ConversionOutcome::kConverted, Convert());
  EXPECT_EQ(ReadText(config), VeryOldConverted(dir));
  // The backup keeps the original bytes, CR LF included.
  EXPECT_EQ(ReadText(tmp.File("Tovrik.bak")), kVeryOld);
  // SignOn1 and the empty SignOn2 give two lines, written with LF even though the source used CR
  // LF.
  EXPECT_EQ(ReadText(tmp.File("TVSIGNON.TXT")), "Welcome to %ServerName\n\n");
  EXPECT_EQ(ReadText(tmp.File("TVSIGNOF.TXT")), "Bye\n");
  // Sorted by byte value, so "Tovrik.bak" comes last ('o' sorts after 'V'). The exact list also
  // shows that no temporary file is left.
  EXPECT_EQ(tmp.Entries(),
            (std::vector<std::string>{"TOVRIK.INI", "TVSIGNOF.TXT", "TVSIGNON.TXT", "Tovrik.bak"}));
  // The notice, then every change with its section, key and both values.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "Converting TOVRIK.INI file to new format...");
  for (const char* line : {
           "  [GLOBAL] Version: (none) -> \"2.5.13.0\"",
           "  [GLOBAL] LowerCaseFileDir: (none) -> \"YES\"",
           "  [GLOBAL] Authorization: \"1\" -> (none)",
           "  [USER=Anonymous] Access1: \"C:\\FTP\\PUB,R\" -> \"C:\\FTP\\PUB,RLP\"",
           "  [user=all] Access1: \"C:\\FTP,RL\" -> (none)",
           "  [USER=** Default **] Access1: (none) -> \"C:\\FTP,RLLP\"",
           "  [USER=bob] OneLoginPerIP: \"ON\" -> (none)",
       })
    EXPECT_TRUE(Logged(line)) << line;
  // An exact count, so a change logged twice or left out is caught even though only seven lines
  // are checked by text.
  EXPECT_EQ(log.size(), 28u) << "the notice and 27 changes";

  // Converted once: the next start leaves it alone.
  const std::string converted = ReadText(config);
  EXPECT_EQ(ConversionOutcome::kNothingToDo, Convert());
  EXPECT_EQ(ReadText(config), converted);
}

TEST_F(ConfigConversionFile, FromVersion2425OnlyADifferentVersionTextIsReplaced) {
  struct Case {
    const char* version;
    ConversionOutcome outcome;
    const char* stored;
  };
  const Case cases[] = {
      {"2.5.13.0", ConversionOutcome::kNothingToDo, "2.5.13.0"},
      {"2.5.13.07", ConversionOutcome::kNothingToDo, "2.5.13.07"},  // same first 8
      {"2.4.2.5", ConversionOutcome::kVersionRewritten, "2.5.13.0"},
      {"3.0.0.0", ConversionOutcome::kVersionRewritten, "2.5.13.0"},
  };
  for (const Case& c : cases) {
    // [USER=ALL] would become the default user if the chain ran, so finding it unchanged shows
    // that only the Version text was touched.
    const std::string text =
        std::string("[GLOBAL]\nVersion=") + c.version + "\nTimeoutUser=5\n\n[USER=ALL]\n";
    WriteText(config, text);
    EXPECT_EQ(c.outcome, Convert()) << c.version;
    std::string expected = text;
    // The expected file is the input with just the version text swapped for what the conversion
    // stores.
    expected.replace(expected.find(c.version), std::string(c.version).size(), c.stored);
    EXPECT_EQ(ReadText(config), expected) << c.version;
    EXPECT_TRUE(log.empty()) << c.version;
  }
  // No backup, sign-on file or temporary file is created in any of the four cases.
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"TOVRIK.INI"});
}

// The temporary file cannot be created (a directory has its name): the file
// keeps its text and its Version, and the next start converts it.
TEST_F(ConfigConversionFile, FailedConversionLeavesTheFileForTheNextStart) {
  WriteText(config, kVeryOld);
  // A directory under the temporary file's name makes creating that file fail.
  std::filesystem::create_directory(tmp.File("tmpnew.ini"));
  EXPECT_EQ(ConversionOutcome::kFailed, Convert());
  EXPECT_EQ(ReadText(config), kVeryOld);
  // The backup is not made when the temporary file cannot be written.
  EXPECT_FALSE(std::filesystem::exists(tmp.File("Tovrik.bak")));
  // Only the notice and the stop message: no change is logged for a conversion that never
  // completed.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "Conversion stopped: cannot write " + dir + "tmpnew.ini; " + config +
                        " is unchanged and is converted at the next start");

  // With the blocker gone, the unchanged old file runs the whole chain as in the first test.
  std::filesystem::remove(tmp.File("tmpnew.ini"));
  EXPECT_EQ(ConversionOutcome::kConverted, Convert());
  EXPECT_EQ(ReadText(config), VeryOldConverted(dir));
  EXPECT_EQ(ReadText(tmp.File("TVSIGNON.TXT")), "Welcome to %ServerName\n\n");
}

// An empty path returns at once without logging, since the callback would fail the test. A path
// with no file is nothing to do as well, and the directory stays empty.
TEST_F(ConfigConversionFile, NoPathOrNoFileIsNothingToDo) {
  EXPECT_EQ(ConversionOutcome::kNothingToDo,
            ConvertConfigFile("", "", [](const std::string&) { FAIL(); }));
  EXPECT_EQ(ConversionOutcome::kNothingToDo, Convert());
  EXPECT_TRUE(tmp.Entries().empty());
}

}  // namespace
}  // namespace tovrik
