// docs/messages.md against the variable table: every variable has its row,
// in matching order (the order decides which name wins), and the document
// names no variable the server does not know.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "session/messages/sign_on_off_table.h"
#include "session/messages/variable_table.h"

namespace tovrik {
namespace {

std::string Document() {
  std::ifstream in(std::string(TOVRIK_SOURCE_DIR) + "/docs/messages.md");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MessagesDocTest, EveryVariableHasItsRowInMatchingOrder) {
  const std::string doc = Document();
  ASSERT_FALSE(doc.empty());
  std::vector<std::string> documented;
  const std::regex row(R"(^\| `%([A-Za-z0-9]+)` \|)", std::regex::multiline);
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), row); it != std::sregex_iterator();
       ++it)
    documented.push_back((*it)[1]);
  std::vector<std::string> known;
  for (const TextVariable& v : TextVariables()) known.emplace_back(v.name);
  EXPECT_EQ(documented, known);
}

TEST(MessagesDocTest, CacheTimeIsTheOneTheTableUses) {
  const std::string minutes = std::to_string(kMessageCacheMs / 60000) + " minutes";
  const std::string seconds = std::to_string(kMessageCacheMs / 1000) + " seconds";
  const std::string doc = Document();
  EXPECT_NE(doc.find(minutes), std::string::npos) << minutes;
  EXPECT_NE(doc.find(seconds), std::string::npos) << seconds;
}

}  // namespace
}  // namespace tovrik
