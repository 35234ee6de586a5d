// Numbered lists: one list is stored in a section as keys made of a prefix
// and a number counted from 1 ("IP1", "IP2", ...). Thread rules of IniFile.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/ini_document.h"
#include "config/ini_file.h"

namespace tovrik {

// The default text of the reads that end a list only at a missing key.
inline constexpr std::string_view kDefText = "$DEFTEXT$";

enum class ListEnd {
  // Reading stops at the first key that is missing or empty.
  kMissingOrEmpty,
  // Reading stops at the first missing key: each entry is read with the
  // default kDefText and the list ends when that text comes back, so an
  // entry whose value is that very text ends it too. Empty entries count.
  kMissing,
};

enum class ListScope {
  // The section holds other keys too: only the list's keys are rewritten.
  kSharedSection,
  // The section holds only this list: it is deleted and written anew.
  kWholeSection,
};

// "%s%d": the key of entry `number` (from 1).
std::string NumberedKey(std::string_view prefix, size_t number);

// The entries from number 1 up to where `end` stops the list, each cut to
// `value_size` - 1 characters.
std::vector<std::string> ReadNumberedList(const IniDocument& doc, std::string_view section,
                                          std::string_view prefix,
                                          ListEnd end = ListEnd::kMissingOrEmpty,
                                          size_t value_size = IniDocument::kNoLimit);
std::vector<std::string> ReadNumberedList(IniFile& file, std::string_view section,
                                          std::string_view prefix,
                                          ListEnd end = ListEnd::kMissingOrEmpty,
                                          size_t value_size = IniDocument::kNoLimit);

// The edits that store `entries` as the list, numbered from 1 without gaps.
// Empty entries are left out: an empty key would end the list on reading
// and hide every entry after it. Old entries beyond the new end are
// deleted, so no stale entry can reappear when the list grows again.
std::vector<IniEdit> NumberedListEdits(const IniDocument& doc, std::string_view section,
                                       std::string_view prefix,
                                       std::span<const std::string> entries, ListScope scope);
// Applies NumberedListEdits to the file in one write.
bool WriteNumberedList(IniFile& file, std::string_view section, std::string_view prefix,
                       std::span<const std::string> entries, ListScope scope);

}  // namespace tovrik
