#include "app/config_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "config/global_keys.h"
#include "log/log_category.h"
#include "util/ascii_case.h"
#include "util/number_scan.h"
#include "util/trim.h"

namespace tovrik {

namespace {

// GLOBAL keys the log reads itself (besides its category switches).
constexpr std::string_view kLogKeys[] = {"Logging", "Logfile", "LogFileRotation", "LogIPDontLog",
                                         "IPLog"};

// The keys of an account section (docs/configuration.md, Account keys);
// Access<n> and IP<n> are the numbered lists.
constexpr std::string_view kAccountKeys[] = {
    "Password",
    "PasswordType",
    "SKEYValues",
    "ChangePassword",
    "Group",
    "Enable",
    "HomeDir",
    "RelPaths",
    "HideHidden",
    "LoginMesFile",
    "AlwaysAllowLogin",
    "MaxNrUsers",
    "MaxUsersLoginPerIP",
    "OneLoginPerIP",
    "TimeOut",
    "SpeedLimit",
    "RatiosEnable",
    "Ratios",
    "RatioUp",
    "RatioDown",
    "RatiosCredit",
    "QuotaEnable",
    "QuotaMaxCurrent",
    "TlsRequired",
    "Access1",
    "IP1",
};

constexpr std::string_view kBoolWords[] = {"TRUE", "FALSE", "YES", "NO", "1", "0", "ON", "OFF"};
constexpr std::string_view kRotations[] = {"None", "Dayly", "Daily", "Weekly", "Monthly", "Yearly"};
constexpr std::string_view kAccessLetters = "RWAMDCELP";

enum class SectionKind { kNone, kGlobal, kAccount, kIpAccess, kOther };

class Checker {
 public:
  std::vector<ConfigProblem> Run(std::string_view text);

 private:
  void Line(int number, std::string_view line);
  void Section(std::string_view name);
  void Key(std::string_view key, std::string_view value);
  void GlobalKey(std::string_view key, std::string_view value);
  void GlobalValue(const GlobalKeyDef& def, std::string_view value);
  void AccountKey(std::string_view key, std::string_view value);
  void IpRule(std::string_view key, std::string_view value);
  void Error(std::string message) { problems_.push_back({line_, true, std::move(message)}); }
  void Warning(std::string message) { problems_.push_back({line_, false, std::move(message)}); }

  int line_ = 0;
  SectionKind kind_ = SectionKind::kNone;
  std::string section_;
  bool section_repeated_ = false;
  std::map<std::string, int> sections_seen_;  // folded name -> line
  std::map<std::string, int> keys_seen_;      // folded section/key -> line
  int global_line_ = 0;
  bool have_version_ = false;
  std::vector<ConfigProblem> problems_;
};

size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      const bool same = AsciiToLower(a[i - 1]) == AsciiToLower(b[j - 1]);
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<std::string_view> GlobalKeysKnown() {
  std::vector<std::string_view> keys;
  for (const GlobalKeyDef& def : GlobalKeyTable()) keys.push_back(def.name);
  keys.insert(keys.end(), std::begin(kLogKeys), std::end(kLogKeys));
  for (const LogCategory& c : kLogCategories) {
    keys.push_back(c.screen_key);
    keys.push_back(c.file_key);
  }
  return keys;
}

std::string_view Nearest(std::string_view key, const std::vector<std::string_view>& known) {
  std::string_view best;
  size_t best_distance = SIZE_MAX;
  for (std::string_view candidate : known) {
    const size_t d = EditDistance(key, candidate);
    if (d < best_distance) {
      best = candidate;
      best_distance = d;
    }
  }
  return best;
}

bool InList(std::string_view word, std::span<const std::string_view> list) {
  return std::any_of(list.begin(), list.end(),
                     [&](std::string_view w) { return EqualsIgnoringCase(w, word); });
}

// The name without its list number ("Access12" -> "Access"), or "".
std::string_view ListName(std::string_view key) {
  size_t end = key.size();
  while (end > 0 && key[end - 1] >= '0' && key[end - 1] <= '9') --end;
  if (end == key.size() || end == 0 || key[end] == '0') return {};
  return key.substr(0, end);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::vector<ConfigProblem> Checker::Run(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) Line(line_ + 1, line);
  line_ = global_line_;
  if (global_line_ == 0) {
    Error("no [GLOBAL] section: the Version key is missing");
  } else if (!have_version_) {
    Error("[GLOBAL] has no Version key");
  }
  return problems_;
}

void Checker::Line(int number, std::string_view raw) {
  line_ = number;
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  const std::string_view line = TrimBlanks(raw);
  if (line.empty() || line[0] == ';' || line[0] == '#') return;
  if (line[0] == '[') {
    if (line.back() != ']') return Error("section line without \"]\": " + Quoted(line));
    return Section(TrimBlanks(line.substr(1, line.size() - 2)));
  }
  if (kind_ == SectionKind::kNone) return;  // lines before the first section are ignored
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos || TrimBlanks(line.substr(0, eq)).empty()) {
    return Error("line cannot be read (expected Key=Value): " + Quoted(line));
  }
  Key(TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1)));
}

void Checker::Section(std::string_view name) {
  section_ = FoldCase(name);
  auto [it, fresh] = sections_seen_.emplace(section_, line_);
  section_repeated_ = !fresh;
  if (section_repeated_) {
    Warning("section [" + std::string(name) + "] repeats the one at line " +
            std::to_string(it->second) + "; only that one is read");
  }
  if (section_ == "global") {
    kind_ = SectionKind::kGlobal;
    if (fresh) global_line_ = line_;
  } else if (section_.starts_with("user=") || section_.starts_with("group=")) {
    kind_ = SectionKind::kAccount;
  } else if (section_ == "ip-access") {
    kind_ = SectionKind::kIpAccess;
  } else {
    kind_ = SectionKind::kOther;
  }
}

void Checker::Key(std::string_view key, std::string_view value) {
  if (section_repeated_) return;
  auto [it, fresh] = keys_seen_.emplace(section_ + "/" + FoldCase(key), line_);
  if (!fresh) {
    return Warning("key " + std::string(key) + " repeats the one at line " +
                   std::to_string(it->second) + "; the first one counts");
  }
  switch (kind_) {
    case SectionKind::kGlobal:
      return GlobalKey(key, value);
    case SectionKind::kAccount:
      return AccountKey(key, value);
    case SectionKind::kIpAccess:
      return IpRule(key, value);
    default:
      return;
  }
}

void Checker::GlobalKey(std::string_view key, std::string_view value) {
  if (const GlobalKeyDef* def = FindGlobalKey(key)) return GlobalValue(*def, value);
  if (EqualsIgnoringCase(key, "LogFileRotation")) {
    if (!value.empty() && !InList(value, kRotations)) {
      return Error("LogFileRotation: " + Quoted(value) +
                   " is none of None, Dayly (or Daily), Weekly, Monthly, Yearly");
    }
    return;
  }
  const std::vector<std::string_view> known = GlobalKeysKnown();
  if (InList(key, known)) return;
  Warning("unknown key " + std::string(key) +
          " in [GLOBAL] (nearest known key: " + std::string(Nearest(key, known)) + ")");
}

void Checker::GlobalValue(const GlobalKeyDef& def, std::string_view value) {
  const std::string name(def.name);
  switch (def.kind) {
    case GlobalKeyKind::kBool:
      if (!InList(value, kBoolWords)) Error(name + ": " + Quoted(value) + " is not a boolean");
      return;
    case GlobalKeyKind::kInt:
    case GlobalKeyKind::kClampedInt: {
      const std::optional<int32_t> number =
          def.kind == GlobalKeyKind::kInt ? ParseInt(value) : ParseIntClamped(value);
      if (!number) return Error(name + ": " + Quoted(value) + " is not a number");
      if (*number < def.min_accepted) {
        Error(name + ": " + std::to_string(*number) + " is out of range (at least " +
              std::to_string(def.min_accepted) + ")");
      }
      return;
    }
    case GlobalKeyKind::kPort: {
      const std::optional<uint32_t> port = ParseUnsigned(value);
      if (!port || *port > 65535)
        Error(name + ": " + Quoted(value) + " is not a port (0 to 65535)");
      return;
    }
    case GlobalKeyKind::kDirListMask:
      if (!IsValidDirListMask(value)) {
        Error(name + ": " + Quoted(value) + " is not nine characters of r, w, x and -");
      }
      return;
    default:
      break;
  }
  if (EqualsIgnoringCase(name, "Version")) {
    have_version_ = true;
  } else if (EqualsIgnoringCase(name, "PasswordHash") && !EqualsIgnoringCase(value, "DES") &&
             !EqualsIgnoringCase(value, "YESCRYPT")) {
    Error(name + ": " + Quoted(value) + " is neither DES nor YESCRYPT");
  }
}

void Checker::AccountKey(std::string_view key, std::string_view value) {
  const std::string_view list = ListName(key);
  if (EqualsIgnoringCase(list, "IP")) return IpRule(key, value);
  if (EqualsIgnoringCase(list, "Access")) {
    const size_t comma = value.rfind(',');
    const std::string_view letters = comma == std::string_view::npos ? "" : value.substr(comma + 1);
    const bool letters_ok = std::all_of(letters.begin(), letters.end(), [](char c) {
      return kAccessLetters.find(AsciiToUpper(c)) != std::string_view::npos;
    });
    if (comma == std::string_view::npos || comma == 0 || !letters_ok) {
      Error(std::string(key) + ": rule " + Quoted(value) +
            " cannot be read (expected path,letters of " + std::string(kAccessLetters) + ")");
    }
    return;
  }
  if (EqualsIgnoringCase(key, "HomeDir")) {
    if (!value.empty() && value[0] == '/' && !IsDirectory(std::string(value))) {
      Error("HomeDir: directory " + Quoted(value) + " does not exist");
    }
    return;
  }
  if (InList(key, kAccountKeys)) return;
  const std::vector<std::string_view> known(std::begin(kAccountKeys), std::end(kAccountKeys));
  Warning("unknown key " + std::string(key) +
          " in an account section (nearest known key: " + std::string(Nearest(key, known)) + ")");
}

void Checker::IpRule(std::string_view key, std::string_view value) {
  if (!EqualsIgnoringCase(ListName(key), "IP")) return;
  const size_t comma = value.find(',');
  const bool ok = comma == 1 && (AsciiToUpper(value[0]) == 'A' || AsciiToUpper(value[0]) == 'D') &&
                  !TrimBlanks(value.substr(2)).empty();
  if (!ok) {
    Error(std::string(key) + ": rule " + Quoted(value) +
          " cannot be read (expected A,mask or D,mask)");
  }
}

}  // namespace

std::vector<std::string_view> KnownGlobalKeyNames() {
  return GlobalKeysKnown();
}

std::vector<std::string_view> KnownAccountKeyNames() {
  return {std::begin(kAccountKeys), std::end(kAccountKeys)};
}

std::vector<ConfigProblem> CheckConfigText(std::string_view text) {
  return Checker().Run(text);
}

std::string FormatConfigProblem(std::string_view file, const ConfigProblem& problem) {
  return std::string(file) + ":" + std::to_string(problem.line) +
         (problem.error ? ": error: " : ": warning: ") + problem.message;
}

int RunCheckConfigCommand(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (path.empty() || !in) {
    std::printf("%s:0: error: the file cannot be read\n", path.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  int errors = 0;
  int warnings = 0;
  for (const ConfigProblem& p : CheckConfigText(text.str())) {
    std::printf("%s\n", FormatConfigProblem(path, p).c_str());
    (p.error ? errors : warnings) += 1;
  }
  std::printf("%s: %d error(s), %d warning(s)\n", path.c_str(), errors, warnings);
  return errors > 0 ? 1 : 0;
}

}  // namespace tovrik
