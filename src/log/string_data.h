// Internal to the string table: the text arrays of each id range, defined in
// the strings_*.cc data files and indexed by id minus the range's first id.
//
// The data files list their texts as {id, text} pairs so that every text
// stands next to its number; BuildRange turns such a list into the indexed
// array at compile time and refuses (as a compile error) an id outside the
// range, an id given twice and an id left out.
#pragma once

#include <array>
#include <cstddef>

#include "log/string_table.h"

namespace tovrik::string_data {

struct Entry {
  int id;
  const char* text;
};

template <int First, int Last>
using RangeTexts = std::array<const char*, Last - First + 1>;

template <int First, int Last, size_t N>
consteval RangeTexts<First, Last> BuildRange(const Entry (&entries)[N]) {
  RangeTexts<First, Last> texts{};
  for (const Entry& e : entries) {
    if (e.id < First || e.id > Last) throw "string id outside its range";
    if (e.text == nullptr) throw "string without text";
    if (texts[e.id - First] != nullptr) throw "string id listed twice";
    texts[e.id - First] = e.text;
  }
  for (const char* text : texts) {
    if (text == nullptr) throw "string id missing";
  }
  return texts;
}

using FtpReplyTexts = RangeTexts<kFtpReplyFirstId, kFtpReplyLastId>;
using ExtensionReplyTexts = RangeTexts<kExtensionReplyFirstId, kExtensionReplyLastId>;
using ClosingReplyTexts = RangeTexts<kClosingReplyFirstId, kClosingReplyLastId>;
using LogTexts = RangeTexts<kLogTextFirstId, kLogTextLastId>;
using MessageBoxTexts = RangeTexts<kMessageBoxFirstId, kMessageBoxLastId>;

// Protocol text, one table for every language (strings_ftp_replies.cc).
extern const FtpReplyTexts kFtpReplies;
extern const ExtensionReplyTexts kExtensionReplies;
extern const ClosingReplyTexts kClosingReplies;

// Operator texts per language (strings_en.cc, strings_zh_tw.cc, strings_zh_cn.cc).
extern const LogTexts kEnglishLogTexts;
extern const MessageBoxTexts kEnglishMessageBoxes;
extern const LogTexts kTraditionalChineseLogTexts;
extern const MessageBoxTexts kTraditionalChineseMessageBoxes;
extern const LogTexts kSimplifiedChineseLogTexts;
extern const MessageBoxTexts kSimplifiedChineseMessageBoxes;

}  // namespace tovrik::string_data
