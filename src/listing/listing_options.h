// The option letters of a listing, single-letter switches as clients pass
// them after LIST and NLST ("-la", "-l -a" and "la" are alike).
//
// Every letter sets a flag and the flags are combined by fixed precedence,
// never by their order in the text: the cache keys a listing by its letters
// sorted (NormalizeListingOptions), so two texts with the same letters must
// list alike. Layout: m, then x, then C, then 1, then l or o (unless f);
// otherwise one name per line. Sort: f or U unsorted, then t, S, X; otherwise
// by name. Time column: c, then u; otherwise the write time.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

enum class ListLayout { kOnePerLine, kLong, kColumns, kAcross, kCommas };
enum class ListSort { kName, kNone, kTime, kSize, kExtension };
enum class ListTime { kWrite, kCreation, kAccess };

struct ListingOptions {
  static constexpr int kDefaultWidth = 80;

  ListLayout layout = ListLayout::kOnePerLine;
  ListSort sort = ListSort::kName;
  ListTime time = ListTime::kWrite;
  bool reverse = false;             // r
  bool no_group = false;            // o, G
  bool numeric_ids = false;         // n
  bool all = false;                 // a (f too)
  bool almost_all = false;          // A
  bool directory_itself = false;    // d
  bool recursive = false;           // R
  bool regular_only = false;        // e
  bool full_time = false;           // T
  bool inode = false;               // i
  bool blocks = false;              // s (never with f)
  bool kilobytes = false;           // k
  bool indicator = false;           // F, p
  bool dereference = false;         // L
  bool escape = false;              // b, Q; never with N
  bool question = false;            // q, unless b, Q or N
  bool quote = false;               // Q
  std::vector<std::string> ignore;  // B and I:mask
  int width = kDefaultWidth;        // w:n
};

// Reads the option text: blanks, tabs and "-" are skipped; a letter followed
// by ":" takes a value (up to the next blank or tab, or a quoted text), of
// which 99 characters are kept. Unknown letters are ignored.
ListingOptions ParseListingOptions(std::string_view text);

// The cache's key for an option text (254 characters of it): the letters
// sorted by their (signed) byte value, so -la, -al and la all give "al".
// The values of I: and w: follow in their order, each with its length, so
// that I:ab* and I:b*a, or w:40 and w:04, stay different listings.
std::string NormalizeListingOptions(std::string_view text);

// Whether a normalised option text asks for a recursive listing.
bool NormalizedOptionsRecursive(std::string_view normalized);

}  // namespace tovrik
