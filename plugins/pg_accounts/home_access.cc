#include "home_access.h"

#include "paths/rule_letters.h"
#include "tovrik/client_event.h"
#include "util/ascii_case.h"

namespace tovrik::pg_accounts {

namespace {

// `target` is `dir` itself or lies below it, ignoring case.
bool AtOrBelow(std::string_view target, std::string_view dir, bool strictly) {
  if (!StartsWithIgnoringCase(target, dir)) return false;
  if (target.size() == dir.size()) return !strictly;
  return dir.back() == '\\' || target[dir.size()] == '\\';
}

}  // namespace

std::string DriveForm(std::string_view home) {
  std::string out = home.starts_with('/') ? "C:" + std::string(home) : std::string(home);
  for (char& c : out)
    if (c == '/') c = '\\';
  while (out.size() > 3 && out.back() == '\\') out.pop_back();
  return out;
}

bool HomeAccessAllows(uint32_t event, std::string_view target, std::string_view home_dir,
                      std::string_view letters) {
  const std::string home = DriveForm(home_dir);
  if (home.size() < 2 || !LettersGrant(UpperCase(letters), event)) return false;
  // A new directory is judged by the directory it is made in; the home
  // directory itself cannot be removed.
  if (event == TVRK_CreateDir) {
    const size_t cut = target.rfind('\\');
    return cut != std::string_view::npos && AtOrBelow(target.substr(0, cut), home, false);
  }
  return AtOrBelow(target, home, event == TVRK_DeleteDir);
}

}  // namespace tovrik::pg_accounts
