// The keys of section GLOBAL as data: for each key the default text of the
// read, how the value is parsed, the field of GlobalSettings it fills and
// the form in which it is written back. Loading and writing walk this
// table; nothing else knows the individual keys.
//
// The log keys (Logging, Logfile, the category switches ...) are not in the
// table: the log reads and writes them itself.
//
// Thread rules of IniFile: main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "config/global_settings.h"
#include "config/ini_document.h"
#include "config/ini_file.h"
#include "config/ini_values.h"

namespace tovrik {

inline constexpr std::string_view kGlobalSection = "GLOBAL";

enum class GlobalKeyKind : uint8_t {
  kBool,                // by its BoolRule; the default text is "TRUE" or "FALSE"
  kTriState,            // true word 1, false word 0, anything else -1
  kInt,                 // "%d" within the row's limits, else the built-in value
  kClampedInt,          // as kInt, a number beyond int32_t taken as the nearest limit
  kPort,                // "%u" up to 65535, else the built-in value
  kText,                // taken as it is
  kDirListMask,         // taken (first nine characters) only when valid
  kUploadMode,          // Any / Exclusive / Shared
  kWindowRect,          // four integers, else the built-in value
  kOptionalWindowRect,  // four integers, else none
  kLogFont,             // six integers and a face, else the built-in value
};

enum class WrittenForm : uint8_t {
  kNotWritten,                  // only edited by hand; the server never writes it
  kDeleted,                     // the server only ever deletes it (a request acted on)
  kCurrentVersion,              // "2.5.13.0"
  kYesNo,                       // "YES" / "NO"
  kYesNoMixedCase,              // "Yes" / "No"
  kOnOff,                       // "ON" / "OFF"
  kTrueFalse,                   // "TRUE" / "FALSE"
  kYesOrDelete,                 // "YES", deleted when false
  kNoOrDelete,                  // "NO", deleted when true
  kDecimal,                     // "%d"
  kDecimalOrDeleteWhenOff,      // "%d", deleted when 0 or less (no limit)
  kDecimalOrDeleteWhenNoLimit,  // "%d", deleted when negative (no limit)
  kPortOrDeleteWhenDefault,     // "%u", deleted when 21
  kText,                        // as it is
  kTextOrDeleteWhenEmpty,       // as it is, deleted when empty
  kUploadMode,                  // "Exclusive" / "Shared", deleted for Any
  kWindowRect,                  // "%d,%d,%d,%d" (deleted when an optional one is unset)
  kLogFont,                     // "%d,%d,%d,%d,%d,%d,%s"
};

using GlobalField =
    std::variant<bool GlobalSettings::*, int32_t GlobalSettings::*, uint16_t GlobalSettings::*,
                 std::string GlobalSettings::*, UploadOpenMode GlobalSettings::*,
                 WindowRect GlobalSettings::*, std::optional<WindowRect> GlobalSettings::*,
                 LogFontSpec GlobalSettings::*>;

struct GlobalKeyDef {
  std::string_view name;
  GlobalKeyKind kind;
  std::string_view read_default;  // the default text of the read; empty for none
  WrittenForm written;
  GlobalField field;
  BoolRule bool_rule = BoolRule::kWithOn;
  int32_t min_accepted = INT32_MIN;  // smaller integers leave the built-in value
  int32_t at_least = INT32_MIN;      // accepted integers are raised to this
};

// Every key of the table, in the order of the reference documentation.
std::span<const GlobalKeyDef> GlobalKeyTable();
// The row of `name` (any letter case), or null.
const GlobalKeyDef* FindGlobalKey(std::string_view name);

// Every key of the table read from GLOBAL; a missing key or a value that
// does not parse leaves the built-in default. A file that cannot be read
// (or an empty path) gives the defaults.
GlobalSettings LoadGlobalSettings(const IniDocument& doc);
GlobalSettings LoadGlobalSettings(IniFile& file);
GlobalSettings LoadGlobalSettings(const std::string& path);

// Reads the one key `name` into `settings`; false for an unknown key.
bool ReadGlobalKey(const IniDocument& doc, std::string_view name, GlobalSettings* settings);
bool ReadGlobalKey(IniFile& file, std::string_view name, GlobalSettings* settings);

// The edit that writes the field of `def` from `settings` in its written
// form; nothing for a key the server never writes.
std::optional<IniEdit> GlobalKeyEdit(const GlobalKeyDef& def, const GlobalSettings& settings);

// Writes the named keys from `settings` in one write. False, with nothing
// written, when a name is unknown or never written, or the write fails.
bool WriteGlobalKeys(IniFile& file, const GlobalSettings& settings,
                     std::span<const std::string_view> names);
bool WriteGlobalKey(IniFile& file, const GlobalSettings& settings, std::string_view name);

}  // namespace tovrik
