/*
 * Builds the perm letters of MLSD and MLST by asking the account one question per letter, each
 * with that letter's code. It also turns a ListingAccount into the PathAsker that asks those
 * questions.
 */
#include "listing/machine_perm.h"

#include "util/path_join.h"

namespace tovrik {

namespace {

struct PermLetter {
  char letter;
  uint32_t code;
  bool inside;  // asked about a new name inside the directory
};

// Alphabetical, which is the order the letters are sent in.
constexpr PermLetter kFileLetters[] = {
    {'a', TVRK_AppendFile, false}, {'d', TVRK_ModifyFile, false}, {'f', TVRK_ModifyFile, false},
    {'r', TVRK_ReadFile, false},   {'w', TVRK_WriteFile, false},
};

// c, m and p ask about the name "*" inside the directory, which stands for any new name; letters
// that share a code, d and f in both tables, always appear together.
constexpr PermLetter kDirectoryLetters[] = {
    {'c', TVRK_WriteFile, true},  {'d', TVRK_DeleteDir, false}, {'e', TVRK_ChangeDir, false},
    {'f', TVRK_DeleteDir, false}, {'l', TVRK_ListDir, false},   {'m', TVRK_CreateDir, true},
    {'p', TVRK_ModifyFile, true},
};

constexpr char kAnyNewName[] = "*";

template <size_t N>
std::string Letters(const PathAsker& ask, const std::string& path, const PermLetter (&table)[N]) {
  const std::string inside = JoinPhysicalPath(path, kAnyNewName);
  std::string out;
  for (const PermLetter& p : table)
    if (ask(p.code, p.inside ? inside : path)) out.push_back(p.letter);
  return out;
}

}  // namespace

std::string FilePermLetters(const PathAsker& ask, const std::string& file) {
  return Letters(ask, file, kFileLetters);
}

std::string DirectoryPermLetters(const PathAsker& ask, const std::string& directory) {
  return Letters(ask, directory, kDirectoryLetters);
}

PathAsker AccountAsker(const ListingAccount& account) {
  // Captures `account` by reference, so the asker must not outlive it; when the account has no
  // handler, nothing is asked.
  return [&account](uint32_t code, const std::string& physical) {
    AccountQuery query = account.query;
    query.Code = code;
    query.SetAux(physical);
    if (account.ask) account.ask(query);
    return query.Result != 0;
  };
}

}  // namespace tovrik
