// The account-key reference in docs/configuration.md against the account
// store, so that neither changes without the other: every key the query
// table answers from is documented, every documented key changes an answer
// of the store, and each documented type, default and inheritance is what
// the store does. The Access<n> letters are checked against the rule code.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "account_store_env.h"
#include "accounts/account_query.h"
#include "accounts/query_answers.h"
#include "paths/access_rule.h"
#include "paths/path_rule_walk.h"

namespace tovrik {
namespace {

using testing::AccountStoreTest;

// ---------------------------------------------------------------------------
// Reading the document

using Row = std::vector<std::string>;

std::string AccountKeysSection() {
  std::ifstream in(std::string(TOVRIK_SOURCE_DIR) + "/docs/configuration.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  const size_t begin = doc.find("<!-- account-keys:begin");
  const size_t end = doc.find("<!-- account-keys:end -->");
  if (begin == std::string::npos || end == std::string::npos || end < begin) return "";
  return doc.substr(begin, end - begin);
}

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

Row Cells(std::string_view line) {
  Row cells;
  size_t start = line.find('|') + 1;
  for (size_t bar = line.find('|', start); bar != std::string_view::npos;
       start = bar + 1, bar = line.find('|', start))
    cells.push_back(Trim(line.substr(start, bar - start)));
  return cells;
}

// The body rows of the table whose header starts with `first_header`.
std::vector<Row> TableRows(const std::string& section, std::string_view first_header) {
  std::istringstream lines(section);
  const std::string header = "| " + std::string(first_header) + " |";
  std::string line;
  while (std::getline(lines, line) && line.rfind(header, 0) != 0) {
  }
  std::vector<Row> rows;
  while (std::getline(lines, line) && !line.empty() && line[0] == '|')
    if (line.rfind("|---", 0) != 0) rows.push_back(Cells(line));
  return rows;
}

// The text between the first two backticks of `cell`; nothing without them.
std::optional<std::string> Quoted(std::string_view cell) {
  if (cell.empty() || cell[0] != '`') return std::nullopt;
  const size_t close = cell.find('`', 1);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(cell.substr(1, close - 1));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

struct DocKey {
  std::string value;      // the Value column
  std::string fallback;   // the Default column
  std::string inherited;  // the Inherited column
};

// ---------------------------------------------------------------------------
// Asking the store

enum class Compare {
  kResult,   // only yes or no counts
  kBoolean,  // a boolean answer, read as its callers read it
  kAnswer,   // yes or no and the answer text
};

// How a key shows in the store's answers: a query whose answer depends on
// it, with a value of the key that changes that answer.
struct Probe {
  std::string key;  // as written in the file ("Access1" for Access<n>)
  uint32_t kind = 0;
  std::string aux = {};
  std::string own = {};       // further lines of the account's own section
  std::string sections = {};  // further sections
  std::string sample = {};
  Compare compare = Compare::kAnswer;
  bool boolean = false;  // the key is a boolean
};

// The keys the store reads in its answers besides those of the query table.
const Probe kProbes[] = {
    {"Password", TVRK_Password, "secret", "", "", "secret", Compare::kResult, false},
    {"PasswordType", TVRK_PassChallenge, "", "Password=phrase\n", "", "OTP S/KEY MD5",
     Compare::kResult, false},
    {"SKEYValues", TVRK_PassChallenge, "", "Password=phrase\nPasswordType=OTP S/KEY MD5\n", "",
     "0 0 0123456789ABCDEF 50 tv1234", Compare::kAnswer, false},
    {"ChangePassword", TVRK_PassChange, "newpass", "Password=secret\n", "", "YES", Compare::kResult,
     true},
    {"Group", TVRK_HomeDir, "", "", "[GROUP=staff]\nHomeDir=/srv/staff\n", "staff",
     Compare::kAnswer, false},
    {"Enable", TVRK_Password, "secret", "Password=secret\n", "", "NO", Compare::kResult, true},
    {"RatiosEnable", TVRK_RatioType, "", "", "", "YES", Compare::kAnswer, true},
    {"Ratios", TVRK_RatioType, "", "RatiosEnable=YES\n", "", "BytesOverall", Compare::kAnswer,
     false},
    {"RatiosCredit", TVRK_RatioCredit, "0", "RatiosEnable=YES\n", "", "5", Compare::kAnswer, false},
    {"QuotaMaxCurrent", TVRK_QuotaMax, "", "QuotaEnable=YES\n", "", "1000,10", Compare::kAnswer,
     false},
    {"Access1", TVRK_ReadFile, "C:\\pub\\file.txt", "", "", "C:\\pub,R", Compare::kResult, false},
    {"IP1", TVRK_IPAccess, "10.0.0.1", "", "", "D,10.*.*.*", Compare::kResult, false},
};

constexpr uint32_t kLastQueryKind = TVRK_TlsRequired;

// A key of the query table is probed by its own query kind.
std::optional<Probe> TableProbe(std::string_view key) {
  for (uint32_t kind = 1; kind <= kLastQueryKind; ++kind) {
    const QueryKindRow* row = FindQueryKind(kind);
    if (row == nullptr || row->key != key) continue;
    const bool boolean = row->answer == AnswerBool;
    return Probe{.key = std::string(key),
                 .kind = kind,
                 .sample = boolean ? "YES" : "7",
                 .compare = boolean ? Compare::kBoolean : Compare::kAnswer,
                 .boolean = boolean};
  }
  return std::nullopt;
}

// Where a probe's key is set.
enum class Place { kNowhere, kOwn, kGroup, kDefault };

class AccountKeysDocTest : public AccountStoreTest {
 protected:
  void SetUp() override {
    AccountStoreTest::SetUp();
    Start("");
    store_->SetPathRuleAnswerer(AnswerAccountPathRule);
    for (const Row& row : TableRows(AccountKeysSection(), "Key")) {
      ASSERT_EQ(5u, row.size()) << row[0];
      std::optional<std::string> key = Quoted(row[0]);
      ASSERT_TRUE(key) << "no key in " << row[0];
      EXPECT_FALSE(keys_.count(*key)) << *key << " is documented twice";
      keys_[*key] = DocKey{row[1], row[2], row[3]};
    }
    ASSERT_FALSE(keys_.empty()) << "no account-key table in docs/configuration.md";
  }

  // The probe of a documented key ("Access<n>" is probed as "Access1").
  static std::optional<Probe> ProbeOf(std::string key) {
    if (const size_t n = key.find("<n>"); n != std::string::npos) key.replace(n, 3, "1");
    if (std::optional<Probe> probe = TableProbe(key)) return probe;
    for (const Probe& probe : kProbes)
      if (probe.key == key) return probe;
    return std::nullopt;
  }

  Asked AskWith(const Probe& p, Place place, std::string_view value) {
    std::string own = "[USER=bob]\n" + p.own;
    std::string group = "[GROUP=team]\n";
    std::string fallback = "[USER=** Default **]\n";
    const std::string line = p.key + "=" + std::string(value) + "\n";
    if (place == Place::kOwn) own += line;
    if (place == Place::kGroup) {
      own += "Group=team\n";
      group += line;
    }
    if (place == Place::kDefault) fallback += line;
    WriteIni(own + group + fallback + p.sections);
    return Ask(p.kind, "bob", p.aux);
  }

  static bool Same(const Probe& p, const Asked& a, const Asked& b) {
    switch (p.compare) {
      case Compare::kResult:
        return a.result == b.result;
      case Compare::kBoolean:
        return (a.result != 0 && a.aux0 != 0) == (b.result != 0 && b.aux0 != 0);
      case Compare::kAnswer:
        return a.result == b.result && a.aux == b.aux;
    }
    return false;
  }

  std::map<std::string, DocKey> keys_;
};

TEST_F(AccountKeysDocTest, EveryKeyOfTheQueryTableIsDocumented) {
  for (uint32_t kind = 1; kind <= kLastQueryKind; ++kind) {
    const QueryKindRow* row = FindQueryKind(kind);
    ASSERT_NE(nullptr, row) << kind;
    if (!row->key.empty()) {
      EXPECT_TRUE(keys_.count(std::string(row->key))) << row->key;
    }
  }
}

TEST_F(AccountKeysDocTest, EveryDocumentedKeyChangesAnAnswer) {
  for (const auto& [key, doc] : keys_) {
    SCOPED_TRACE(key);
    const std::optional<Probe> probe = ProbeOf(key);
    ASSERT_TRUE(probe) << "documented, but the account store does not read it";
    EXPECT_FALSE(Same(*probe, AskWith(*probe, Place::kNowhere, ""),
                      AskWith(*probe, Place::kOwn, probe->sample)));
    EXPECT_EQ(probe->boolean, StartsWith(doc.value, "boolean")) << doc.value;
  }
}

TEST_F(AccountKeysDocTest, DocumentedDefaultsAreWhatAnUnsetKeyDoes) {
  for (const auto& [key, doc] : keys_) {
    SCOPED_TRACE(key + ": " + doc.fallback);
    const std::optional<Probe> probe = ProbeOf(key);
    ASSERT_TRUE(probe);
    const Asked unset = AskWith(*probe, Place::kNowhere, "");
    if (std::optional<std::string> value = Quoted(doc.fallback)) {
      EXPECT_TRUE(Same(*probe, unset, AskWith(*probe, Place::kOwn, *value)));
    } else {
      ASSERT_TRUE(StartsWith(doc.fallback, "none")) << "a default is a `value` or none";
      // The query table's keys have no value of their own in the store.
      if (TableProbe(probe->key)) {
        EXPECT_EQ(0, unset.result);
      }
    }
  }
}

TEST_F(AccountKeysDocTest, DocumentedInheritanceIsWhatTheStoreDoes) {
  for (const auto& [key, doc] : keys_) {
    SCOPED_TRACE(key + ": " + doc.inherited);
    const std::optional<Probe> probe = ProbeOf(key);
    ASSERT_TRUE(probe);
    const Asked own = AskWith(*probe, Place::kOwn, probe->sample);
    const Asked in_default = AskWith(*probe, Place::kDefault, probe->sample);
    if (StartsWith(doc.inherited, "yes")) {
      EXPECT_TRUE(Same(*probe, own, AskWith(*probe, Place::kGroup, probe->sample)));
      EXPECT_TRUE(Same(*probe, own, in_default));
    } else {
      ASSERT_TRUE(StartsWith(doc.inherited, "no")) << "inherited is yes or no";
      EXPECT_TRUE(Same(*probe, AskWith(*probe, Place::kNowhere, ""), in_default));
    }
  }
}

// ---------------------------------------------------------------------------
// The letters of Access<n> rules

const std::map<std::string, uint32_t, std::less<>> kRights = {
    {"read", TVRK_ReadFile},
    {"write", TVRK_WriteFile},
    {"append", TVRK_AppendFile},
    {"modify", TVRK_ModifyFile},
    {"remove directories", TVRK_DeleteDir},
    {"create directories", TVRK_CreateDir},
    {"execute", TVRK_ExecProg},
    {"list", TVRK_ListDir},
    {"change directory", TVRK_ChangeDir},
};

std::set<uint32_t> DocumentedGrants(const std::string& cell) {
  std::set<uint32_t> kinds;
  if (StartsWith(cell, "nothing")) return kinds;
  std::istringstream names(cell);
  std::string name;
  while (std::getline(names, name, ',')) {
    const auto right = kRights.find(Trim(name));
    EXPECT_NE(kRights.end(), right) << "unknown right '" << Trim(name) << "'";
    if (right != kRights.end()) kinds.insert(right->second);
  }
  return kinds;
}

std::set<uint32_t> GrantsOf(std::string_view letter) {
  std::set<uint32_t> kinds;
  for (const auto& [name, kind] : kRights)
    if (LettersGrant(letter, kind)) kinds.insert(kind);
  return kinds;
}

// Whether `letter` changes what a rule covers: here, a file two levels below
// the rule's directory.
bool WidensTheRule(std::string_view letter) {
  const PathQuery deep{TVRK_ReadFile, "C:\\pub\\deep\\file.txt", false};
  return ApplyAccessRule("C:\\pub,R", deep) !=
         ApplyAccessRule("C:\\pub,R" + std::string(letter), deep);
}

TEST(AccessLettersDocTest, EveryLetterGrantsWhatTheDocumentSays) {
  const std::string section = AccountKeysSection();
  std::set<char> documented;
  for (const Row& row : TableRows(section, "Letter")) {
    const std::optional<std::string> letter = Quoted(row.at(0));
    ASSERT_TRUE(letter && letter->size() == 1) << row[0];
    SCOPED_TRACE(*letter);
    documented.insert((*letter)[0]);
    const std::set<uint32_t> grants = DocumentedGrants(row.at(1));
    EXPECT_EQ(grants, GrantsOf(*letter));
    if (grants.empty()) {
      EXPECT_TRUE(WidensTheRule(*letter));
    }
  }
  for (char c = 'A'; c <= 'Z'; ++c) {
    const std::string letter(1, c);
    if (!GrantsOf(letter).empty() || WidensTheRule(letter)) {
      EXPECT_TRUE(documented.count(c)) << c;
    }
  }

  std::set<std::string> explained;
  for (const Row& row : TableRows(section, "Right")) explained.insert(row.at(0));
  for (const auto& [name, kind] : kRights) EXPECT_TRUE(explained.count(name)) << name;
  EXPECT_EQ(kRights.size(), explained.size());
}

}  // namespace
}  // namespace tovrik
