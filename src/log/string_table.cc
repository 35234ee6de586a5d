#include "log/string_table.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <span>

#include "log/string_data.h"
#include "util/ascii_case.h"

namespace tovrik {
namespace {

constexpr int kLanguageCount = 3;

struct IdRange {
  int first;
  int last;
  // Indexed by Language.
  std::array<std::span<const char* const>, kLanguageCount> texts;
};

// Lookups may come from static initialisers of other files, so the table
// must not wait for dynamic initialisation.
constinit const IdRange kIdRanges[] = {
    {kFtpReplyFirstId,
     kFtpReplyLastId,
     {string_data::kFtpReplies, string_data::kFtpReplies, string_data::kFtpReplies}},
    {kExtensionReplyFirstId,
     kExtensionReplyLastId,
     {string_data::kExtensionReplies, string_data::kExtensionReplies,
      string_data::kExtensionReplies}},
    {kLogTextFirstId,
     kLogTextLastId,
     {string_data::kEnglishLogTexts, string_data::kTraditionalChineseLogTexts,
      string_data::kSimplifiedChineseLogTexts}},
    {kClosingReplyFirstId,
     kClosingReplyLastId,
     {string_data::kClosingReplies, string_data::kClosingReplies, string_data::kClosingReplies}},
    {kMessageBoxFirstId,
     kMessageBoxLastId,
     {string_data::kEnglishMessageBoxes, string_data::kTraditionalChineseMessageBoxes,
      string_data::kSimplifiedChineseMessageBoxes}},
};

struct LocaleRule {
  std::string_view name;  // language_TERRITORY, lower case, "_" separated
  Language language;
};

constexpr LocaleRule kLocaleRules[] = {
    {"zh_tw", Language::kTraditionalChinese},
    {"zh_hk", Language::kTraditionalChinese},
    {"zh_cn", Language::kSimplifiedChinese},
    {"zh_sg", Language::kSimplifiedChinese},
};

// POSIX order of precedence for the messages category.
constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

std::atomic<Language> g_language{Language::kEnglish};

int LanguageIndex(Language language) {
  const int index = static_cast<int>(language);
  return index >= 0 && index < kLanguageCount ? index : 0;
}

// "zh_TW.UTF-8@euro" -> "zh_tw"; "zh-TW" -> "zh_tw".
std::string NormalizedLocaleName(std::string_view locale_name) {
  std::string out;
  for (char c : locale_name) {
    if (c == '.' || c == '@') break;
    out.push_back(c == '-' ? '_' : AsciiToLower(c));
  }
  return out;
}

}  // namespace

Language LanguageFromLocale(const char* locale_name) {
  if (locale_name == nullptr) return Language::kEnglish;
  const std::string name = NormalizedLocaleName(locale_name);
  for (const LocaleRule& rule : kLocaleRules) {
    if (rule.name == name) return rule.language;
  }
  return Language::kEnglish;
}

// The environment is read instead of calling setlocale(LC_ALL, ""): that
// would also switch LC_NUMERIC, and every "%.1f" in the log, the status bar
// and the replies would start printing the operator's decimal comma.
Language InitLanguageFromEnvironment() {
  const char* locale_name = nullptr;
  for (const char* variable : kLocaleVariables) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      locale_name = value;
      break;
    }
  }
  const Language language = LanguageFromLocale(locale_name);
  SetLanguage(language);
  return language;
}

void SetLanguage(Language language) {
  g_language.store(language, std::memory_order_relaxed);
}

Language CurrentLanguage() {
  return g_language.load(std::memory_order_relaxed);
}

const char* LoadString(int id) {
  return LoadString(id, CurrentLanguage());
}

const char* LoadString(int id, Language language) {
  for (const IdRange& range : kIdRanges) {
    if (id >= range.first && id <= range.last) {
      return range.texts[LanguageIndex(language)][static_cast<size_t>(id - range.first)];
    }
  }
  return "";
}

MessageBoxText SplitMessageBox(std::string_view text) {
  const size_t dollar = text.find('$');
  if (dollar == std::string_view::npos) return {{}, text};
  return {text.substr(0, dollar), text.substr(dollar + 1)};
}

}  // namespace tovrik
