#include "listing/listing_options.h"

#include <algorithm>
#include <bitset>
#include <climits>

#include "util/number_scan.h"

namespace tovrik {

namespace {

// The longest value kept from one "x:" token, so values that differ only past 99 characters parse
// alike.
constexpr size_t kMaxValueLength = 99;
constexpr size_t kMaxKeyedText = 254;

struct OptionToken {
  char letter;
  bool has_value;
  std::string value;
};

bool IsSkipped(char c) {
  return c == ' ' || c == '\t' || c == '-';
}

// The value after "x:": a quoted text up to the next quote, or the text up
// to the next blank or tab. `i` ends after it.
std::string ReadValue(std::string_view text, size_t* i) {
  size_t start = *i;
  size_t end;
  // A value opening with a quote runs to the next quote, blanks included, or to the end when no
  // quote closes it; for I:"a b" c, `i` ends on the blank before c.
  if (start < text.size() && text[start] == '"') {
    ++start;
    end = text.find('"', start);
    if (end == std::string_view::npos) end = text.size();
    *i = end < text.size() ? end + 1 : end;
  } else {
    end = text.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = text.size();
    *i = end;
  }
  return std::string(text.substr(start, std::min(end - start, kMaxValueLength)));
}

std::vector<OptionToken> Tokenize(std::string_view text) {
  std::vector<OptionToken> tokens;
  for (size_t i = 0; i < text.size();) {
    char c = text[i++];
    if (IsSkipped(c)) continue;
    // A colon right after the letter makes the token a valued one; "-", blanks and tabs are
    // skipped only between tokens, so they may appear inside a value.
    if (i < text.size() && text[i] == ':') {
      ++i;
      tokens.push_back({c, true, ReadValue(text, &i)});
    } else {
      tokens.push_back({c, false, {}});
    }
  }
  return tokens;
}

bool UsesValue(char letter) {
  return letter == 'I' || letter == 'w';
}

struct FlagLetter {
  char letter;
  bool ListingOptions::*flag;
};

// Several letters set the same flag (o and G, a and f, F and p), and each letter found here sets
// its flag whatever else is seen.
constexpr FlagLetter kFlagLetters[] = {
    {'r', &ListingOptions::reverse},     {'o', &ListingOptions::no_group},
    {'G', &ListingOptions::no_group},    {'n', &ListingOptions::numeric_ids},
    {'a', &ListingOptions::all},         {'f', &ListingOptions::all},
    {'A', &ListingOptions::almost_all},  {'d', &ListingOptions::directory_itself},
    {'R', &ListingOptions::recursive},   {'e', &ListingOptions::regular_only},
    {'T', &ListingOptions::full_time},   {'i', &ListingOptions::inode},
    {'s', &ListingOptions::blocks},      {'k', &ListingOptions::kilobytes},
    {'F', &ListingOptions::indicator},   {'p', &ListingOptions::indicator},
    {'L', &ListingOptions::dereference}, {'Q', &ListingOptions::quote},
};

template <typename T>
struct Ranked {
  char letter;
  T value;
};

// Highest precedence first.
constexpr Ranked<ListLayout> kLayoutLetters[] = {{'m', ListLayout::kCommas},
                                                 {'x', ListLayout::kAcross},
                                                 {'C', ListLayout::kColumns},
                                                 {'1', ListLayout::kOnePerLine}};
// Table order is precedence: with both t and S seen, FirstRanked returns kTime.
constexpr Ranked<ListSort> kSortLetters[] = {{'f', ListSort::kNone},
                                             {'U', ListSort::kNone},
                                             {'t', ListSort::kTime},
                                             {'S', ListSort::kSize},
                                             {'X', ListSort::kExtension}};
constexpr Ranked<ListTime> kTimeLetters[] = {{'c', ListTime::kCreation}, {'u', ListTime::kAccess}};

using LetterSet = std::bitset<256>;

bool Has(const LetterSet& seen, char c) {
  return seen[static_cast<unsigned char>(c)];
}

template <typename T, size_t N>
T FirstRanked(const LetterSet& seen, const Ranked<T> (&table)[N], T otherwise) {
  for (const Ranked<T>& r : table) {
    if (Has(seen, r.letter)) return r.value;
  }
  return otherwise;
}

ListLayout LayoutOf(const LetterSet& seen) {
  // f cancels the long layout, so "-lf" lists one name per line, and any letter of kLayoutLetters
  // beats l, so "-lm" gives commas.
  bool long_layout = (Has(seen, 'l') || Has(seen, 'o')) && !Has(seen, 'f');
  return FirstRanked(seen, kLayoutLetters,
                     long_layout ? ListLayout::kLong : ListLayout::kOnePerLine);
}

// Leading decimal digits; 0 when there are none.
int LeadingNumber(std::string_view text) {
  const std::optional<DigitRun> digits = ScanDigits(text);
  // Capped at INT_MAX so a long digit run cannot wrap to a negative width.
  return digits ? static_cast<int>(std::min<uint64_t>(digits->value, INT_MAX)) : 0;
}

void ApplyValue(const OptionToken& token, ListingOptions* o) {
  if (token.letter == 'I') {
    if (!token.value.empty()) o->ignore.push_back(token.value);
  } else if (token.letter == 'w') {
    int width = LeadingNumber(token.value);
    // w:0, or a value without leading digits, leaves the width as it was (80 unless an earlier w:
    // changed it); of several valid w: values the last wins.
    if (width >= 1) o->width = width;
  }
}

void ApplyLetters(const LetterSet& seen, ListingOptions* o) {
  for (const FlagLetter& f : kFlagLetters) {
    if (Has(seen, f.letter)) o->*f.flag = true;
  }
  o->layout = LayoutOf(seen);
  o->sort = FirstRanked(seen, kSortLetters, ListSort::kName);
  o->time = FirstRanked(seen, kTimeLetters, ListTime::kWrite);
  const bool literal = Has(seen, 'N');
  // N turns off both escaping and question marks, Q implies escaping, and q counts only when none
  // of b, Q and N is seen.
  o->escape = (Has(seen, 'b') || o->quote) && !literal;
  o->question = Has(seen, 'q') && !Has(seen, 'b') && !o->quote && !literal;
  if (Has(seen, 'f')) o->blocks = false;
  // B puts its two backup masks ahead of any I: masks.
  if (Has(seen, 'B')) o->ignore.insert(o->ignore.begin(), {"*~", ".*~"});
}

}  // namespace

ListingOptions ParseListingOptions(std::string_view text) {
  ListingOptions options;
  LetterSet seen;
  for (const OptionToken& token : Tokenize(text)) {
    if (token.has_value && UsesValue(token.letter)) {
      ApplyValue(token, &options);
    } else {
      // A valued token of any other letter counts only as that letter, and its value is dropped.
      seen.set(static_cast<unsigned char>(token.letter));
    }
  }
  ApplyLetters(seen, &options);
  return options;
}

std::string NormalizeListingOptions(std::string_view text) {
  std::string letters;
  std::string values;
  // Only the first 254 characters count, so texts that agree that far share a key; repeated
  // letters are kept, so "-ll" keys as "ll".
  for (const OptionToken& token : Tokenize(text.substr(0, kMaxKeyedText))) {
    if (token.has_value && UsesValue(token.letter)) {
      values += ' ';
      values += token.letter;
      values += std::to_string(token.value.size());
      values += ':';
      values += token.value;
    } else {
      letters += token.letter;
    }
  }
  std::sort(letters.begin(), letters.end(), [](char a, char b) {
    // The signed comparison puts bytes above 127 before the ASCII letters.
    return static_cast<signed char>(a) < static_cast<signed char>(b);
  });
  return letters + values;
}

bool NormalizedOptionsRecursive(std::string_view normalized) {
  // Only the text before the first blank holds letters, because every value starts with a blank,
  // so an R inside an I: value does not count: "alR I3:R*x" gives "alR", which is recursive.
  return normalized.substr(0, normalized.find(' ')).find('R') != std::string_view::npos;
}

}  // namespace tovrik
