#include "paths/rule_letters.h"

#include "accounts/account_query.h"

namespace tovrik {

namespace {

bool Has(std::string_view letters, char letter) {
  return letters.find(letter) != std::string_view::npos;
}

}  // namespace

bool HasGrantingLetter(std::string_view letters) {
  return letters.find_first_of("RWAMDCEL") != std::string_view::npos;
}

bool LettersGrant(std::string_view letters, uint32_t kind) {
  switch (kind) {
    case TVRK_ReadFile:
      return Has(letters, 'R');
    case TVRK_WriteFile:
      return letters.find_first_of("WAM") != std::string_view::npos;
    case TVRK_AppendFile:
      return letters.find_first_of("AM") != std::string_view::npos;
    case TVRK_ModifyFile:
      return Has(letters, 'M');
    case TVRK_DeleteDir:
      return Has(letters, 'D');
    case TVRK_CreateDir:
      return Has(letters, 'C');
    case TVRK_ExecProg:
      return Has(letters, 'E');
    case TVRK_ListDir:
      return Has(letters, 'L');
    case TVRK_ChangeDir:
      return HasGrantingLetter(letters);
    default:
      return false;
  }
}

}  // namespace tovrik
