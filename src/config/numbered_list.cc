/*
 * Reads and writes lists stored as numbered keys. Reading probes key 1, 2, ... until the end
 * condition is met. Writing builds a batch of IniEdits from a document: optionally a section
 * delete, then one Set per non-empty entry, then deletes of stale higher-numbered keys. The batch
 * goes to the file in a single Apply. The IniFile overloads work on the document returned by
 * file.Snapshot().
 */
#include "config/numbered_list.h"

#include "util/ascii_case.h"
#include "util/number_scan.h"

namespace tovrik {

namespace {

// Whether `key` is `prefix` followed by a number above `last`.
bool IsEntryBeyond(std::string_view key, std::string_view prefix, size_t last) {
  // The prefix is matched ignoring case and must be followed by at least one character, so the
  // bare prefix "IP" is never an entry.
  if (key.size() <= prefix.size() || !EqualsIgnoringCase(key.substr(0, prefix.size()), prefix))
    return false;
  std::string_view digits = key.substr(prefix.size());
  size_t number = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
    // Anything this long is beyond every list that can be written.
    if (number > SIZE_MAX / 10 - 1) return true;
    number = number * 10 + static_cast<size_t>(c - '0');
  }
  // Example: with prefix "IP" and last 2, "IP3" and "ip10" are beyond; "IP2", "IPx" and "IP" are
  // not.
  return number > last;
}

}  // namespace

std::string NumberedKey(std::string_view prefix, size_t number) {
  return std::string(prefix) + std::to_string(number);
}

std::vector<std::string> ReadNumberedList(const IniDocument& doc, std::string_view section,
                                          std::string_view prefix, ListEnd end, size_t value_size) {
  std::vector<std::string> entries;
  std::string_view def = end == ListEnd::kMissing ? kDefText : std::string_view();
  // A missing key yields the default, cut like any value; with the empty
  // default an empty value ends the list as a missing key does.
  std::string_view stop = def.substr(0, value_size == 0 ? 0 : value_size - 1);
  for (size_t n = 1;; ++n) {
    std::string value = doc.Read(section, NumberedKey(prefix, n), def, value_size);
    // Example: with value_size 5, a missing key reads back as "$DEF", and stop is cut to "$DEF" as
    // well, so the two compare equal.
    if (value == stop) break;
    entries.push_back(std::move(value));
  }
  return entries;
}

std::vector<std::string> ReadNumberedList(IniFile& file, std::string_view section,
                                          std::string_view prefix, ListEnd end, size_t value_size) {
  return ReadNumberedList(*file.Snapshot(), section, prefix, end, value_size);
}

std::vector<IniEdit> NumberedListEdits(const IniDocument& doc, std::string_view section,
                                       std::string_view prefix,
                                       std::span<const std::string> entries, ListScope scope) {
  std::vector<IniEdit> edits;
  // A whole-section list starts with a section delete, so every Set that follows lands in an empty
  // section.
  if (scope == ListScope::kWholeSection) edits.push_back(IniEdit::DeleteSection(section));
  size_t number = 0;
  for (const std::string& entry : entries)
    if (!entry.empty())
      edits.push_back(IniEdit::Set(section, NumberedKey(prefix, ++number), entry));
  if (scope == ListScope::kSharedSection) {
    // The key names come from doc, that is, from before these edits. Only a shared section needs
    // this scan, because a whole section is already deleted by the first edit.
    for (const std::string& key : doc.KeyNames(section))
      if (IsEntryBeyond(key, prefix, number)) edits.push_back(IniEdit::DeleteKey(section, key));
  }
  return edits;
}

bool WriteNumberedList(IniFile& file, std::string_view section, std::string_view prefix,
                       std::span<const std::string> entries, ListScope scope) {
  std::vector<IniEdit> edits = NumberedListEdits(*file.Snapshot(), section, prefix, entries, scope);
  return file.Apply(edits);
}

}  // namespace tovrik
