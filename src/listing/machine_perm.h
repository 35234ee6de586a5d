// The perm fact of MLSD and MLST: what this account may do with an entry,
// built from the account store's answers for the user and the path (never
// from the file's mode), one letter per command the client could send:
//
//   file       r  RETR        TVRK_ReadFile on the file
//              w  STOR        TVRK_WriteFile on the file
//              a  APPE        TVRK_AppendFile on the file
//              d  DELE        TVRK_ModifyFile on the file
//              f  RNFR        TVRK_ModifyFile on the file
//   directory  e  CWD         TVRK_ChangeDir on the directory
//              l  LIST        TVRK_ListDir on the directory
//              c  STOR        TVRK_WriteFile on a new name inside
//              m  MKD         TVRK_CreateDir on a new name inside
//              d  RMD         TVRK_DeleteDir on the directory
//              f  RNFR        TVRK_DeleteDir on the directory
//              p  DELE        TVRK_ModifyFile on a name inside
//
// "A new name inside" is the directory followed by "\*": a name no rule
// for particular names (such as *.exe) picks out, so the answer is the one
// for an ordinary new name. Letters come in alphabetical order.
//
// Main thread (it asks account questions).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "listing/listing_account.h"

namespace tovrik {

// Asks the path query `code` about a physical path; true = allowed.
using PathAsker = std::function<bool(uint32_t code, const std::string& physical)>;

std::string FilePermLetters(const PathAsker& ask, const std::string& file);
std::string DirectoryPermLetters(const PathAsker& ask, const std::string& directory);

// The asker of a listing's account: its identity and preset answer, its
// query target (none when security is off: then the preset answers).
PathAsker AccountAsker(const ListingAccount& account);

}  // namespace tovrik
