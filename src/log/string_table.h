// The string table: every FTP reply, log text and operator message box text
// of the server, looked up by number, in English, Traditional Chinese and
// Simplified Chinese. Callers name the numbers with the constants of
// text_ids.h (Reply(kReplyCommandOkay), FormatString(kLogConnectionDenied, ip)).
//
// Ranges: 1000-1193 FTP replies, 1500-1538 the FTP replies of the protocol's
// extensions, 2000-2069 log texts, 3000-3004 the "421"
// replies that close a connection, 4001-4018 operator message boxes. FTP
// replies are protocol text and read the same in every language; log texts
// and message boxes are translated, with the same printf conversions in the
// same order in every language, so one call fills any language.
//
// A message box text holds its caption and its body separated by the first
// "$" (SplitMessageBox); a text without "$" is a dialog text with no caption.
//
// Ownership: the texts are static data; every pointer returned stays valid
// for the life of the process.
// Threads: the language is chosen once at start-up on the main thread
// (InitLanguageFromEnvironment or SetLanguage); lookups are safe from any
// thread, and a later SetLanguage is atomic (a lookup sees the old or the new
// language, never a mix within one text).
#pragma once

#include <iterator>
#include <string>
#include <string_view>

#include "log/text_format.h"
#include "log/text_ids.h"

namespace tovrik {

enum class Language { kEnglish, kTraditionalChinese, kSimplifiedChinese };

// The id ranges, from the named ids of text_ids.h.
inline constexpr int kFtpReplyFirstId = kFtpReplyIds[0];
inline constexpr int kFtpReplyLastId = kFtpReplyIds[std::size(kFtpReplyIds) - 1];
inline constexpr int kExtensionReplyFirstId = kExtensionReplyIds[0];
inline constexpr int kExtensionReplyLastId = kExtensionReplyIds[std::size(kExtensionReplyIds) - 1];
inline constexpr int kLogTextFirstId = kLogTextIds[0];
inline constexpr int kLogTextLastId = kLogTextIds[std::size(kLogTextIds) - 1];
inline constexpr int kClosingReplyFirstId = kClosingReplyIds[0];
inline constexpr int kClosingReplyLastId = kClosingReplyIds[std::size(kClosingReplyIds) - 1];
inline constexpr int kMessageBoxFirstId = kMessageBoxIds[0];
inline constexpr int kMessageBoxLastId = kMessageBoxIds[std::size(kMessageBoxIds) - 1];

// Maps a locale name such as "zh_TW.UTF-8" to the language of the texts:
// zh_TW and zh_HK give Traditional Chinese, zh_CN and zh_SG Simplified
// Chinese, anything else (also null or empty) English. Letter case, a "-"
// instead of "_", a codeset (".UTF-8") and a modifier ("@...") are ignored.
Language LanguageFromLocale(const char* locale_name);

// Chooses the language from the process environment the way the C library
// resolves the messages locale (LC_ALL, then LC_MESSAGES, then LANG; empty
// values count as unset), sets it and returns it. Called once at start-up.
Language InitLanguageFromEnvironment();

void SetLanguage(Language language);
Language CurrentLanguage();

// The text of `id` in the current language, or in `language`. Unknown ids
// give "" (never null).
const char* LoadString(int id);
const char* LoadString(int id, Language language);

// The text of `id` in the current language filled printf-style with `args`.
// Each argument is converted to the type its conversion asks for, so an
// uint32_t for "%lu" or an int for "%ld" is fine. Without arguments, or when
// the arguments do not fit the text's conversions (see FormatText), the text
// comes back unfilled: some texts hold "%Name"-style
// variables that are expanded elsewhere and must not reach printf.
template <typename... Args>
std::string FormatString(int id, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return LoadString(id);
  } else {
    return FormatText(LoadString(id), args...);
  }
}

struct MessageBoxText {
  std::string_view caption;  // empty when the text has no "$"
  std::string_view body;
};

// Splits a message box text at its first "$". The views point into `text`.
MessageBoxText SplitMessageBox(std::string_view text);

}  // namespace tovrik
