/*
 * Parses and formats the value texts of GLOBAL that are more than a single word or number: window
 * rectangles, log fonts, upload modes and directory listing masks. It also derives views of
 * GlobalSettings and holds the one process-wide instance. The parsers return nothing or false on
 * text they reject, so the reader keeps its built-in value. The formatters write text that the
 * matching parser reads back.
 */
#include "config/global_settings.h"

#include <algorithm>
#include <array>

#include "config/version_number.h"
#include "util/ascii_case.h"
#include "util/number_scan.h"
#include "util/trim.h"

namespace tovrik {

namespace {

constexpr int32_t kDirCacheMaxEntries = 150;
// A disabled cache is reported as one entry kept for 5, not as zeros.
constexpr DirCacheLimits kDirCacheOff = {1, 5};

// Reads `out.size()` integers separated by single commas, in the manner of
// "%d,%d,...": blanks may precede a number but not a comma. `rest` gets
// the text after the last number.
template <size_t N>
bool ScanIntList(std::string_view text, std::array<int32_t, N>& out, std::string_view* rest) {
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) {
      if (text.empty() || text.front() != ',') return false;
      text.remove_prefix(1);
    }
    std::optional<int32_t> value = TakeInt(&text);
    if (!value) return false;
    out[i] = *value;
  }
  // Callers that pass no rest ignore any trailing text, so ParseWindowRect still accepts
  // "10,20,300,200xyz".
  if (rest) *rest = text;
  return true;
}

}  // namespace

int64_t GlobalSettings::version_number() const {
  return ParseVersionNumber(version);
}

bool GlobalSettings::yescrypt_passwords() const {
  return EqualsIgnoringCase(password_hash, "YESCRYPT");
}

DirCacheLimits GlobalSettings::dir_cache_limits() const {
  if (!dir_cache_enable) return kDirCacheOff;
  // The size is capped at 150, so a dir_cache_size of 500 gives 150 entries with the configured
  // time.
  return {std::min(dir_cache_size, kDirCacheMaxEntries), dir_cache_time};
}

GlobalSettings& ProcessGlobalSettings() {
  // There is one instance, constructed on the first call and shared by every caller.
  static GlobalSettings settings;
  return settings;
}

std::optional<WindowRect> ParseWindowRect(std::string_view text) {
  std::array<int32_t, 4> v{};
  if (!ScanIntList(text, v, nullptr)) return std::nullopt;
  return WindowRect{v[0], v[1], v[2], v[3]};
}

std::string FormatWindowRect(const WindowRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

std::optional<LogFontSpec> ParseLogFont(std::string_view text) {
  std::array<int32_t, 6> v{};
  std::string_view rest;
  // "-12,400,0,0,0,0, Courier New" scans six integers and leaves ", Courier New", which gives the
  // face "Courier New" after trimming.
  if (!ScanIntList(text, v, &rest) || rest.empty() || rest.front() != ',') return std::nullopt;
  // The face is the rest of the text: names like "Courier New" hold blanks.
  std::string_view face = TrimBlanks(rest.substr(1)).substr(0, LogFontSpec::kMaxFaceLength);
  // A face that is blank after trimming rejects the whole value.
  if (face.empty()) return std::nullopt;
  return LogFontSpec{v[0], v[1], v[2], v[3], v[4], v[5], std::string(face)};
}

std::string FormatLogFont(const LogFontSpec& f) {
  std::string out;
  for (int32_t v : {f.height, f.weight, f.italic, f.underline, f.strikeout, f.charset})
    out += std::to_string(v) + ",";
  return out + f.face;
}

UploadOpenMode ParseUploadOpenMode(std::string_view text) {
  if (EqualsIgnoringCase(text, "Exclusive")) return UploadOpenMode::kExclusive;
  if (EqualsIgnoringCase(text, "Shared")) return UploadOpenMode::kShared;
  // Any unrecognised text, including empty text, means Any.
  return UploadOpenMode::kAny;
}

bool IsValidDirListMask(std::string_view text) {
  if (text.size() < 9) return false;
  return std::all_of(text.begin(), text.begin() + 9,
                     [](char c) { return c == 'r' || c == 'w' || c == 'x' || c == '-'; });
}

}  // namespace tovrik
