// The bearer check of /metrics: only the exact token under the Bearer scheme
// opens the route; an empty token never does.
#include "console/web/metrics_route.h"

#include <gtest/gtest.h>

#include "console/metrics_text.h"

namespace tovrik {
namespace {

TEST(MetricsRouteTest, BearerTokenMustMatchExactly) {
  const struct {
    const char* header;
    const char* token;
    bool ok;
  } kCases[] = {
      {"Bearer s3cret", "s3cret", true},
      {"bearer s3cret", "s3cret", true},    // the scheme ignores case
      {"Bearer  s3cret ", "s3cret", true},  // blanks around the token
      {"Bearer S3CRET", "s3cret", false},   // the token does not
      {"Bearer s3cre", "s3cret", false},
      {"Bearer s3cretx", "s3cret", false},
      {"Basic s3cret", "s3cret", false},
      {"s3cret", "s3cret", false},
      {"", "s3cret", false},
      {"Bearer ", "", false},  // no token configured: nothing matches
      {"Bearer", "", false},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(BearerTokenMatches(c.header, c.token), c.ok) << c.header << " / " << c.token;
}

// Every sample line belongs to a family announced by its HELP and TYPE
// lines, which a strict parser requires.
TEST(MetricsRouteTest, EverySampleHasItsFamilyHeader) {
  MetricsSnapshot snapshot;
  snapshot.log_lines = {{"system", 3}, {"security", 1}};
  const std::string text = FormatMetrics(snapshot);
  std::string family;
  size_t samples = 0;
  for (size_t begin = 0; begin < text.size();) {
    const size_t end = text.find('\n', begin);
    const std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    if (line.starts_with("# TYPE ")) {
      family = line.substr(7, line.find(' ', 7) - 7);
    } else if (!line.starts_with("#")) {
      ++samples;
      EXPECT_TRUE(line.starts_with(family + " ") || line.starts_with(family + "{")) << line;
    }
  }
  EXPECT_GT(samples, 0u);
  EXPECT_NE(text.find("tovrik_log_lines_total{category=\"system\"} 3\n"), std::string::npos);
}

}  // namespace
}  // namespace tovrik
