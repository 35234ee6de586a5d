/*
 * Backs the FTP server page over the global section, the IP-HOMES section and the RATIOS list.
 * Load turns GlobalSettings into text and boolean fields, one per DefaultValues entry, each with
 * presence, default and restart info. Save refuses when a key changed since load and parses every
 * field group into a copy of the current settings. It then applies three batches in order: the
 * table keys, the listening keys (or hands them to update_server), and the speed, switch, ratio,
 * directory cache and console keys, running effects between batches. A failed batch returns 500
 * with the earlier batches already in the file.
 */
#include "console/setup/server_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "config/global_keys.h"
#include "config/numbered_list.h"
#include "util/number_scan.h"

namespace tovrik::server_page {

namespace {

using nlohmann::json;

constexpr std::string_view kRatiosSection = "RATIOS";
// Ratio masks are stored as a numbered list of keys with this prefix.
constexpr std::string_view kRatioPrefix = "Free";

// The table keys of the page, each shown in a field of the same name.
constexpr std::string_view kServerKeys[] = {
    "MaxNrUsers",      "DirChangeMesFile",    "DirChangeMesFile2", "LinkFile",
    "LinkFile2",       "OpenFilesUploadMode", "AntiHammer",        "AntiHammerWindow",
    "AntiHammerTries", "AntiHammerBlock"};
// SwitchEdits adds Security on its own, ahead of these.
constexpr std::string_view kSwitchKeys[] = {"CheckAnonPass",        "DeletePartialUploads",
                                            "BlockFTPBounceAttack", "EncryptPasswords",
                                            "BlockAntiTimeOut",     "AutoStart",
                                            "LowerCaseFileDir"};
// Written only when their value changed.
constexpr std::string_view kKeptWhenUnchanged[] = {"CheckAnonPass", "AutoStart", "LowerCaseFileDir",
                                                   "Security"};
// Always rewritten on save, even when the cache is switched off.
constexpr std::string_view kDirCacheKeys[] = {"DirCacheEnable", "DirCacheSize", "DirCacheTime"};
// Read once at start-up: a change shows at the next start.
constexpr std::string_view kRestartKeys[] = {"Console", "ConsoleAddress", "ConsolePort",
                                             "AutoStart"};

// edited starts as the current settings and each parse step overwrites what its fields give; homes
// replace the whole IP-HOMES section; ratios holds only non-empty masks.
struct ServerForm {
  GlobalSettings edited;
  std::vector<RIPHomeStr> homes;
  // kKeep leaves SpeedLimit untouched, kDelete removes the key, kWrite sets it from edited.
  enum class Speed : uint8_t { kKeep, kDelete, kWrite } speed = Speed::kKeep;
  std::vector<std::string> ratios;
};

std::vector<RIPHomeStr> ReadHomes(const IniDocument& doc) {
  std::vector<RIPHomeStr> homes;
  for (const std::string& key : doc.KeyNames(kIpHomesSection)) {
    std::optional<RIPHomeStr> home = ParseIpHome(key, doc.Read(kIpHomesSection, key, ""));
    if (home) homes.push_back(*home);
  }
  return homes;
}

std::string Decimal(int64_t value) {
  return std::to_string(value);
}

std::string KbPerSecond(int32_t bytes) {
  char text[32];
  // Bytes per second shown as KB/s to three places: 2048 gives "2.000", 1500 gives "1.465", and
  // zero or below gives "0.000".
  std::snprintf(text, sizeof text, "%.3f", bytes <= 0 ? 0.0 : bytes / 1024.0);
  return text;
}

const char* UploadModeName(UploadOpenMode mode) {
  switch (mode) {
    case UploadOpenMode::kExclusive:
      return "Exclusive";
    case UploadOpenMode::kShared:
      return "Shared";
    case UploadOpenMode::kAny:
      // kAny and any value outside the enum both show as "Any".
      break;
  }
  return "Any";
}

// Every field is text or a JSON boolean; IP-HOMES and RATIOS are arrays of lines. A negative
// MaxNrUsers shows as empty, which ParseLimits reads back as no limit. AntiHammerBlock's division
// truncates, so 90 seconds shows as 1 and saves back as 60.
json Values(const GlobalSettings& s, const std::vector<RIPHomeStr>& homes,
            const std::vector<std::string>& ratios) {
  json home_lines = json::array();
  for (const RIPHomeStr& home : homes) home_lines.push_back(FormatIpHomeValue(home));
  return {
      {"PortNr", Decimal(s.port_nr)},
      {"IP-HOMES", home_lines},
      {"ListenToIPHomesOnly", s.listen_to_ip_homes_only},
      {"MaxNrUsers", s.max_nr_users < 0 ? "" : Decimal(s.max_nr_users)},
      {"SpeedLimit", KbPerSecond(s.speed_limit)},
      {"DirChangeMesFile", s.dir_change_mes_file},
      {"DirChangeMesFile2", s.dir_change_mes_file2},
      {"LinkFile", s.link_file},
      {"LinkFile2", s.link_file2},
      {"OpenFilesUploadMode", UploadModeName(s.open_files_upload_mode)},
      {"AntiHammer", s.anti_hammer},
      {"AntiHammerWindow", Decimal(s.anti_hammer_window)},
      {"AntiHammerTries", Decimal(s.anti_hammer_tries)},
      {"AntiHammerBlock", Decimal(s.anti_hammer_block / 60)},  // shown in minutes
      {"Security", s.security},
      {"CheckAnonPass", s.check_anon_pass},
      {"DeletePartialUploads", s.delete_partial_uploads},
      {"BlockFTPBounceAttack", s.block_ftp_bounce_attack},
      {"EncryptPasswords", s.encrypt_passwords},
      {"BlockAntiTimeOut", s.block_anti_time_out},
      {"AutoStart", s.auto_start},
      {"LowerCaseFileDir", s.lower_case_file_dir},
      {"RATIOS", ratios},
      {"DirCacheEnable", s.dir_cache_enable},
      {"DirCacheSize", Decimal(s.dir_cache_size)},
      {"DirCacheTime", Decimal(s.dir_cache_time)},
      {"Console", s.console},
      {"ConsoleAddress", s.console_address},
      {"ConsolePort", Decimal(s.console_port)},
  };
}

// The values of a file without any of the page's keys.
const json& DefaultValues() {
  // Built once from default GlobalSettings with no homes or ratios; its field names also decide
  // which keys EditedKeys reports.
  static const GlobalSettings built_in;
  static const json values = Values(built_in, {}, {});
  return values;
}

// Field name → where it is stored.
SetupKeyRef RefOf(const std::string& field) {
  // IP-HOMES covers the whole section and RATIOS the numbered list; every other field is the
  // global key of the same name.
  if (field == "IP-HOMES") return {std::string(kIpHomesSection), "", SetupKeyRef::Scope::kSection};
  if (field == "RATIOS")
    return {std::string(kRatiosSection), std::string(kRatioPrefix), SetupKeyRef::Scope::kList};
  return {std::string(kGlobalSection), field, SetupKeyRef::Scope::kKey};
}

bool Contains(std::span<const std::string_view> list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// ---- Parsing the form ----

bool IsSingleLine(std::string_view text) {
  // The explicit length keeps the NUL in the set; a plain literal would end at it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string LineField(FormReader& form, std::string_view field) {
  std::string text = form.Text(field);
  if (!IsSingleLine(text)) form.Fail(field, "must be one line");
  return text;
}

// 0 passes; on failure the caller leaves the current port in edited.
std::optional<uint16_t> PortField(FormReader& form, std::string_view field) {
  std::optional<uint32_t> port = ParseUnsigned(form.Text(field));
  if (!port || *port > 65535) {
    form.Fail(field, "not a port number (0 to 65535)");
    return std::nullopt;
  }
  return static_cast<uint16_t>(*port);
}

// "%d" as the dialog reads it; `fallback` for values below 1.
int32_t PositiveOr(FormReader& form, std::string_view field, int32_t fallback) {
  std::optional<int32_t> value = ParseInt(form.Text(field));
  if (!value) {
    form.Fail(field, "not a number");
    return fallback;
  }
  return *value < 1 ? fallback : *value;
}

// "%lf": white space, then a number; what follows it is ignored.
std::optional<double> ScanDouble(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  double value = std::strtod(start, &end);
  if (end == start || !std::isfinite(value)) return std::nullopt;
  return value;
}

void ParseListening(FormReader& form, ServerForm* out) {
  if (std::optional<uint16_t> port = PortField(form, "PortNr")) out->edited.port_nr = *port;
  // Blank lines are skipped without taking a number, so homes are renumbered from 1 in line order:
  // lines a, blank, b become homes 1 and 2.
  int index = 0;
  for (const std::string& line : form.Lines("IP-HOMES")) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    ++index;
    std::optional<RIPHomeStr> home = ParseIpHome(FormatIpHomeKey(index), line);
    if (!home || !IsSingleLine(line)) {
      form.Fail("IP-HOMES",
                "line " + std::to_string(index) +
                    " is not \"address[,name[,passive address]]\" with an address a.b.c.d");
      // Stops at the first bad line, which also leaves ListenToIPHomesOnly at its current value.
      return;
    }
    out->homes.push_back(*home);
  }
  out->edited.listen_to_ip_homes_only = form.Bool("ListenToIPHomesOnly");
}

void ParseLimits(FormReader& form, const GlobalSettings& current, ServerForm* out) {
  std::string users = form.Text("MaxNrUsers");
  // Blank means no limit, and so does a negative number.
  if (users.find_first_not_of(" \t") == std::string::npos) {
    out->edited.max_nr_users = GlobalSettings::kNoLimit;
  } else if (std::optional<int32_t> limit = ParseInt(users); !limit) {
    form.Fail("MaxNrUsers", "not a number (empty for no limit)");
  } else if (*limit > kMaxUserLimit) {
    form.Fail("MaxNrUsers", "at most 999");
  } else {
    out->edited.max_nr_users = *limit < 0 ? GlobalSettings::kNoLimit : *limit;
  }

  // The unchanged test compares against the old value in KB: a stored 1500 displays as 1.465,
  // which is under 0.002 away from 1.46484375, so an untouched field writes nothing.
  std::optional<double> kbs = ScanDouble(form.Text("SpeedLimit"));
  // KB/s times 1024, truncated: 2.5 becomes 2560 bytes.
  double bytes = kbs ? std::trunc(*kbs * 1024) : -1;
  if (!kbs || bytes < 0 || bytes > kMaxSpeedLimit) {
    form.Fail("SpeedLimit", "not a number of KB/s from 0 to 9765.625");
    return;
  }
  // Within the display's rounding of the old value: nothing to write.
  if (std::fabs(*kbs - current.speed_limit / 1024.0) < 0.002) return;
  // Up to 0.001 KB/s (at most 1 byte) counts as no limit, and the key is deleted instead of
  // written.
  if (*kbs <= 0.001) {
    out->speed = ServerForm::Speed::kDelete;
    out->edited.speed_limit = GlobalSettings::kNoLimit;
  } else {
    out->speed = ServerForm::Speed::kWrite;
    out->edited.speed_limit = static_cast<int32_t>(bytes);
  }
}

void ParseFilesAndHammer(FormReader& form, ServerForm* out) {
  GlobalSettings& s = out->edited;
  s.dir_change_mes_file = LineField(form, "DirChangeMesFile");
  s.dir_change_mes_file2 = LineField(form, "DirChangeMesFile2");
  s.link_file = LineField(form, "LinkFile");
  s.link_file2 = LineField(form, "LinkFile2");
  // An unknown mode fails the form, yet ParseUploadOpenMode still runs; its result is never saved
  // because the form has failed.
  std::string mode = form.Text("OpenFilesUploadMode");
  if (mode != "Any" && mode != "Exclusive" && mode != "Shared") {
    form.Fail("OpenFilesUploadMode", "Any, Exclusive or Shared");
  }
  s.open_files_upload_mode = ParseUploadOpenMode(mode);
  s.anti_hammer = form.Bool("AntiHammer");
  s.anti_hammer_window = PositiveOr(form, "AntiHammerWindow", 30);
  s.anti_hammer_tries = PositiveOr(form, "AntiHammerTries", 4);
  // The field is in minutes and stored in seconds: "5" becomes 300. The fallbacks are 30, 4 and 5
  // minutes.
  s.anti_hammer_block = PositiveOr(form, "AntiHammerBlock", 5) * 60;
}

void ParseSwitches(FormReader& form, ServerForm* out) {
  GlobalSettings& s = out->edited;
  s.security = form.Bool("Security");
  s.check_anon_pass = form.Bool("CheckAnonPass");
  s.delete_partial_uploads = form.Bool("DeletePartialUploads");
  s.block_ftp_bounce_attack = form.Bool("BlockFTPBounceAttack");
  s.encrypt_passwords = form.Bool("EncryptPasswords");
  s.block_anti_time_out = form.Bool("BlockAntiTimeOut");
  s.auto_start = form.Bool("AutoStart");
  s.lower_case_file_dir = form.Bool("LowerCaseFileDir");
  // A multi-line mask fails the field but the loop goes on; empty lines are dropped rather than
  // stored.
  for (const std::string& mask : form.Lines("RATIOS")) {
    if (!IsSingleLine(mask)) form.Fail("RATIOS", "one mask per line");
    if (!mask.empty()) out->ratios.push_back(mask);
  }
}

// The directory cache as its own dialog takes it: a positive size and an
// age of 1 to 9999999 seconds when the cache is on, then the size capped at
// 150 and the age raised to 5.
void ParseDirCache(FormReader& form, ServerForm* out) {
  GlobalSettings& s = out->edited;
  s.dir_cache_enable = form.Bool("DirCacheEnable");
  std::string size_text = form.Text("DirCacheSize");
  std::string time_text = form.Text("DirCacheTime");
  // With the cache off, size and age are not checked and edited keeps the current ones.
  if (!s.dir_cache_enable) return;
  std::optional<int32_t> size = ParseInt(size_text);
  if (!size || *size < 1) {
    form.Fail("DirCacheSize", "a positive number of entries");
    return;
  }
  std::optional<int32_t> time = ParseInt(time_text);
  if (!time || *time < 1 || *time > kMaxDirCacheTime) {
    form.Fail("DirCacheTime", "a number of seconds from 1 to 9999999");
    return;
  }
  // Out-of-range values are moved, not refused: a large size is stored as kMaxDirCacheSize, and an
  // age below kMinDirCacheTime is raised to it.
  s.dir_cache_size = std::min(*size, kMaxDirCacheSize);
  s.dir_cache_time = std::max(*time, kMinDirCacheTime);
}

void ParseConsole(FormReader& form, ServerForm* out) {
  GlobalSettings& s = out->edited;
  s.console = form.Bool("Console");
  s.console_address = LineField(form, "ConsoleAddress");
  // An empty address fails even when the console is switched off.
  if (s.console_address.empty()) form.Fail("ConsoleAddress", "an address is needed");
  if (std::optional<uint16_t> port = PortField(form, "ConsolePort")) s.console_port = *port;
}

std::variant<ServerForm, FieldError> ParseForm(const json& values, const GlobalSettings& current) {
  FormReader form(values);
  // Starting from current keeps the old value wherever a field failed and set nothing.
  ServerForm out{current, {}, ServerForm::Speed::kKeep, {}};
  // All groups run even after an earlier group failed; only form.error() is returned.
  ParseListening(form, &out);
  ParseLimits(form, current, &out);
  ParseFilesAndHammer(form, &out);
  ParseSwitches(form, &out);
  ParseDirCache(form, &out);
  ParseConsole(form, &out);
  if (form.error()) return *form.error();
  return out;
}

// ---- Writing ----

void AddKey(std::vector<IniEdit>* edits, std::string_view key, const GlobalSettings& s) {
  // The key must be in the global key table, since FindGlobalKey's result is dereferenced; when
  // GlobalKeyEdit yields no edit, nothing is added.
  if (std::optional<IniEdit> edit = GlobalKeyEdit(*FindGlobalKey(key), s)) edits->push_back(*edit);
}

std::vector<IniEdit> ListeningEdits(const ServerForm& form) {
  std::vector<IniEdit> edits;
  AddKey(&edits, "PortNr", form.edited);
  // The section is deleted first, so homes removed on the page vanish and the rest are set under
  // their new numbers.
  edits.push_back(IniEdit::DeleteSection(kIpHomesSection));
  for (const RIPHomeStr& home : form.homes)
    edits.push_back(
        IniEdit::Set(kIpHomesSection, FormatIpHomeKey(home.index), FormatIpHomeValue(home)));
  AddKey(&edits, "ListenToIPHomesOnly", form.edited);
  return edits;
}

bool Changed(std::string_view key, const GlobalSettings& before, const GlobalSettings& after) {
  std::optional<IniEdit> a = GlobalKeyEdit(*FindGlobalKey(key), before);
  std::optional<IniEdit> b = GlobalKeyEdit(*FindGlobalKey(key), after);
  // A missing edit on either side counts as a change, so the key is written whenever it can be.
  return !a || !b || a->value != b->value;
}

std::vector<IniEdit> SwitchEdits(const IniDocument& doc, const ServerForm& form,
                                 const GlobalSettings& current) {
  const GlobalSettings& s = form.edited;
  std::vector<IniEdit> edits;
  if (form.speed == ServerForm::Speed::kDelete) {
    edits.push_back(IniEdit::DeleteKey(kGlobalSection, "SpeedLimit"));
  } else if (form.speed == ServerForm::Speed::kWrite) {
    AddKey(&edits, "SpeedLimit", s);
  }
  auto add_switch = [&](std::string_view key) {
    // Keys in kKeptWhenUnchanged are skipped when their formatted value matches the current one;
    // the other switches are always written.
    if (Contains(kKeptWhenUnchanged, key) && !Changed(key, current, s)) return;
    AddKey(&edits, key, s);
  };
  add_switch("Security");
  for (std::string_view key : kSwitchKeys) add_switch(key);
  std::vector<IniEdit> ratios =
      NumberedListEdits(doc, kRatiosSection, kRatioPrefix, form.ratios, ListScope::kSharedSection);
  edits.insert(edits.end(), ratios.begin(), ratios.end());
  for (std::string_view key : kDirCacheKeys) AddKey(&edits, key, s);
  // The console's keys are written only by hand or here, and only when they
  // changed, so that the form they were written in stays.
  if (s.console != current.console)
    edits.push_back(IniEdit::Set(kGlobalSection, "Console", s.console ? "ON" : "OFF"));
  if (s.console_address != current.console_address)
    edits.push_back(IniEdit::Set(kGlobalSection, "ConsoleAddress", s.console_address));
  if (s.console_port != current.console_port)
    edits.push_back(IniEdit::Set(kGlobalSection, "ConsolePort", Decimal(s.console_port)));
  return edits;
}

ConsoleAnswer WriteFailed() {
  return SetupJson(500, {{"error", "the configuration file could not be written"}});
}

template <class F, class... Args>
void Run(const F& slot, Args&&... args) {
  if (slot) slot(std::forward<Args>(args)...);
}

}  // namespace

// One reference per DefaultValues field; nlohmann::json objects iterate in key order, so the list
// is sorted by field name.
std::vector<SetupKeyRef> EditedKeys() {
  std::vector<SetupKeyRef> keys;
  for (const auto& [field, value] : DefaultValues().items()) keys.push_back(RefOf(field));
  return keys;
}

json Load(const IniDocument& doc) {
  GlobalSettings settings = LoadGlobalSettings(doc);
  json values = Values(settings, ReadHomes(doc),
                       ReadNumberedList(doc, kRatiosSection, kRatioPrefix, ListEnd::kMissing));
  const json& defaults = DefaultValues();
  json info = json::object();
  for (const auto& [field, value] : values.items()) {
    SetupKeyRef ref = RefOf(field);
    // A plain key is present when the key exists; IP-HOMES and RATIOS are present when their
    // section exists.
    bool present = ref.scope == SetupKeyRef::Scope::kKey
                       ? doc.Find(ref.section, ref.key).has_value()
                       : doc.HasSection(ref.section);
    info[field] = {{"section", ref.section},
                   {"present", present},
                   {"default", defaults[field]},
                   {"restart", Contains(kRestartKeys, field)}};
  }
  std::vector<SetupKeyRef> keys = EditedKeys();
  return {
      {"page", "ftp-server"}, {"values", values}, {"info", info}, {"base", SetupBase(doc, keys)}};
}

ConsoleAnswer Save(IniFile& file, const json& body, const ServerPageEffects& effects) {
  std::shared_ptr<const IniDocument> doc = file.Snapshot();
  SaveRequest request;
  ConsoleAnswer refusal;
  if (!ReadSaveRequest(body, &request, &refusal)) return refusal;
  const json& values = *request.values;
  const json& base = *request.base;
  std::vector<SetupKeyRef> keys = EditedKeys();
  // Checked before parsing, so a stale page gets 409 even when its fields are invalid.
  std::vector<std::string> changed = ChangedSinceLoaded(*doc, base, keys);
  if (!changed.empty()) return ChangedOnDiskAnswer(changed);

  // Taken from the same snapshot; it is the starting point of parsing and the baseline for the
  // keys written only on a change.
  GlobalSettings current = LoadGlobalSettings(*doc);
  std::variant<ServerForm, FieldError> parsed = ParseForm(values, current);
  if (const FieldError* error = std::get_if<FieldError>(&parsed)) return FieldErrorAnswer(*error);
  const ServerForm& form = std::get<ServerForm>(parsed);

  std::vector<IniEdit> server_edits;
  for (std::string_view key : kServerKeys) AddKey(&server_edits, key, form.edited);
  if (!file.Apply(server_edits)) return WriteFailed();
  // When update_server is set, it receives the homes, the switch and the port, and the listening
  // edits are not applied here.
  if (effects.update_server) {
    effects.update_server(form.homes, form.edited.listen_to_ip_homes_only, form.edited.port_nr);
  } else if (!file.Apply(ListeningEdits(form))) {
    return WriteFailed();
  }
  Run(effects.reread_server);

  // A fresh snapshot, since the earlier batches changed the file.
  if (!file.Apply(SwitchEdits(*file.Snapshot(), form, current))) return WriteFailed();
  Run(effects.apply_switches, form.edited);
  // set_security and set_auto_start run only on a change, while reload_accounts runs whenever
  // security is on.
  if (form.edited.security != current.security) Run(effects.set_security, form.edited.security);
  if (form.edited.auto_start != current.auto_start)
    Run(effects.set_auto_start, form.edited.auto_start);
  Run(effects.configure_dir_cache, form.edited.dir_cache_limits());
  if (form.edited.security) Run(effects.reload_accounts);
  return SetupJson(200, {{"ok", true}});
}

}  // namespace tovrik::server_page
