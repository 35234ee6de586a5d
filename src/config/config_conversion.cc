/*
 * Brings an older configuration file up to date. ConvertConfigFile reads the file and its GLOBAL
 * Version. It then leaves the file alone, rewrites only the Version key, or runs
 * ConvertConfigText. That function works on a parsed copy through a nested chain of steps, each
 * applied only to files older than its threshold. It turns sign-on texts into message files and
 * lists every changed value by comparing the copy with the original. ConvertConfigFile then writes
 * the message files, replaces the configuration through a temporary file and a backup, and logs
 * each change. If a write fails, it logs where the work stopped instead.
 */
#include "config/config_conversion.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "config/ini_document.h"
#include "config/ini_file.h"
#include "config/ini_values.h"
#include "config/version_number.h"
#include "platform/file_io.h"
#include "util/ascii_case.h"
#include "util/number_scan.h"
#include "util/trim.h"

namespace tovrik {

namespace {

// The chain's thresholds, as VersionNumbers: a file below one of them gets
// that step and every step below it.
constexpr int64_t kNoConversionFrom = 2040205;   // 2.4.2.5
constexpr int64_t kBeforeLoginLimit = 2040202;   // 2.4.2.2
constexpr int64_t kBeforeDefaultUser = 2030207;  // 2.3.2.7
constexpr int64_t kBeforeLogFiles = 2020106;     // 2.2.1.6
constexpr int64_t kBeforeIpRules = 2020000;      // 2.2.0.0
constexpr int64_t kBeforeAccessLp = 2010003;     // 2.1.0.3

// Passed as the default so that getting it back marks the key as missing, while a stored empty
// value still counts as a line.
constexpr std::string_view kDefaultText = "$DEFTEXT$";
constexpr std::string_view kDefaultUser = "USER=** Default **";
constexpr std::string_view kAnonymous = "USER=Anonymous";
constexpr std::string_view kGlobal = "GLOBAL";
// The access-rights step leaves lines longer than this as they are.
constexpr size_t kLongestCopiedLine = 501;

using Lines = std::vector<std::string>;

// Splits on LF and drops one trailing CR: "a\r\nb\n" gives {"a","b"} with no empty last entry,
// "a\n\nb" gives {"a","","b"}, and empty text gives none.
Lines SplitLines(const std::string& text) {
  Lines lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string::npos ? text.size() : lf;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

// A whole-text step: the document serialised, each line transformed, and
// parsed again, keeping the file's line ending.
template <typename Transform>
void RewriteLines(IniDocument* doc, Transform transform) {
  // Every line, the last included, is followed by the file's own line ending. The text is then
  // parsed into a fresh document that replaces the old one.
  const std::string eol = doc->line_ending();
  std::string out;
  for (std::string& line : SplitLines(doc->Serialize())) out += transform(std::move(line)) + eol;
  *doc = IniDocument::Parse(out);
}

bool IsTrue(const IniDocument& doc, std::string_view section, std::string_view key,
            std::string_view def) {
  return IsTrueWord(doc.Read(section, key, def), true);
}

int32_t ReadNumber(const IniDocument& doc, std::string_view section, std::string_view key) {
  // A missing key reads as "-1" and an unparsable value falls back to -1, so callers treat values
  // below 1 (or below 0) as not set.
  return ParseInt(doc.Read(section, key, "-1")).value_or(-1);
}

bool HasHomeDir(const IniDocument& doc, std::string_view section) {
  return !doc.Read(section, "HomeDir", "").empty();
}

void Set(IniDocument* doc, std::string_view section, std::string_view key, std::string_view value) {
  doc->Apply(IniEdit::Set(section, key, value));
}

// The lines of `key`1, `key`2 ... up to the first that is missing.
Lines NumberedTexts(const IniDocument& doc, std::string_view section, std::string_view key) {
  Lines lines;
  for (int n = 1;; ++n) {
    // Reading stops at the first gap: with SignOn1 and SignOn2 present and SignOn3 missing,
    // SignOn4 is never read.
    std::string value = doc.Read(section, std::string(key) + std::to_string(n), kDefaultText);
    if (value == kDefaultText) return lines;
    lines.push_back(std::move(value));
  }
}

// Sign-on and sign-off texts kept in SIGNONOFF become message files.
void MoveSignOnTexts(IniDocument* doc, const std::string& config_dir, ConvertedConfig* out) {
  // An entry stays empty for a text that was not found; with only sign-off texts the key becomes
  // "-1||" followed by the directory and TVSIGNOF.TXT.
  std::string paths[2];
  const char* keys[2] = {"SignOn", "SignOff"};
  const char* names[2] = {"TVSIGNON.TXT", "TVSIGNOF.TXT"};
  for (int i = 0; i < 2; ++i) {
    Lines lines = NumberedTexts(*doc, "SIGNONOFF", keys[i]);
    if (lines.empty()) continue;
    std::string contents;
    for (const std::string& line : lines) contents += line + "\n";
    // The contents are only recorded here; ConvertConfigFile writes the files.
    out->message_files.emplace_back(names[i], contents);
    paths[i] = config_dir + names[i];
  }
  // The section is deleted whether or not texts were found, and recreated with the single
  // MessageFiles1 key when at least one was.
  doc->Apply(IniEdit::DeleteSection("SIGNONOFF"));
  if (paths[0].empty() && paths[1].empty()) return;
  Set(doc, "SIGNONOFF", "MessageFiles1", "-1|" + paths[0] + "|" + paths[1]);
}

bool IsAccountSection(std::string_view name) {
  return StartsWithIgnoringCase(name, "USER=") || StartsWithIgnoringCase(name, "GROUP=");
}

void LimitLoginsPerAddress(IniDocument* doc) {
  for (const std::string& section : doc->SectionNames()) {
    // Only USER= and GROUP= sections, matched without case, with OneLoginPerIP true get
    // MaxUsersLoginPerIP=1 in its place; a missing key counts as FALSE.
    if (!IsAccountSection(section) || !IsTrue(*doc, section, "OneLoginPerIP", "FALSE")) continue;
    Set(doc, section, "MaxUsersLoginPerIP", "1");
    doc->Apply(IniEdit::DeleteKey(section, "OneLoginPerIP"));
  }
}

void IntroduceDefaultUser(IniDocument* doc) {
  RewriteLines(doc, [](std::string line) {
    // Every line comes back trimmed of blanks, not only the renamed header, because the transform
    // returns the trimmed text.
    std::string trimmed(TrimBlanks(line));
    if (EqualsIgnoringCase(trimmed, "[USER=ALL]")) return "[" + std::string(kDefaultUser) + "]";
    return trimmed;
  });
  const int32_t user_timeout = ReadNumber(*doc, kGlobal, "TimeoutUser");
  // Only a positive TimeoutUser is copied; a missing or unparsable value reads as -1 and is
  // dropped.
  if (user_timeout > 0) Set(doc, kDefaultUser, "TimeOut", std::to_string(user_timeout));
  // The anonymous settings are copied only when the Anonymous section has a HomeDir.
  if (!HasHomeDir(*doc, kAnonymous)) return;
  const int32_t anonymous_timeout = ReadNumber(*doc, kGlobal, "TimeoutAnonymous");
  const int32_t anonymous_max = ReadNumber(*doc, kGlobal, "MaxNrAnonymous");
  if (anonymous_timeout > 0) Set(doc, kAnonymous, "TimeOut", std::to_string(anonymous_timeout));
  // MaxNrAnonymous=0 is copied, since the test is >= 0, while a zero timeout is not.
  if (anonymous_max >= 0) Set(doc, kAnonymous, "MaxNrUsers", std::to_string(anonymous_max));
}

void CopyLogSwitches(IniDocument* doc) {
  struct Category {
    const char* name;
    const char* def;
  };
  static constexpr Category kCategories[] = {
      {"GETs", "TRUE"},        {"PUTs", "TRUE"},          {"SystemMes", "TRUE"},
      {"SecurityMes", "TRUE"}, {"FTPCommands", "FALSE"},  {"FTPReplies", "FALSE"},
      {"IPNames", "TRUE"},     {"DirtyDetails", "FALSE"},
  };
  for (const Category& c : kCategories) {
    // Each LogX value is copied to LogFileX, using the listed default when it is missing: with no
    // LogGETs key, LogFileGETs becomes TRUE.
    std::string value = doc->Read(kGlobal, std::string("Log") + c.name, c.def);
    Set(doc, kGlobal, std::string("LogFile") + c.name, value);
  }
}

Lines Masks(const IniDocument& doc, std::string_view key) {
  Lines masks;
  for (int n = 1;; ++n) {
    // Stops at the first missing or empty mask.
    std::string mask = doc.Read("IP-ACCESS", std::string(key) + std::to_string(n), "");
    if (mask.empty()) return masks;
    masks.push_back(std::move(mask));
  }
}

void ConvertAddressRules(IniDocument* doc) {
  Set(doc, kGlobal, "LowerCaseFileDir", "YES");
  // A missing DenyRulesFirst counts as true.
  const bool deny_first = IsTrue(*doc, "IP-ACCESS", "DenyRulesFirst", "TRUE");
  Lines rules;
  auto add = [&rules](const Lines& masks, const char* prefix) {
    for (const std::string& mask : masks) rules.push_back(prefix + mask);
  };
  const Lines deny = Masks(*doc, "Bounce");
  const Lines allow = Masks(*doc, "Allow");
  if (deny_first) {
    add(deny, "D,");
    add(allow, "A,");
  } else {
    add(allow, "A,");
    add(deny, "D,");
  }
  // A list ending in a deny rule gets a closing allow-all rule. With deny first, Bounce1=10.*.*.*
  // and no Allow keys, the rules become IP1=D,10.*.*.* and IP2=A,*.*.*.*.
  if (!rules.empty() && rules.back().starts_with("D,")) rules.push_back("A,*.*.*.*");
  for (size_t i = 0; i < rules.size(); ++i)
    Set(doc, "IP-ACCESS", "IP" + std::to_string(i + 1), rules[i]);
  // After n rules the key IP(n+1) is deleted; with the two rules above, IP3 is removed.
  doc->Apply(IniEdit::DeleteKey("IP-ACCESS", "IP" + std::to_string(rules.size() + 1)));
}

void ConvertAnonymousRights(IniDocument* doc, int64_t version) {
  // The major number is version / 1000000: 1090000 gives 1 and gets LP, while 2000000 gives 2 and
  // gets none.
  const bool add_lp = version / 1000000 < 2;
  RewriteLines(doc, [add_lp](std::string line) {
    // Longer lines were never written by the old versions; they are kept
    // as they are.
    if (!add_lp || line.size() > kLongestCopiedLine) return line;
    // Lines starting with Access, matched without case and not ending in a comma, get LP appended.
    if (StartsWithIgnoringCase(line, "Access") && !line.empty() && line.back() != ',') line += "LP";
    return line;
  });
  if (HasHomeDir(*doc, kAnonymous)) {
    // RelPaths=YES is set when AnonRelPaths is true or missing. HideHidden=YES is set for every
    // anonymous section with a home directory.
    if (IsTrue(*doc, kGlobal, "AnonRelPaths", "TRUE")) Set(doc, kAnonymous, "RelPaths", "YES");
    Set(doc, kAnonymous, "HideHidden", "YES");
  }
  // Both GLOBAL keys are removed whether or not an Anonymous home directory exists.
  doc->Apply(IniEdit::DeleteKey(kGlobal, "AnonRelPaths"));
  doc->Apply(IniEdit::DeleteKey(kGlobal, "Authorization"));
}

// Every value that differs between the two documents, in file order.
std::vector<ConfigChange> Differences(const IniDocument& before, const IniDocument& after) {
  // The original's sections come first in their order, then the new ones; keys within each section
  // follow the same rule.
  std::vector<std::string> sections = before.SectionNames();
  for (const std::string& s : after.SectionNames())
    if (!before.HasSection(s)) sections.push_back(s);
  std::vector<ConfigChange> changes;
  for (const std::string& section : sections) {
    std::vector<std::string> keys = before.KeyNames(section);
    for (const std::string& k : after.KeyNames(section))
      if (!before.Find(section, k)) keys.push_back(k);
    for (const std::string& key : keys) {
      std::optional<std::string_view> old_value = before.Find(section, key);
      std::optional<std::string_view> new_value = after.Find(section, key);
      // The optionals compare presence as well as text, so a key added with an empty value still
      // differs from an absent one.
      if (old_value == new_value) continue;
      changes.push_back({section, key, std::string(old_value.value_or("")),
                         std::string(new_value.value_or("")), old_value.has_value(),
                         new_value.has_value()});
    }
  }
  return changes;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // The trailing slash is kept: "/etc/tovrik/Tovrik.ini" gives "/etc/tovrik/". A path without a
  // slash gives an empty prefix, so the derived names are relative to the working directory.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool WriteFileFully(const std::string& path, const std::string& contents) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
  // Flush and close run even after a short write, so the file is always closed; any failure makes
  // the result false.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

// Writes the new text through "tmpnew.ini", keeps the old as "Tovrik.bak"
// and renames the new one over the file. Nothing of the file changes unless
// every write before the rename worked.
bool ReplaceConfig(const std::string& path, const std::string& old_text,
                   const std::string& new_text, std::string* failed_path) {
  const std::string dir = DirectoryOf(path);
  const std::string temp = dir + "tmpnew.ini";
  const std::string backup = dir + "Tovrik.bak";
  // If the temporary file cannot be written, the partial file is removed unless that name is a
  // directory, and the configuration is untouched.
  if (!WriteFileFully(temp, new_text)) {
    *failed_path = temp;
    if (!std::filesystem::is_directory(temp)) std::remove(temp.c_str());
    return false;
  }
  // The backup is written before the rename, so a failed rename leaves the old file in place with
  // a copy of it beside.
  if (!platform::ReplaceFileAtomically(backup, old_text)) {
    *failed_path = backup;
    std::remove(temp.c_str());
    return false;
  }
  // std::rename replaces the existing configuration under the same name.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    *failed_path = path;
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

ConvertedConfig ConvertConfigText(const std::string& text, int64_t version,
                                  const std::string& config_dir) {
  const IniDocument before = IniDocument::Parse(text);
  // The parsed original is kept unchanged for the comparison at the end.
  IniDocument doc = before;
  ConvertedConfig out;
  // Sign-on texts are moved for every file that reaches this function, whatever its version.
  MoveSignOnTexts(&doc, config_dir, &out);
  // The thresholds nest: a file at 2020100 gets the login limit, the default user and the log
  // switches, but not the address rules or the access rights.
  if (version < kBeforeLoginLimit) {
    LimitLoginsPerAddress(&doc);
    if (version < kBeforeDefaultUser) {
      IntroduceDefaultUser(&doc);
      if (version < kBeforeLogFiles) {
        CopyLogSwitches(&doc);
        if (version < kBeforeIpRules) {
          ConvertAddressRules(&doc);
          if (version < kBeforeAccessLp) ConvertAnonymousRights(&doc, version);
        }
      }
    }
  }
  // Version is set last and to every converted file, so it always appears among the changes.
  Set(&doc, kGlobal, "Version", kCurrentVersionText);
  out.text = doc.Serialize();
  out.changes = Differences(before, doc);
  return out;
}

std::string DescribeConfigChange(const ConfigChange& c) {
  auto shown = [](bool present, const std::string& value) {
    // An absent value is shown as (none) and a present one quoted, e.g. "  [IP-ACCESS] IP2: (none)
    // -> \"A,*.*.*.*\"".
    return present ? "\"" + value + "\"" : std::string("(none)");
  };
  return "  [" + c.section + "] " + c.key + ": " + shown(c.was_present, c.old_value) + " -> " +
         shown(c.is_present, c.new_value);
}

ConversionOutcome ConvertConfigFile(const std::string& config_path, const std::string& notice,
                                    const std::function<void(const std::string&)>& log) {
  // No path, or a file that cannot be read, means nothing to do and nothing logged.
  if (config_path.empty()) return ConversionOutcome::kNothingToDo;
  std::string text;
  platform::FileIdentity identity;
  if (platform::ReadWholeFile(config_path, &text, &identity) != platform::FileIoStatus::kOk)
    return ConversionOutcome::kNothingToDo;
  const IniDocument doc = IniDocument::Parse(text);
  const std::string stored = doc.Read(kGlobal, "Version", kNoVersionText);
  const int64_t version = ParseVersionNumber(stored);
  // From this threshold up only the Version key can change. If its first eight characters match
  // the current text nothing is written; otherwise just Version is rewritten.
  if (version >= kNoConversionFrom) {
    if (std::string_view(stored).substr(0, 8) == kCurrentVersionText.substr(0, 8))
      return ConversionOutcome::kNothingToDo;
    IniFile::ForPath(config_path).WriteString(kGlobal, "Version", kCurrentVersionText);
    return ConversionOutcome::kVersionRewritten;
  }
  // The notice is logged before any work, so it appears even when the conversion fails.
  log(notice);
  const std::string dir = DirectoryOf(config_path);
  ConvertedConfig converted = ConvertConfigText(text, version, dir);
  std::string failed;
  // The message files are written before the configuration is replaced; the first failure stops
  // the loop and its path is reported.
  for (const auto& [name, contents] : converted.message_files) {
    if (!WriteFileFully(dir + name, contents)) {
      failed = dir + name;
      break;
    }
  }
  // The changes are logged only once the new file is in place.
  if (failed.empty() && ReplaceConfig(config_path, text, converted.text, &failed)) {
    for (const ConfigChange& change : converted.changes) log(DescribeConfigChange(change));
    return ConversionOutcome::kConverted;
  }
  log("Conversion stopped: cannot write " + failed + "; " + config_path +
      " is unchanged and is converted at the next start");
  return ConversionOutcome::kFailed;
}

}  // namespace tovrik
