// packaging/man/tovrik.ini.5 against the keys the server reads: every GLOBAL
// key (table, log keys, category switches) and every account key has its
// entry, and the page names no key the server does not know. The page is
// generated from docs/configuration.md (scripts/gen-tovrik-ini-man.py), so
// this also holds the reference to the key table.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/config_check.h"

namespace tovrik {
namespace {

using KeySet = std::set<std::string>;

// The ".B" names after each ".TP" of the section titled `title`.
KeySet ManPageKeys(const std::string& title) {
  std::ifstream in(std::string(TOVRIK_SOURCE_DIR) + "/packaging/man/tovrik.ini.5");
  KeySet keys;
  std::string line;
  bool inside = false;
  bool after_tp = false;
  while (std::getline(in, line)) {
    if (line.starts_with(".SH ")) inside = line == ".SH " + title;
    if (inside && after_tp && line.starts_with(".B ")) {
      std::stringstream names(line.substr(3));
      std::string name;
      while (std::getline(names, name, ',')) {
        while (name.starts_with(" ")) name.erase(0, 1);
        if (const size_t n = name.find("<n>"); n != std::string::npos) name.replace(n, 3, "1");
        keys.insert(name);
      }
    }
    after_tp = line == ".TP";
  }
  return keys;
}

KeySet Names(const std::vector<std::string_view>& names) {
  return {names.begin(), names.end()};
}

TEST(ManPageKeysTest, GlobalKeysMatchTheKeyTable) {
  EXPECT_EQ(ManPageKeys("GLOBAL KEYS"), Names(KnownGlobalKeyNames()));
}

TEST(ManPageKeysTest, AccountKeysMatchTheAccountKeys) {
  EXPECT_EQ(ManPageKeys("ACCOUNT KEYS"), Names(KnownAccountKeyNames()));
}

}  // namespace
}  // namespace tovrik
