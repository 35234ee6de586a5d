/*
 * Reads and writes section GLOBAL from one static table of rows, each giving a key's name, parse
 * kind, default text, written form and the GlobalSettings member it fills. Reading uses the row's
 * kind to pick a buffer size and a parser from kKindOps. It first resets the member to the value
 * of a default-constructed GlobalSettings, and the parser overwrites it only with text it accepts.
 * Writing uses the row's written form to pick a writer from kWriters, which turns the member into
 * a set edit, a delete edit or no edit. WriteGlobalKeys builds every edit before it applies any,
 * so one bad name means nothing is written.
 */
#include "config/global_keys.h"

#include <algorithm>
#include <array>
#include <vector>

#include "config/version_number.h"
#include "util/ascii_case.h"
#include "util/number_scan.h"

namespace tovrik {

namespace {

using S = GlobalSettings;
using K = GlobalKeyKind;
using W = WrittenForm;

// The row builders fill GlobalKeyDef in its member order. Int and ClampedInt pass kWithOn only to
// reach the limit members behind it, and Text and Tri leave the rule and limits at their defaults.
GlobalKeyDef Bool(std::string_view name, bool S::*field, std::string_view def, BoolRule rule,
                  W written) {
  return {name, K::kBool, def, written, field, rule};
}

// Values below min_accepted are rejected, and accepted values are raised to at_least. For
// PacketTimeOut (1, 5), "3" stores 5, while "0" keeps the built-in value.
GlobalKeyDef Int(std::string_view name, int32_t S::*field, std::string_view def, W written,
                 int32_t min_accepted = INT32_MIN, int32_t at_least = INT32_MIN) {
  return {name, K::kInt, def, written, field, BoolRule::kWithOn, min_accepted, at_least};
}

// The read has no default text. A value below min_accepted keeps the built-in value, so
// AntiHammerTries "0" leaves it unchanged.
GlobalKeyDef ClampedInt(std::string_view name, int32_t S::*field, W written, int32_t min_accepted) {
  return {name, K::kClampedInt, "", written, field, BoolRule::kWithOn, min_accepted};
}

GlobalKeyDef Text(std::string_view name, std::string S::*field, std::string_view def, W written,
                  K kind = K::kText) {
  return {name, kind, def, written, field};
}

// Tri-state rows are read with an empty default text and are never written by the server.
GlobalKeyDef Tri(std::string_view name, int32_t S::*field) {
  return {name, K::kTriState, "", W::kNotWritten, field};
}

// The table is built once, on the first call, and is kept for the program's life. Its order is the
// order in which LoadGlobalSettings reads the keys.
const std::vector<GlobalKeyDef>& Table() {
  constexpr BoolRule kOn = BoolRule::kWithOn;
  constexpr BoolRule kStrict = BoolRule::kStrict;
  static const std::vector<GlobalKeyDef> table = {
      Text("Version", &S::version, kNoVersionText, W::kCurrentVersion),
      Bool("ReloadSettings", &S::reload_settings, "FALSE", kStrict, W::kDeleted),
      Bool("AutoStart", &S::auto_start, "FALSE", kOn, W::kYesNo),
      Bool("Security", &S::security, "TRUE", kOn, W::kOnOff),
      Bool("CheckAnonPass", &S::check_anon_pass, "FALSE", kOn, W::kYesNo),
      Bool("EncryptPasswords", &S::encrypt_passwords, "TRUE", kOn, W::kNoOrDelete),
      Text("PassphraseKey", &S::passphrase_key, kDefaultPassphraseKey, W::kNotWritten),
      Bool("LowerCaseFileDir", &S::lower_case_file_dir, "FALSE", kOn, W::kYesOrDelete),
      Int("SpeedLimit", &S::speed_limit, "-1", W::kDecimalOrDeleteWhenOff),
      Bool("DeletePartialUploads", &S::delete_partial_uploads, "FALSE", kOn, W::kYesOrDelete),
      Bool("BlockFTPBounceAttack", &S::block_ftp_bounce_attack, "FALSE", kOn, W::kYesOrDelete),
      Bool("BlockAntiTimeOut", &S::block_anti_time_out, "FALSE", kOn, W::kYesOrDelete),
      Text("PassivePortRange", &S::passive_port_range, "", W::kNotWritten),
      Text("PassiveAddress", &S::passive_address, "", W::kNotWritten),
      Text("TlsCertificate", &S::tls_certificate, "", W::kNotWritten),
      Text("TlsPrivateKey", &S::tls_private_key, "", W::kNotWritten),
      Int("TlsImplicitPort", &S::tls_implicit_port, "0", W::kNotWritten, 0),
      Bool("TlsSessionReuse", &S::tls_session_reuse, "TRUE", kOn, W::kNotWritten),
      Bool("DirCacheEnable", &S::dir_cache_enable, "TRUE", kOn, W::kYesNo),
      Int("DirCacheSize", &S::dir_cache_size, "", W::kDecimal),
      Int("DirCacheTime", &S::dir_cache_time, "", W::kDecimal),
      Bool("DirCacheWatch", &S::dir_cache_watch, "TRUE", kOn, W::kNotWritten),
      {"Window", K::kWindowRect, "", W::kWindowRect, &S::window},
      Bool("StartIconic", &S::start_iconic, "FALSE", kStrict, W::kYesNoMixedCase),
      Bool("StartMaximized", &S::start_maximized, "FALSE", kStrict, W::kYesNoMixedCase),
      Bool("Invisible", &S::invisible, "FALSE", kStrict, W::kNotWritten),
      Bool("ShowToolBar", &S::show_tool_bar, "TRUE", kOn, W::kYesNoMixedCase),
      Bool("ShowBmpMenus", &S::show_bmp_menus, "TRUE", kOn, W::kYesNoMixedCase),
      {"LogFont", K::kLogFont, "", W::kLogFont, &S::log_font},
      {"UserInfoWin", K::kOptionalWindowRect, "", W::kWindowRect, &S::user_info_win},
      {"PortNr", K::kPort, "21", W::kPortOrDeleteWhenDefault, &S::port_nr},
      Int("MaxNrUsers", &S::max_nr_users, "-1", W::kDecimalOrDeleteWhenNoLimit),
      Bool("ListenToIPHomesOnly", &S::listen_to_ip_homes_only, "FALSE", kOn, W::kYesOrDelete),
      {"OpenFilesUploadMode", K::kUploadMode, "Any", W::kUploadMode, &S::open_files_upload_mode},
      Text("DirListMask", &S::dir_list_mask, "rwxrwxrwx", W::kText, K::kDirListMask),
      Text("DirChangeMesFile", &S::dir_change_mes_file, "", W::kTextOrDeleteWhenEmpty),
      Text("DirChangeMesFile2", &S::dir_change_mes_file2, "", W::kTextOrDeleteWhenEmpty),
      Text("LinkFile", &S::link_file, "", W::kTextOrDeleteWhenEmpty),
      Text("LinkFile2", &S::link_file2, "", W::kTextOrDeleteWhenEmpty),
      Bool("AntiHammer", &S::anti_hammer, "FALSE", kOn, W::kTrueFalse),
      ClampedInt("AntiHammerWindow", &S::anti_hammer_window, W::kDecimal, 1),
      ClampedInt("AntiHammerTries", &S::anti_hammer_tries, W::kDecimal, 1),
      ClampedInt("AntiHammerBlock", &S::anti_hammer_block, W::kDecimal, 1),
      Tri("SocketInlineOOB", &S::socket_inline_oob),
      Tri("SocketKeepAlive", &S::socket_keep_alive),
      Tri("SocketNoNagle", &S::socket_no_nagle),
      Int("SocketRcvBuffer", &S::socket_rcv_buffer, "", W::kNotWritten, 1),
      Int("SocketSndBuffer", &S::socket_snd_buffer, "", W::kNotWritten, 1),
      Int("SocketNotSentLowat", &S::socket_not_sent_lowat, "65536", W::kNotWritten, 0),
      Int("PacketTimeOut", &S::packet_time_out, "", W::kNotWritten, 1, 5),
      Bool("Console", &S::console, "TRUE", kOn, W::kNotWritten),
      Text("ConsoleAddress", &S::console_address, "127.0.0.1", W::kNotWritten),
      {"ConsolePort", K::kPort, "2180", W::kNotWritten, &S::console_port},
      Text("ConsolePassword", &S::console_password, "", W::kTextOrDeleteWhenEmpty),
      Text("PasswordHash", &S::password_hash, "DES", W::kNotWritten),
      Text("TransferLog", &S::transfer_log, "", W::kNotWritten),
      Text("MetricsToken", &S::metrics_token, "", W::kNotWritten),
      Text("RunAsUser", &S::run_as_user, "", W::kNotWritten),
      Bool("FollowSymbolicLinks", &S::follow_symbolic_links, "TRUE", kOn, W::kNotWritten),
  };
  return table;
}

// ---- Reading ----

const GlobalSettings& BuiltIn() {
  // This default-constructed GlobalSettings supplies every built-in value that ReadKey restores
  // and that WritePort compares against.
  static const GlobalSettings built_in;
  return built_in;
}

// The result is null when the row's variant holds a member pointer of another type; every parser
// and writer treats that as nothing to do.
template <class T>
T* FieldOf(const GlobalKeyDef& def, S& s) {
  T S::*const* member = std::get_if<T S::*>(&def.field);
  return member ? &(s.**member) : nullptr;
}

// The const_cast only lets the const overload share the lookup; its callers only read through the
// result.
template <class T>
const T* FieldOf(const GlobalKeyDef& def, const S& s) {
  return FieldOf<T>(def, const_cast<S&>(s));
}

void ParseBoolKey(const GlobalKeyDef& d, std::string_view text, S& s) {
  // The second argument to ParseBool is true only when the row's default text is "TRUE" in any
  // letter case.
  if (bool* f = FieldOf<bool>(d, s))
    *f = ParseBool(text, EqualsIgnoringCase(d.read_default, "TRUE"), d.bool_rule);
}

void ParseTriKey(const GlobalKeyDef& d, std::string_view text, S& s) {
  if (int32_t* f = FieldOf<int32_t>(d, s)) *f = ParseTriState(text);
}

void StoreIntKey(const GlobalKeyDef& d, std::optional<int32_t> v, S& s) {
  int32_t* f = FieldOf<int32_t>(d, s);
  // Both limits default to INT32_MIN, so rows without limits store any parsed value. A value that
  // does not parse leaves the field at the built-in value that ReadKey set.
  if (f && v && *v >= d.min_accepted) *f = std::max(*v, d.at_least);
}

void ParseIntKey(const GlobalKeyDef& d, std::string_view text, S& s) {
  StoreIntKey(d, ParseInt(text), s);
}

void ParseClampedIntKey(const GlobalKeyDef& d, std::string_view text, S& s) {
  StoreIntKey(d, ParseIntClamped(text), s);
}

void ParsePortKey(const GlobalKeyDef& d, std::string_view text, S& s) {
  std::optional<uint32_t> v = ParseUnsigned(text);
  uint16_t* f = FieldOf<uint16_t>(d, s);
  // Values above 65535, such as "70000", are rejected rather than truncated, which leaves the
  // built-in port.
  if (f && v && *v <= UINT16_MAX) *f = static_cast<uint16_t>(*v);
}

void ParseTextKey(const GlobalKeyDef& d, std::string_view text, S& s) {
  if (std::string* f = FieldOf<std::string>(d, s)) *f = text;
}

void ParseDirListMaskKey(const GlobalKeyDef& d, std::string_view text, S& s) {
  std::string* f = FieldOf<std::string>(d, s);
  // Only the first nine characters are checked and kept, so "rwxr-xr-x extra" stores "rwxr-xr-x".
  if (f && IsValidDirListMask(text)) *f = text.substr(0, 9);
}

void ParseUploadModeKey(const GlobalKeyDef& d, std::string_view text, S& s) {
  if (UploadOpenMode* f = FieldOf<UploadOpenMode>(d, s)) *f = ParseUploadOpenMode(text);
}

void ParseWindowKey(const GlobalKeyDef& d, std::string_view text, S& s) {
  std::optional<WindowRect> rect = ParseWindowRect(text);
  // Exactly one of these two lookups matches the row's variant. A fixed rectangle keeps its
  // built-in value when the text fails to parse, while an optional one is set to none.
  if (WindowRect* f = FieldOf<WindowRect>(d, s); f && rect) *f = *rect;
  if (auto* f = FieldOf<std::optional<WindowRect>>(d, s)) *f = rect;
}

void ParseLogFontKey(const GlobalKeyDef& d, std::string_view text, S& s) {
  std::optional<LogFontSpec> font = ParseLogFont(text);
  if (LogFontSpec* f = FieldOf<LogFontSpec>(d, s); f && font) *f = std::move(*font);
}

struct KindOps {
  size_t read_size;  // room for read_size - 1 characters
  void (*parse)(const GlobalKeyDef&, std::string_view, S&);
};

// Indexed by GlobalKeyKind.
constexpr std::array<KindOps, 11> kKindOps = {{
    {kValueReadSize, ParseBoolKey},
    {kValueReadSize, ParseTriKey},
    {kValueReadSize, ParseIntKey},
    {kValueReadSize, ParseClampedIntKey},
    {kValueReadSize, ParsePortKey},
    {512, ParseTextKey},
    {kValueReadSize, ParseDirListMaskKey},
    {kValueReadSize, ParseUploadModeKey},
    {64, ParseWindowKey},
    {64, ParseWindowKey},
    {160, ParseLogFontKey},
}};
// The entries must follow the declaration order of GlobalKeyKind; this check compares only the
// count with the enum.
static_assert(static_cast<size_t>(K::kLogFont) + 1 == kKindOps.size());

void ReadKey(const GlobalKeyDef& def, const IniDocument& doc, S& s) {
  const KindOps& ops = kKindOps[static_cast<size_t>(def.kind)];
  // Start from the built-in value, so a value that does not parse means
  // the default whatever the field held before.
  std::visit([&](auto member) { s.*member = BuiltIn().*member; }, def.field);
  // The read size caps the text taken from the document, so text keys get up to 511 characters and
  // the log font up to 159.
  ops.parse(def, doc.Read(kGlobalSection, def.name, def.read_default, ops.read_size), s);
}

// ---- Writing ----

std::optional<IniEdit> Put(const GlobalKeyDef& d, std::string_view value) {
  return IniEdit::Set(kGlobalSection, d.name, value);
}

std::optional<IniEdit> Delete(const GlobalKeyDef& d) {
  return IniEdit::DeleteKey(kGlobalSection, d.name);
}

struct BoolWords {
  WrittenForm form;
  const char* on;  // null: the key is deleted
  const char* off;
};

constexpr std::array<BoolWords, 6> kBoolWords = {{
    {W::kYesNo, "YES", "NO"},
    {W::kYesNoMixedCase, "Yes", "No"},
    {W::kOnOff, "ON", "OFF"},
    {W::kTrueFalse, "TRUE", "FALSE"},
    {W::kYesOrDelete, "YES", nullptr},
    {W::kNoOrDelete, nullptr, "NO"},
}};

// Rows marked kNotWritten produce no edit, which makes WriteGlobalKeys refuse them.
std::optional<IniEdit> WriteNothing(const GlobalKeyDef&, const S&) {
  return std::nullopt;
}
// ReloadSettings is only ever removed, whatever the field holds.
std::optional<IniEdit> WriteDeleted(const GlobalKeyDef& d, const S&) {
  return Delete(d);
}
std::optional<IniEdit> WriteVersion(const GlobalKeyDef& d, const S&) {
  return Put(d, kCurrentVersionText);
}

// The row's written form picks its words from kBoolWords, and a null word turns the edit into a
// delete. For EncryptPasswords, true removes the key and false writes "NO".
std::optional<IniEdit> WriteBool(const GlobalKeyDef& d, const S& s) {
  const bool* f = FieldOf<bool>(d, s);
  auto words = std::find_if(kBoolWords.begin(), kBoolWords.end(),
                            [&](const BoolWords& w) { return w.form == d.written; });
  if (!f || words == kBoolWords.end()) return std::nullopt;
  const char* word = *f ? words->on : words->off;
  return word ? Put(d, word) : Delete(d);
}

// An integer written with "%d", or deleted when `drop` says so.
std::optional<IniEdit> WriteInt(const GlobalKeyDef& d, const S& s, bool (*drop)(int32_t)) {
  const int32_t* f = FieldOf<int32_t>(d, s);
  if (!f) return std::nullopt;
  return drop(*f) ? Delete(d) : Put(d, std::to_string(*f));
}

std::optional<IniEdit> WriteDecimal(const GlobalKeyDef& d, const S& s) {
  return WriteInt(d, s, [](int32_t) { return false; });
}
// For SpeedLimit, 0 and -1 both delete the key, while 250 writes "250".
std::optional<IniEdit> WriteDecimalUnlessOff(const GlobalKeyDef& d, const S& s) {
  return WriteInt(d, s, [](int32_t v) { return v <= 0; });
}
// For MaxNrUsers, only negative values delete the key, so 0 is written as "0".
std::optional<IniEdit> WriteDecimalUnlessNoLimit(const GlobalKeyDef& d, const S& s) {
  return WriteInt(d, s, [](int32_t v) { return v < 0; });
}

std::optional<IniEdit> WritePort(const GlobalKeyDef& d, const S& s) {
  const uint16_t* f = FieldOf<uint16_t>(d, s);
  if (!f) return std::nullopt;
  // The value is compared with the built-in port_nr whatever the row, so a port equal to it is
  // deleted rather than written.
  return *f == BuiltIn().port_nr ? Delete(d) : Put(d, std::to_string(*f));
}

std::optional<IniEdit> WriteText(const GlobalKeyDef& d, const S& s) {
  const std::string* f = FieldOf<std::string>(d, s);
  return f ? Put(d, *f) : std::nullopt;
}

std::optional<IniEdit> WriteTextUnlessEmpty(const GlobalKeyDef& d, const S& s) {
  const std::string* f = FieldOf<std::string>(d, s);
  if (!f) return std::nullopt;
  return f->empty() ? Delete(d) : Put(d, *f);
}

std::optional<IniEdit> WriteUploadMode(const GlobalKeyDef& d, const S& s) {
  const UploadOpenMode* f = FieldOf<UploadOpenMode>(d, s);
  if (!f) return std::nullopt;
  // Any deletes the key, so an absent key reads back as Any.
  if (*f == UploadOpenMode::kExclusive) return Put(d, "Exclusive");
  if (*f == UploadOpenMode::kShared) return Put(d, "Shared");
  return Delete(d);
}

std::optional<IniEdit> WriteWindow(const GlobalKeyDef& d, const S& s) {
  // A fixed rectangle is always written; an optional one is deleted when it is unset.
  if (const WindowRect* f = FieldOf<WindowRect>(d, s)) return Put(d, FormatWindowRect(*f));
  if (const auto* f = FieldOf<std::optional<WindowRect>>(d, s))
    return *f ? Put(d, FormatWindowRect(**f)) : Delete(d);
  return std::nullopt;
}

std::optional<IniEdit> WriteLogFont(const GlobalKeyDef& d, const S& s) {
  const LogFontSpec* f = FieldOf<LogFontSpec>(d, s);
  return f ? Put(d, FormatLogFont(*f)) : std::nullopt;
}

using WriteFn = std::optional<IniEdit> (*)(const GlobalKeyDef&, const S&);

// Indexed by WrittenForm.
constexpr std::array<WriteFn, 18> kWriters = {
    WriteNothing,
    WriteDeleted,
    WriteVersion,
    WriteBool,
    WriteBool,
    WriteBool,
    WriteBool,
    WriteBool,
    WriteBool,
    WriteDecimal,
    WriteDecimalUnlessOff,
    WriteDecimalUnlessNoLimit,
    WritePort,
    WriteText,
    WriteTextUnlessEmpty,
    WriteUploadMode,
    WriteWindow,
    WriteLogFont,
};
// The entries must follow the declaration order of WrittenForm. The six WriteBool entries cover
// kYesNo through kNoOrDelete, and WriteBool tells them apart through kBoolWords.
static_assert(static_cast<size_t>(W::kLogFont) + 1 == kWriters.size());

}  // namespace

// The span views the static vector from Table, so it stays valid for the program's life.
std::span<const GlobalKeyDef> GlobalKeyTable() {
  return Table();
}

// This is a linear scan that ignores letter case, and the first matching row wins.
const GlobalKeyDef* FindGlobalKey(std::string_view name) {
  for (const GlobalKeyDef& def : Table())
    if (EqualsIgnoringCase(def.name, name)) return &def;
  return nullptr;
}

GlobalSettings LoadGlobalSettings(const IniDocument& doc) {
  // Each row is read in table order into a default-constructed GlobalSettings, so fields with no
  // row keep their built-in values.
  GlobalSettings settings;
  for (const GlobalKeyDef& def : Table()) ReadKey(def, doc, settings);
  return settings;
}

GlobalSettings LoadGlobalSettings(IniFile& file) {
  // Every key is read from the one document that Snapshot returns.
  return LoadGlobalSettings(*file.Snapshot());
}

GlobalSettings LoadGlobalSettings(const std::string& path) {
  return LoadGlobalSettings(IniFile::ForPath(path));
}

bool ReadGlobalKey(const IniDocument& doc, std::string_view name, GlobalSettings* settings) {
  // settings must not be null. An unknown name returns false before settings is touched.
  const GlobalKeyDef* def = FindGlobalKey(name);
  if (!def) return false;
  ReadKey(*def, doc, *settings);
  return true;
}

bool ReadGlobalKey(IniFile& file, std::string_view name, GlobalSettings* settings) {
  return ReadGlobalKey(*file.Snapshot(), name, settings);
}

std::optional<IniEdit> GlobalKeyEdit(const GlobalKeyDef& def, const GlobalSettings& settings) {
  return kWriters[static_cast<size_t>(def.written)](def, settings);
}

bool WriteGlobalKeys(IniFile& file, const GlobalSettings& settings,
                     std::span<const std::string_view> names) {
  std::vector<IniEdit> edits;
  for (std::string_view name : names) {
    const GlobalKeyDef* def = FindGlobalKey(name);
    // A missing edit comes from an unknown name, a kNotWritten row, or a field of the wrong type.
    // Returning here, before Apply, leaves the file unchanged.
    std::optional<IniEdit> edit = def ? GlobalKeyEdit(*def, settings) : std::nullopt;
    if (!edit) return false;
    edits.push_back(std::move(*edit));
  }
  // All the edits go to the file in a single Apply call, and its result is returned.
  return file.Apply(edits);
}

bool WriteGlobalKey(IniFile& file, const GlobalSettings& settings, std::string_view name) {
  // The one-element span points at the parameter name, which lives for the whole call.
  return WriteGlobalKeys(file, settings, {&name, 1});
}

}  // namespace tovrik
