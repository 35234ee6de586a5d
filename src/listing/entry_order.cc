/*
 * Decides which collected entries a listing keeps and in what order. Filtering erases in place;
 * sorting builds one key per entry (a collation key, or a negated time or size), stable-sorts
 * indexes by those keys and then moves the entries into that order.
 */
#include "listing/entry_order.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "util/match_mask.h"

namespace tovrik {

namespace {

bool Ignored(const ListingOptions& options, const ListEntry& e) {
  if (options.regular_only && e.kind != EntryKind::kRegular) return true;
  for (const std::string& mask : options.ignore) {
    if (MatchMask(e.name, mask)) return true;
  }
  // A keeps dot names except "." and ".."; a keeps them all; without either every dot name is
  // dropped.
  if (e.name.empty() || e.name[0] != '.' || options.all) return false;
  return !options.almost_all || e.is_dot_or_dot_dot();
}

std::string CollationKey(const std::string& text) {
  // The first call only measures; the buffer gets room for the terminator strxfrm writes, and the
  // resize then drops it.
  size_t n = std::strxfrm(nullptr, text.c_str(), 0);
  std::string key(n + 1, '\0');
  std::strxfrm(key.data(), text.c_str(), n + 1);
  key.resize(n);
  return key;
}

// The extension sort key: names without a "." first, then by extension.
std::string ExtensionKey(const std::string& name) {
  size_t dot = name.rfind('.');
  // The \0 lead byte puts dotless names before every \1-led one; the \0 after the extension key
  // makes an extension end before a longer one it prefixes, so the extension decides before the
  // name key does.
  if (dot == std::string::npos) return std::string(1, '\0');
  return std::string(1, '\1') + CollationKey(name.substr(dot + 1)) + std::string(1, '\0');
}

struct SortKey {
  std::string text;
  int64_t number = 0;
};

SortKey KeyOf(const ListingOptions& options, const ListEntry& e) {
  switch (options.sort) {
    case ListSort::kTime:
      // Negated, so the newest or largest comes first; the empty text leaves equal numbers tied.
      return {{}, -SelectedTime(options, e)};
    case ListSort::kSize:
      return {{}, -static_cast<int64_t>(e.size)};
    case ListSort::kExtension:
      return {ExtensionKey(e.name) + CollationKey(e.name), 0};
    default:
      return {CollationKey(e.name), 0};
  }
}

bool Before(const SortKey& a, const SortKey& b) {
  return a.number != b.number ? a.number < b.number : a.text < b.text;
}

}  // namespace

int64_t SelectedTime(const ListingOptions& options, const ListEntry& e) {
  switch (options.time) {
    case ListTime::kCreation:
      return e.creation_time;
    case ListTime::kAccess:
      return e.access_time;
    default:
      return e.write_time;
  }
}

void FilterEntries(const ListingOptions& options, std::vector<ListEntry>* entries) {
  std::erase_if(*entries, [&](const ListEntry& e) { return Ignored(options, e); });
}

void SortEntries(const ListingOptions& options, std::vector<ListEntry>* entries) {
  if (options.sort == ListSort::kNone) return;
  std::vector<SortKey> keys;
  keys.reserve(entries->size());
  for (const ListEntry& e : *entries) keys.push_back(KeyOf(options, e));
  std::vector<size_t> order(entries->size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    // Reverse swaps the arguments; equal keys still compare false both ways, so stable_sort keeps
    // their collection order in either direction.
    return options.reverse ? Before(keys[b], keys[a]) : Before(keys[a], keys[b]);
  });
  std::vector<ListEntry> sorted;
  sorted.reserve(entries->size());
  for (size_t i : order) sorted.push_back(std::move((*entries)[i]));
  entries->swap(sorted);
}

}  // namespace tovrik
