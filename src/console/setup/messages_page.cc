/*
 * Serves the Messages page. Load reads the SIGNONOFF numbered list, splits each value into a home
 * and two file names, and attaches each file's current text. Save reads one snapshot and checks
 * the list keys against the page's base. It rereads every file it would rewrite and compares it
 * with the text the page loaded. Only then does it look at parse errors, so a conflict answers 409
 * ahead of any 422. Changed message files are replaced first and the list is written after them,
 * so a failed file write returns 500 before the list is touched.
 */
#include "console/setup/messages_page.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "config/numbered_list.h"
#include "platform/file_io.h"
#include "platform/files/config_path.h"
#include "platform/files/drive_map.h"
#include "server/ip_home.h"
#include "session/messages/sign_on_off_table.h"
#include "util/number_scan.h"
#include "util/trim.h"

namespace tovrik::messages_page {

namespace {

using nlohmann::json;

// Both the key holding the rows in "values" and the field that every error is reported under.
constexpr char kField[] = "SIGNONOFF";

// The numbered list is the only key set compared against the loaded base; message files are
// checked separately in Save.
std::vector<SetupKeyRef> EditedKeys() {
  return {{std::string(kSignOnOffSection), std::string(kMessageFilesPrefix),
           SetupKeyRef::Scope::kList}};
}

struct Entry {
  std::string home;
  std::string sign_on;
  std::string sign_off;
};

// "home|sign-on|sign-off"; the sign-off file is the rest after the second
// separator. A value with fewer separators keeps what it has.
Entry SplitEntry(const std::string& value) {
  Entry entry;
  size_t first = value.find('|');
  entry.home = value.substr(0, first);
  if (first == std::string::npos) return entry;
  size_t second = value.find('|', first + 1);
  // With no second separator the length is npos and the sign-on file takes the rest: "5|x" gives
  // sign-on "x" and no sign-off, while "3|a|b|c" gives sign-on "a" and sign-off "b|c".
  entry.sign_on =
      value.substr(first + 1, second == std::string::npos ? second : second - first - 1);
  if (second != std::string::npos) entry.sign_off = value.substr(second + 1);
  return entry;
}

// Homes whose value ParseIpHome rejects are dropped, so they are neither listed on the page nor
// accepted as an entry's home number.
std::vector<RIPHomeStr> ReadHomes(const IniDocument& doc) {
  std::vector<RIPHomeStr> homes;
  for (const std::string& key : doc.KeyNames(kIpHomesSection)) {
    std::optional<RIPHomeStr> home = ParseIpHome(key, doc.Read(kIpHomesSection, key, ""));
    if (home) homes.push_back(*home);
  }
  return homes;
}

// The host path of a message file as the configuration names it.
std::optional<std::string> HostPath(const std::string& config_path) {
  std::string host;
  // The configured form is first turned into a Windows path, then into the host's; any status
  // other than kOk from the second step gives no path.
  if (platform::WindowsToHostPath(platform::ConfigPathToWindows(config_path), &host) !=
      platform::FileStatus::kOk) {
    return std::nullopt;
  }
  return host;
}

// The file's text; empty when it is missing or unreadable.
std::string ReadMessageText(const std::string& config_path) {
  std::string text;
  platform::FileIdentity identity;
  std::optional<std::string> host = HostPath(config_path);
  // An empty name, an unconvertible path and a failed read all give empty text, so Save's
  // comparison cannot tell a missing file from an empty one.
  if (config_path.empty() || !host ||
      platform::ReadWholeFile(*host, &text, &identity) != platform::FileIoStatus::kOk) {
    return {};
  }
  return text;
}

// One message file the save replaces.
struct FileWrite {
  std::string config_path;
  // Resolved while parsing, so a name that cannot be converted fails the form instead of failing
  // the write.
  std::string host_path;
  std::string text;
  // The text the page loaded; Save rereads the file and refuses when the file no longer matches
  // it.
  std::string was;
};

struct MessagesForm {
  std::vector<std::string> entries;
  std::vector<FileWrite> writes;
};

// A text field of a row (a number taken as its text); empty otherwise.
std::string TextAt(const json& row, const std::string& key) {
  auto it = row.find(key);
  if (it == row.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  // A number becomes its JSON text, so a home sent as -1 reads as "-1"; arrays, objects and
  // booleans read as empty.
  return it->is_number() ? it->dump() : std::string();
}

bool IsFileName(std::string_view text) {
  // The explicit length keeps the NUL in the set, since a plain literal would end at it; "|" is
  // the entry separator and a line break would split the key's value.
  return text.find_first_of(std::string_view("|\r\n\0", 4)) == std::string_view::npos;
}

// `kind` "sign_on" or "sign_off": the row's file name, and its text when the
// page changed it.
void ParseFile(FormReader& form, const json& row, const std::string& where, std::string_view kind,
               std::string* path, MessagesForm* out) {
  const std::string key(kind);
  *path = std::string(TrimBlanks(TextAt(row, key)));
  if (!IsFileName(*path)) form.Fail(kField, where + ": a file name without \"|\", on one line");
  // The name is checked even when its text is left alone; a row without a string text leaves the
  // file untouched.
  auto text = row.find(key + "_text");
  if (text == row.end() || !text->is_string()) return;
  // A missing _was reads as empty, so any non-empty text then counts as changed.
  std::string was_text = TextAt(row, key + "_was");
  if (*text == was_text) return;
  std::optional<std::string> host = HostPath(*path);
  // Only a changed text needs a usable file name; a side may name no file as long as nothing is
  // written there.
  if (path->empty() || !host) {
    std::string label = kind == "sign_on" ? "sign-on" : "sign-off";
    form.Fail(kField, where + ": the " + label + " text needs a file name");
    return;
  }
  out->writes.push_back({*path, *host, text->get<std::string>(), was_text});
}

MessagesForm ParseForm(FormReader& form, const json& values, const std::vector<RIPHomeStr>& homes) {
  MessagesForm out;
  auto rows = values.find(kField);
  if (rows == values.end() || !rows->is_array()) {
    form.Fail(kField, "must be a list of entries");
    return out;
  }
  // The loop stops after the row that raised the first error; the rest of that row still runs its
  // checks.
  for (size_t i = 0; i < rows->size() && !form.error(); ++i) {
    const json& row = (*rows)[i];
    std::string where = "entry " + std::to_string(i + 1);
    if (!row.is_object()) {
      form.Fail(kField, where + ": not an entry");
      break;
    }
    std::string home_text = TextAt(row, "home");
    std::optional<int32_t> home = ParseInt(TrimBlanks(home_text));
    // -1 stands for every address; any other number must be the index of a home that parsed.
    bool known = home && (*home == -1 || std::any_of(homes.begin(), homes.end(),
                                                     [&](auto& h) { return h.index == *home; }));
    if (!known) form.Fail(kField, where + ": -1 (all IP homes) or the number of an IP home");
    Entry entry;
    ParseFile(form, row, where, "sign_on", &entry.sign_on, &out);
    ParseFile(form, row, where, "sign_off", &entry.sign_off, &out);
    if (entry.sign_on.empty() && entry.sign_off.empty()) {
      form.Fail(kField, where + ": a sign-on or a sign-off file is needed");
    }
    // The home is stored as the parsed number, not as typed: " 7" is trimmed and written as "7".
    // The -1 from value_or only appears after a failure, and then nothing is saved.
    out.entries.push_back(std::to_string(home.value_or(-1)) + "|" + entry.sign_on + "|" +
                          entry.sign_off);
  }
  return out;
}

}  // namespace

json Load(const IniDocument& doc) {
  json rows = json::array();
  for (const std::string& value :
       ReadNumberedList(doc, kSignOnOffSection, kMessageFilesPrefix, ListEnd::kMissingOrEmpty)) {
    Entry entry = SplitEntry(value);
    rows.push_back({{"home", entry.home},
                    {"sign_on", entry.sign_on},
                    {"sign_off", entry.sign_off},
                    {"sign_on_text", ReadMessageText(entry.sign_on)},
                    {"sign_off_text", ReadMessageText(entry.sign_off)}});
  }
  json homes = json::array();
  for (const RIPHomeStr& home : ReadHomes(doc))
    homes.push_back({{"number", home.index}, {"address", home.address}});
  return {{"page", "messages"},
          {"values", {{kField, rows}}},
          {"info",
           {{kField,
             {{"section", kSignOnOffSection},
              {"present", doc.HasSection(kSignOnOffSection)},
              {"default", json::array()},
              {"restart", false},
              {"homes", homes}}}}},
          {"base", SetupBase(doc, EditedKeys())}};
}

ConsoleAnswer Save(IniFile& file, const json& body, const MessagesPageEffects& effects) {
  std::shared_ptr<const IniDocument> doc = file.Snapshot();
  SaveRequest request;
  ConsoleAnswer refusal;
  if (!ReadSaveRequest(body, &request, &refusal)) return refusal;
  const json& values = *request.values;
  const json& base = *request.base;
  // Conflicts are collected before form errors are looked at, so a stale page gets 409 even when
  // its rows also fail to parse.
  std::vector<std::string> changed = ChangedSinceLoaded(*doc, base, EditedKeys());
  FormReader form(values);
  MessagesForm parsed = ParseForm(form, values, ReadHomes(*doc));
  for (const FileWrite& write : parsed.writes)
    if (ReadMessageText(write.config_path) != write.was) changed.push_back(write.config_path);
  if (!changed.empty()) return ChangedOnDiskAnswer(changed);
  if (form.error()) return FieldErrorAnswer(*form.error());

  // Files are replaced in row order; a failure returns 500 with the earlier files already replaced
  // and the list not written.
  for (const FileWrite& write : parsed.writes) {
    if (!platform::ReplaceFileAtomically(write.host_path, write.text)) {
      return SetupJson(
          500, {{"error", "the message file " + write.config_path + " could not be written"}});
    }
  }
  if (!WriteNumberedList(file, kSignOnOffSection, kMessageFilesPrefix, parsed.entries,
                         ListScope::kSharedSection)) {
    return SetupJson(500, {{"error", "the configuration file could not be written"}});
  }
  // The effect is optional; when it is not set, the table is not reread.
  if (effects.reload_messages) effects.reload_messages();
  return SetupJson(200, {{"ok", true}});
}

}  // namespace tovrik::messages_page
